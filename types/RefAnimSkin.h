#pragma once
// The record of Skin modifiers; it starts as a new RefAnim.

#include "types/RefAnimMod.h"

class RefAnimSkin : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x30018, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimSkinDesc();
