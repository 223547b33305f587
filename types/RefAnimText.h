#pragma once
// The record of text shapes; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimText : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001c, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimTextDesc();
