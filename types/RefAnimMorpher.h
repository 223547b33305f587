#pragma once
// The record of Morpher modifiers; it starts as a new RefAnim.

#include "types/RefAnimMod.h"

class RefAnimMorpher : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x30019, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimMorpherDesc();
