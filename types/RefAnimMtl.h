#pragma once
// The record of materials; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimMtl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001a, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimMtlDesc();
