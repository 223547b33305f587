#pragma once
// The record of Bevel Profile modifiers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimBevelProfile : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30025, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimBevelProfileDesc();
