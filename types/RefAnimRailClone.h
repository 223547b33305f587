#pragma once
// The record of RailClone objects; it starts as a new RefAnim.

#include "types/RefAnimWithRefs.h"

class RefAnimRailClone : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x30038, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimRailCloneDesc();
