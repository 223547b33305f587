#pragma once
// The record of CAT rigs; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimCAT : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3002b, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimCATDesc();
