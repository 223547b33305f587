#pragma once
// The record of animatables with references of their own; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimWithRefs : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30009, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimWithRefsDesc();
