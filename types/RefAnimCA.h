#pragma once
// The record of custom attributes and their containers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimCA : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30007, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimCADesc();
