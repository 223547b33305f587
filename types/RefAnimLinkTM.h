#pragma once
// The record of link-transform controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimLinkTM : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3003b, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimLinkTMDesc();
