#pragma once
// The record of Data Channel modifiers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimDataChannel : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0035, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimDataChannelDesc();
