#pragma once
// The record of container helpers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimContainer : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x90032, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimContainerDesc();
