#pragma once
// The record of Skin modifiers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimSkin : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30018, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimSkinDesc();
