#pragma once
// The record of animatables whose references other items hold independently; it starts as a new
// RefAnim.

#include "refanim/RefAnim.h"

class RefAnimIndepRefs : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30006, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimIndepRefsDesc();
