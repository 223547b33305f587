#pragma once
// The record of constraint controllers (path, position, orientation and look-at): it keeps the
// constraint's number of targets, read through the interface of the constraint's class, and
// marks the constraint Modified once a structure change (258) of the constraint outside the
// system's operations comes with another count. The stored count is taken again when the
// controller is set while the record is not Modified; other classes count 0.

#include "refanim/RefAnim.h"

class RefAnimConstraint : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001f, 0};

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    WStr GetTypeName() override;

    int GetTargetCount() const { return TargetCount; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    int ReadTargetCount();

    int TargetCount = 0;
};

ClassDesc2* GetRefAnimConstraintDesc();
