#include "types/RefAnimReaction.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/reaction.h"
#include "sdk/refslots.h"

namespace {

constexpr PartID kNoEchoPart = 3;

ReferenceTarget* AsTarget(Animatable* a) {
    return a && a->IsRefTarget() ? static_cast<ReferenceTarget*>(a) : nullptr;
}

} // namespace

RefTargetHandle RefAnimReaction::GetReference(int i) {
    return i <= 0 ? RefAnim::GetReference(0) : SourceRef;
}

void RefAnimReaction::SetReference(int i, RefTargetHandle target) {
    if (i >= 1) {
        SourceRef = target;
        return;
    }
    RefAnim::SetReference(0, target);
    if (i != 0 || !Anim) return;
    ReferenceTarget* master = Anim->GetReference(1);
    CountsEchoes = master && master->SuperClassID() == REACTION_MASTER_KIND ? 1 : 0;
    EchoCount = 0;
    if (CountsEchoes && master->NumSubs() > 0) {
        Animatable* first = master->SubAnim(0);
        auto* set = first ? dynamic_cast<IReactionSet*>(first->GetInterface(REACTION_SET_INTERFACE))
                          : nullptr;
        if (set) EchoCount = set->GetReactionCount();
    }
}

BOOL RefAnimReaction::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == SourceRef) return FALSE;
    return RefAnim::DependsOnAnim(target);
}

RefResult RefAnimReaction::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() ||
        TestOverriddenFlag(REFANIM_MODIFIED) ||
        (message != REFMSG_CHANGE && message != REFMSG_REACTION_ECHO) || partID == kNoEchoPart)
        return REF_STOP;
    if (hTarget != Anim) {
        EchoCounter = 1;
        return REF_STOP;
    }
    if (EchoCounter == 0)
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    else if (CountsEchoes == 0)
        EchoCounter = 0;
    else if (EchoCounter < EchoCount + 2)
        ++EchoCounter;
    else
        EchoCounter = 0;
    return REF_STOP;
}

RefTargetHandle RefAnimReaction::Clone(RemapDir& remap) {
    auto* copy = new RefAnimReaction();
    BaseClone(this, copy, remap);
    return copy;
}

RefResult RefAnimReaction::SetAnim(Animatable* a) {
    ReferenceTarget* controller = AsTarget(a);
    if (controller && controller->NumRefs() > 0)
        if (ReferenceTarget* holder = controller->GetReference(0))
            ReplaceReference(1, holder->GetReference(0));
    return RefAnim::SetAnim(a);
}

void RefAnimReaction::OverrideLocDep(Animatable* a) {
    if (!Anim || !TestOverriddenFlag(REFANIM_LOCDEP) || !a || a == Anim ||
        a->ClassID() != Anim->ClassID())
        return;
    SetLocDepTransferFlag(1);
    TransferRefsSimple(Anim, a);
    SetLocDepTransferFlag(0);
    LastOperation = IDS_STEP_REFANIM_OVERRIDE_LOCDEP;
}

void RefAnimReaction::TransferRefsSimple(Animatable* oldAnim, Animatable* newAnim) {
    ReferenceTarget* oldTarget = AsTarget(oldAnim);
    ReferenceTarget* newTarget = AsTarget(newAnim);
    if (!oldTarget || !newTarget) return;
    // The old controller stops following its object.
    if ((oldTarget == Anim || newTarget == Anim) && oldTarget->NumRefs() > 0)
        if (ReferenceTarget* holder = oldTarget->GetReference(0)) holder->DeleteReference(0);

    std::vector<std::pair<ReferenceMaker*, std::uint64_t>> dependents;
    DependentIterator it(oldTarget);
    while (ReferenceMaker* maker = it.Next())
        dependents.emplace_back(maker, maker->HostSerial());
    const std::uint64_t newSerial = newTarget->HostSerial();
    for (const auto& [maker, serial] : dependents) {
        if (!host::IsLive(maker, serial) || maker->ClassID() == REACTION_DEPENDENT_CLASS_ID)
            continue;
        for (int k : host::ReferenceSlotsOf(maker, oldTarget)) {
            if (!host::IsLive(maker, serial) || !host::IsLive(newTarget, newSerial)) break;
            if (k < maker->NumRefs() && maker->GetReference(k) == oldTarget)
                maker->ReplaceReference(k, newTarget, TRUE);
        }
    }
    if (!host::IsLive(newTarget, newSerial)) return;
    newTarget->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    newTarget->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void RefAnimReaction::TransferAndDelete(Animatable* oldAnim, Animatable* newAnim) {
    TransferRefsSimple(oldAnim, newAnim);
}

WStr RefAnimReaction::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMREACTION));
}

namespace {

class RefAnimReactionClassDesc : public TorvanesClassDesc {
public:
    RefAnimReactionClassDesc()
        : TorvanesClassDesc(L"RefAnimReaction", IDS_CLASS_REFANIMREACTION, REFANIM_SUPERCLASS_ID,
                            RefAnimReaction::kClassID) {}
    void* Create(BOOL) override { return new RefAnimReaction(); }
};

} // namespace

ClassDesc2* GetRefAnimReactionDesc() {
    static RefAnimReactionClassDesc theDesc;
    return &theDesc;
}
