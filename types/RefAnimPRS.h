#pragma once
// The record of position, rotation and scale controllers. Besides the controller (reference 0)
// it holds the controller's three sub-controllers (references 1 to 3), so that it can tell a
// change inside a sub-controller (the sub-controller speaks first, then the PRS controller)
// from a change of the PRS controller itself, which alone marks it Modified; during an
// operation, an exchanged sub-controller (258) marks it Modified. After a reload a Modified
// record keeps its own controller, fed with the reloaded sub-controllers.

#include "refanim/RefAnim.h"

class RefAnimPRS : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30027, 0};

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 4; }
    RefTargetHandle GetReference(int i) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record of the class; BaseClone copies the paths and the state only.
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base's, then the controller's position, rotation and scale sub-controllers.
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    BOOL IsBaseKind(DWORD) override { return TRUE; }
    WStr GetTypeName() override;

    ReferenceTarget* GetPosCtrl() { return PosCtrlRef; }
    ReferenceTarget* GetRotCtrl() { return RotCtrlRef; }
    ReferenceTarget* GetScaleCtrl() { return ScaleCtrlRef; }
    int GetSubCtrlChanged() const { return SubCtrlChanged; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // Whether the controller's current sub-controllers are exactly the three held ones.
    bool HoldsCurrentSubs();

    ReferenceTarget* PosCtrlRef = nullptr;
    ReferenceTarget* RotCtrlRef = nullptr;
    ReferenceTarget* ScaleCtrlRef = nullptr;
    // 1 after an idle change from a sub-controller; the controller's own next change clears it.
    int SubCtrlChanged = 0;
};

ClassDesc2* GetRefAnimPRSDesc();
