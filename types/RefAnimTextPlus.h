#pragma once
// The record of TextPlus objects; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimTextPlus : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3002e, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimTextPlusDesc();
