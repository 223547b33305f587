#pragma once
// The record of multi-material sub-material lists; it starts as a new RefAnim.

#include "refanim/RefAnim.h"

class RefAnimMultiSubMtl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30020, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimMultiSubMtlDesc();
