#pragma once
// The record of standard lights; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimStdLight : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0011, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimStdLightDesc();
