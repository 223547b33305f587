#pragma once
// The record of layer controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimLayerCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0030, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimLayerCtrlDesc();
