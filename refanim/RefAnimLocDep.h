#pragma once
// The record of an animatable that needs only its local dependents kept: it follows its
// animatable across reloads and moves the outside references onto the reloaded one. It never
// copies values, never keeps a replaced animatable and is never marked modified.

#include "refanim/RefAnim.h"

class RefAnimLocDep : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xc, 0};
    static constexpr int TypeCode = 0x3000c;

    Class_ID ClassID() override { return kClassID; }
    int GetTypeCode() override { return TypeCode; }
    // Always true: a reset clears the record's state and keeps it.
    BOOL IsBaseKind(DWORD mask) override { return GetTypeCode() == TypeCode; }
    WStr GetTypeName() override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // Follows the reloaded animatable (SetAnim moves the outside references when LocDep is set).
    void Override(Animatable* root) override;
    // Changes never mark this record.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override {
        return REF_STOP;
    }
};

ClassDesc2* GetRefAnimLocDepDesc();
