#pragma once
// The record of texture maps; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimTexmap : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001b, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimTexmapDesc();
