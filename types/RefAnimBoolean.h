#pragma once
// The record of Boolean objects; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimBoolean : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3002d, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimBooleanDesc();
