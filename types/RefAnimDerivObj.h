#pragma once
// The record of derived objects; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimDerivObj : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb002f, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimDerivObjDesc();
