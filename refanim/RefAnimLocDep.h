#pragma once
// The record of an animatable that needs only its local dependents kept: it follows its
// animatable across reloads and moves the outside references onto the reloaded one.

#include "refanim/RefAnim.h"

class RefAnimLocDep : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xc, 0};
    static constexpr int TypeCode = 0x3000c;

    Class_ID ClassID() override { return kClassID; }
    int GetTypeCode() override { return TypeCode; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimLocDepDesc();
