#pragma once
// The record of Biped limb controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimBipCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30039, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimBipCtrlDesc();
