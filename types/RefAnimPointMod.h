#pragma once
// The record of point-editing modifiers; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimPointMod : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x10012, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimPointModDesc();
