#pragma once
// The record of modifiers with references of their own; it starts as a new RefAnim.

#include "types/RefAnimWithRefs.h"

class RefAnimWithRefsMod : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x30015, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimWithRefsModDesc();
