#pragma once
// The record of external-reference objects, controllers and materials; it starts as a new RefAnim.
// Its descriptor shows the same class name as RefAnimTexmap's (string 258); its own type
// name is string 73.

#include "refanim/RefAnim.h"

class RefAnimXRef : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30031, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimXRefDesc();
