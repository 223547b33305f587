#pragma once
// The record of Euler rotation controllers: it keeps the controller's axis order (through the
// controller's interface I_EULERCTRL) and marks the controller Modified once a structure change
// (258) outside the system's operations comes with another order. The stored order is taken
// again whenever the controller is set.

#include "refanim/RefAnim.h"

class RefAnimEuler : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30026, 0};

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    BOOL IsBaseKind(DWORD) override { return TRUE; }
    WStr GetTypeName() override;

    BYTE GetEulerOrder() const { return EulerOrder; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // The low byte of the controller's axis order; 0 without the interface.
    BYTE ReadOrder();

    BYTE EulerOrder = 0;
};

ClassDesc2* GetRefAnimEulerDesc();
