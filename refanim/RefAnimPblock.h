#pragma once
// The record of a first-generation parameter block: the values the user changed, written back
// into the reloaded block.

#include "refanim/RefAnim.h"

class RefAnimPblock : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30003, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimPblockDesc();
