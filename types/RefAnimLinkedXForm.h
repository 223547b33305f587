#pragma once
// The record of linked-transform modifiers; it starts as a new RefAnim.

#include "types/RefAnimMod.h"

class RefAnimLinkedXForm : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x3001d, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimLinkedXFormDesc();
