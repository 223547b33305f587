#pragma once
// The record of Biped rigs (the master controller); it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimBip : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x1000e, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimBipDesc();
