#pragma once
// The record of Euler rotation controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimEuler : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30026, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimEulerDesc();
