#pragma once
// The record of Forest objects; it starts as a new RefAnim.

#include "types/RefAnimWithRefs.h"

class RefAnimForest : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x3003a, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimForestDesc();
