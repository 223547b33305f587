#pragma once
// The record of CAT controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimCATCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0033, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimCATCtrlDesc();
