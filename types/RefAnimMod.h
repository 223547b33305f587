#pragma once
// The record of modifiers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimMod : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30014, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimModDesc();
