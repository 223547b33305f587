#pragma once
// The record of reaction controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimReaction : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30024, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimReactionDesc();
