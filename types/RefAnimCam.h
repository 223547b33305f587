#pragma once
// The record of cameras; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimCam : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb002c, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimCamDesc();
