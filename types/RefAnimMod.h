#pragma once
// The record of a modifier in a referenced object's stack. Records of this family never carry
// the LocDep bit: SetOverriddenFlag ignores a mask of exactly LocDep.

#include "refanim/RefAnim.h"

class RefAnimMod : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30014, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
    void SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) override;
};

// The body of SetOverriddenFlag for records that never carry LocDep: a mask of exactly LocDep
// does nothing, any other mask goes unchanged to RefAnim's own operation.
void SetOverriddenFlagWithoutLocDep(RefAnim& record, BYTE mask, BOOL on, BOOL undoable);

ClassDesc2* GetRefAnimModDesc();
