#pragma once
// The record of link controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimLinkCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3000d, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimLinkCtrlDesc();
