#pragma once
// The record of link controllers. It also holds the controller's parameter block 0 (reference
// 1): an edit of that block outside the system's operations, or (during an operation) an
// exchanged block, marks the controller Modified. After a reload a Modified record keeps the
// local controller in the scene in place of the reloaded one, with the reloaded controller's
// list of links.

#include "refanim/RefAnim.h"

class RefAnimLinkCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3000d, 0};

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record with reference 1 null; BaseClone copies the paths and the state.
    RefTargetHandle Clone(RemapDir& remap) override;
    // Reference 1 := the controller's parameter block 0, then the base's.
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    WStr GetTypeName() override;

    ReferenceTarget* GetLinkParams() { return LinkParamsRef; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    ReferenceTarget* LinkParamsRef = nullptr;
};

ClassDesc2* GetRefAnimLinkCtrlDesc();
