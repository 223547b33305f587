#pragma once
// The record of Particle Flow tests; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimPFTest : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x230037, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimPFTestDesc();
