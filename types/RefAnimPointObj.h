#pragma once
// The record of objects edited by point; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimPointObj : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x90010, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimPointObjDesc();
