#pragma once
// The record of Cloth modifiers; it starts as a new RefAnim.

#include "types/RefAnimMod.h"

class RefAnimCloth : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x3001e, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimClothDesc();
