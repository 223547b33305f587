#pragma once
// A reference target that holds a growing list of other targets by reference: the scene node
// holder and the scene's render-effects list. Slots are never reused or moved while an undo
// record may restore one by its number (a deleted target leaves a null slot); Compact drops the
// null slots when none can (the scene compacts its node holder then, see SceneState::Enter).

#include <vector>

#include "sdk/reference.h"

namespace host {

class RefList : public ReferenceTarget {
public:
    RefList(SClass_ID sclass, Class_ID cls, const wchar_t* className, bool keepsSlots = false);

    SClass_ID SuperClassID() override { return sclass_; }
    Class_ID ClassID() override { return cls_; }
    void GetClassName(WStr& s, bool localized = true) const override { s = className_; }
    BOOL CanCopyAnim() override { return FALSE; }
    BOOL MayTransferReference(int i) override { return keepsSlots_ ? FALSE : TRUE; }

    int NumRefs() override { return static_cast<int>(slots_.size()); }
    RefTargetHandle GetReference(int i) override;
    // The holder only carries the references; it stops messages from travelling further.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override {
        return REF_STOP;
    }

    // Appends target in a new slot without an undo record; answers the slot.
    int Append(ReferenceTarget* target);
    // Sets a slot without an undo record (undo of a creation uses it).
    void Put(int slot, ReferenceTarget* target);
    // Drops the null slots.
    void Compact();
    // Drops every reference (without undo records) and every slot.
    void Clear();
    int CountNonNull() const { return live_; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    SClass_ID sclass_;
    Class_ID cls_;
    WStr className_;
    bool keepsSlots_;
    std::vector<ReferenceTarget*> slots_;
    int live_ = 0; // slots that hold a target
};

} // namespace host
