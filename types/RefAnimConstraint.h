#pragma once
// The record of constraint controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimConstraint : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001f, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimConstraintDesc();
