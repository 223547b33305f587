#pragma once
// The record of RWMS objects; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimRWMS : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30028, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimRWMSDesc();
