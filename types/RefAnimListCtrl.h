#pragma once
// The record of list controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimListCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30008, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimListCtrlDesc();
