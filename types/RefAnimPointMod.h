#pragma once
// The record of point-editing modifiers; it starts as a new RefAnim.

#include "types/RefAnimPointObj.h"

class RefAnimPointMod : public RefAnimPointObj {
public:
    static constexpr Class_ID kClassID{0x10012, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimPointModDesc();
