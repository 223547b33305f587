#pragma once
// The record of position, rotation and scale controllers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimPRS : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30027, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimPRSDesc();
