#pragma once
// The record of TextPlus objects; it starts as a new RefAnim.

#include "types/RefAnimWithRefs.h"

class RefAnimTextPlus : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x3002e, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimTextPlusDesc();
