#include "refanim/RefAnim.h"

#include "core/flagrestore.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "records/RefNode.h"

#include <utility>

namespace {

// Set only around one LocDep transfer (OverrideLocDep).
int locDepTransferFlag = 0;

} // namespace

RefAnim::RefAnim() = default;

RefAnim::~RefAnim() {
    DeleteAllRefs();
}

// ---- Host operations --------------------------------------------------------------------------

BaseInterface* RefAnim::GetInterface(Interface_ID id) {
    if (id == RefAnimInterface::kID) return static_cast<RefAnimInterface*>(this);
    return ReferenceTarget::GetInterface(id);
}

BOOL RefAnim::MayTransferReference(int i) {
    if (i != 0) return TRUE;
    if (GetOperationState() != OpLoad) return FALSE;
    if (!locDepTransferFlag) return TRUE;
    return HoldsModifiedAnim() ? FALSE : TRUE;
}

namespace {

BYTE ModifierSwitchesOf(Animatable* a) {
    Modifier* mod = a ? AsModifier(a) : nullptr;
    if (!mod) return 0;
    return static_cast<BYTE>((mod->IsEnabled() ? 1 : 0) | (mod->IsEnabledInViews() ? 2 : 0) |
                             (mod->IsEnabledInRender() ? 4 : 0));
}

} // namespace

void RefAnim::SetReference(int i, RefTargetHandle target) {
    if (i != 0) return;
    Anim = target;
    SeenModSwitches = ModifierSwitchesOf(target);
}

bool RefAnim::IsModifierSwitchChange(RefTargetHandle target, RefMessage message) {
    if (message != REFMSG_CHANGE || !target || target != Anim) return false;
    const BYTE now = ModifierSwitchesOf(Anim);
    if (now == SeenModSwitches) return false;
    SeenModSwitches = now;
    return true;
}

RefResult RefAnim::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                    RefMessage message, BOOL) {
    if (IsModifierSwitchChange(hTarget, message)) return REF_STOP;
    if (message == REFMSG_CHANGE && !TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED) &&
        GetOperationState() == OpIdle && !IsUndoingOrRedoing() && !IgnoresChangeParts(partID))
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnim::Clone(RemapDir& remap) {
    auto* copy = new RefAnim();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnim::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    auto* source = dynamic_cast<RefAnim*>(from);
    auto* target = dynamic_cast<RefAnim*>(to);
    if (!source || !target || source == target) return;
    ReferenceTarget::BaseClone(from, to, remap);
    target->Path = source->Path;
    target->PathByNumber = source->PathByNumber;
    target->OverriddenState = source->OverriddenState;
    // A record that holds its animatable only loosely is cloned without it.
    if (source->Anim && source->DependsOnAnim(source->Anim))
        target->ReplaceReference(0, remap.CloneRef(source->Anim));
}

BOOL RefAnim::DependsOnAnim(ReferenceTarget*) {
    return HoldsModifiedAnim() || TestOverriddenFlag(REFANIM_REPLACED | REFANIM_LOCDEP);
}

// ---- Paths and state ----------------------------------------------------------------------------

void RefAnim::SetPathByNumber(Tab<int> numbers, BOOL undoable) {
    if (undoable) PutPathByNumberRestore();
    PathByNumber = std::move(numbers);
}

void RefAnim::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetFlagUndoable(&OverriddenState, mask, on, undoable);
}

void RefAnim::PutPathByNumberRestore() {
    if (theHold.Holding()) theHold.Put(new PathByNumberRestore(this));
}

int RefAnim::CheckTarget(DWORD mask) {
    if (IsBaseKind(mask)) {
        OverriddenState = 0;
        return 0;
    }
    return Anim && ComputeLocDep(Anim) ? 2 : 1;
}

BOOL RefAnim::IsBaseKind(DWORD) {
    return GetTypeCode() == kTypeCode;
}

BOOL RefAnim::IgnoresChangeParts(PartID partMask) {
    if (partMask == PART_ALL_EXTENDED) return TRUE;
    if (partMask != 0 && (partMask & ~PartID{0x70}) == 0) return TRUE;
    return GetChangesSuspended() ? TRUE : FALSE;
}

BOOL RefAnim::HoldsModifiedAnim() {
    return TestOverriddenFlag(REFANIM_MODIFIED) != 0;
}

BOOL RefAnim::CanOverride(int) {
    return !HoldsModifiedAnim() && !TestOverriddenFlag(REFANIM_REPLACED);
}

// ---- Owner and helper ---------------------------------------------------------------------------

ReferenceTarget* RefAnim::GetOwnerTarget() {
    return Owner ? Owner->GetTarget() : nullptr;
}

RefNode* RefAnim::GetOwnerNode() {
    return Owner && Owner->ClassID() == REFNODE_CLASS_ID ? static_cast<RefNode*>(Owner) : nullptr;
}

INode* RefAnim::GetOwnerNodeData() {
    RefNode* owner = GetOwnerNode();
    return owner ? owner->GetNode() : nullptr;
}

// ---- Free functions
// -------------------------------------------------------------------------------

void FindRefAnimsOf(Animatable* anim, Tab<RefAnim*>& list) {
    if (!anim || !anim->IsRefTarget()) return;
    DependentIterator it(static_cast<ReferenceTarget*>(anim));
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->SuperClassID() != REFANIM_SUPERCLASS_ID) continue;
        auto* record = dynamic_cast<RefAnim*>(maker);
        if (record && record->GetAnim() == anim) list.Append(1, &record);
    }
}

bool HasRefAnims(Animatable* anim) {
    Tab<RefAnim*> records;
    FindRefAnimsOf(anim, records);
    return records.Count() > 0;
}

void SetLocDepTransferFlag(int on) {
    locDepTransferFlag = on;
}

int GetLocDepTransferFlag() {
    return locDepTransferFlag;
}

// ---- Undo of number paths ---------------------------------------------------------------------

PathByNumberRestore::PathByNumberRestore(RefAnim* record)
    : undoNumbers_(record->GetPathByNumber()), record_(record), serial_(record->HostSerial()) {}

void PathByNumberRestore::Restore(int isUndo) {
    if (!host::IsLive(record_, serial_)) return;
    if (isUndo) redoNumbers_ = record_->GetPathByNumber();
    record_->SetPathByNumber(undoNumbers_, FALSE);
}

void PathByNumberRestore::Redo() {
    if (host::IsLive(record_, serial_)) record_->SetPathByNumber(redoNumbers_, FALSE);
}

// ---- Class descriptor ---------------------------------------------------------------------------

namespace {

class RefAnimClassDesc : public TorvanesClassDesc {
public:
    RefAnimClassDesc()
        : TorvanesClassDesc(L"RefAnim", IDS_CLASS_REFANIM, REFANIM_SUPERCLASS_ID,
                            RefAnim::kClassID) {}
    void* Create(BOOL) override { return new RefAnim(); }
};

} // namespace

ClassDesc2* GetRefAnimDesc() {
    static RefAnimClassDesc theDesc;
    return &theDesc;
}

void RefAnim::HoldMarkWithEdit(RefTargetHandle target, RefMessage message) {
    if (message == REFMSG_CHANGE && Anim && target == Anim && GetOperationState() == OpIdle &&
        !IsUndoingOrRedoing() && theHold.Holding())
        theHold.Put(new CharFlagRestore(&OverriddenState, REFANIM_MODIFIED));
}
