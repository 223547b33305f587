// Moving the references that the scene holds on an old animatable (and on its matching
// sub-animatables) to a new one, by the holders' own permissions.

#include <algorithm>
#include <utility>
#include <vector>

#include "core/dependents.h"
#include "core/transfer.h"
#include "refanim/RefAnim.h"
#include "sdk/custattrib.h"
#include "sdk/refslots.h"

namespace {

constexpr PartID kAllParts = PART_ALL;

ReferenceTarget* TargetOf(Animatable* a) {
    return a && a->IsRefTarget() ? static_cast<ReferenceTarget*>(a) : nullptr;
}

// Keeps a target alive while its dependents move away; afterwards it is offered to the host's
// automatic deletion (unless it was locked before).
class DeletionLock {
public:
    explicit DeletionLock(ReferenceTarget* target)
        : target_(target), serial_(target->HostSerial()),
          wasLocked_(target->TestAFlag(A_LOCK_TARGET)) {
        target_->SetAFlag(A_LOCK_TARGET);
    }
    ~DeletionLock() {
        if (wasLocked_ || !host::IsLive(target_, serial_)) return;
        target_->ClearAFlag(A_LOCK_TARGET);
        target_->MaybeAutoDelete();
    }
    DeletionLock(const DeletionLock&) = delete;
    DeletionLock& operator=(const DeletionLock&) = delete;

private:
    ReferenceTarget* target_;
    std::uint64_t serial_;
    bool wasLocked_;
};

void NotifyTransferred(ReferenceTarget* target) {
    if (!target) return;
    target->NotifyDependents(FOREVER, kAllParts, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    target->NotifyDependents(FOREVER, kAllParts, REFMSG_CHANGE);
}

// The direct dependents of target as they are now (each with its creation number, so that a
// maker freed meanwhile is skipped).
std::vector<std::pair<ReferenceMaker*, std::uint64_t>> DirectDependents(ReferenceTarget* target) {
    std::vector<std::pair<ReferenceMaker*, std::uint64_t>> makers;
    DependentIterator it(target);
    while (ReferenceMaker* maker = it.Next())
        makers.emplace_back(maker, maker->HostSerial());
    return makers;
}

// Points every reference of maker that holds oldTarget and that maker lets move at newTarget;
// answers whether one moved.
// The slots come from the host's graph: a dependent may hold thousands of references (a layer,
// the scene's node holder), of which only a few hold oldTarget.
bool Repoint(ReferenceMaker* maker, ReferenceTarget* oldTarget, ReferenceTarget* newTarget) {
    bool moved = false;
    const std::uint64_t serial = maker->HostSerial();
    for (int k : host::ReferenceSlotsOf(maker, oldTarget)) {
        if (!host::IsLive(maker, serial)) break;
        if (k >= maker->NumRefs() || maker->GetReference(k) != oldTarget ||
            !maker->MayTransferReference(k))
            continue;
        maker->ReplaceReference(k, newTarget, FALSE);
        moved = true;
    }
    return moved;
}

} // namespace

void RefAnim::TransferRefsSimple(Animatable* oldAnim, Animatable* newAnim) {
    TransferRefs(oldAnim, newAnim, nullptr);
}

void RefAnim::TransferRefs(Animatable* oldAnim, Animatable* newAnim, ReferenceMaker* excluded) {
    ReferenceTarget* oldTarget = TargetOf(oldAnim);
    ReferenceTarget* newTarget = TargetOf(newAnim);
    if (!oldTarget || !newTarget || oldTarget == newTarget) return;
    const int subs = std::min(oldAnim->NumSubs(), newAnim->NumSubs());
    for (int j = 0; j < subs; ++j) {
        Animatable* oldSub = oldAnim->SubAnim(j);
        Animatable* newSub = newAnim->SubAnim(j);
        if (CanTransferReferences(oldSub, newSub, oldAnim)) TransferRefs(oldSub, newSub, oldTarget);
    }
    if (!excluded) {
        TransferAndDelete(oldTarget, newTarget);
        return;
    }

    bool changed = false;
    {
        DeletionLock lock(oldTarget);
        RefMakerTab dependents;
        CollectDependents(oldTarget, &dependents);
        std::vector<std::uint64_t> serials;
        for (int i = 0; i < dependents.Count(); ++i)
            serials.push_back(dependents[i]->HostSerial());
        for (int i = 0; i < dependents.Count(); ++i) {
            ReferenceMaker* maker = dependents[i];
            if (maker == excluded || maker == oldTarget ||
                !host::IsLive(maker, serials[static_cast<std::size_t>(i)]))
                continue;
            changed = Repoint(maker, oldTarget, newTarget) || changed;
        }
    }
    if (changed) NotifyTransferred(newTarget);
}

void RefAnim::TransferAndDelete(Animatable* oldAnim, Animatable* newAnim) {
    ReferenceTarget* oldTarget = TargetOf(oldAnim);
    ReferenceTarget* newTarget = TargetOf(newAnim);
    if (!oldTarget || !newTarget || oldTarget == newTarget) return;
    {
        DeletionLock lock(oldTarget);
        oldTarget->TransferReferences(newTarget);
    }
    NotifyTransferred(newTarget);
}

void RefAnim::TransferSubAnimRefs(Animatable* oldAnim, Animatable* newAnim) {
    ReferenceTarget* oldTarget = TargetOf(oldAnim);
    ReferenceTarget* newTarget = TargetOf(newAnim);
    if (!oldTarget || !newTarget || oldTarget == newTarget) return;
    const int subs = std::min(oldAnim->NumSubs(), newAnim->NumSubs());
    for (int j = 0; j < subs; ++j) {
        Animatable* oldSub = oldAnim->SubAnim(j);
        Animatable* newSub = newAnim->SubAnim(j);
        if (oldSub && newSub && oldSub->ClassID() == newSub->ClassID() && newSub->IsRefMaker() &&
            newSub->IsRefTarget())
            TransferRefs(oldSub, newSub, oldTarget);
    }
    {
        DeletionLock lock(oldTarget);
        for (const auto& [maker, serial] : DirectDependents(oldTarget)) {
            // Pass-through holders keep what they hold.
            if (!host::IsLive(maker, serial) || maker->SuperClassID() == SCLASS_HOLDER_A) continue;
            Repoint(maker, oldTarget, newTarget);
        }
    }
    NotifyTransferred(newTarget);
}

void RefAnim::ReplaceRefAndNotify(ReferenceMaker* maker, ReferenceTarget* target, int index) {
    if (!maker) return;
    maker->ReplaceReference(index, target, TRUE);
    NotifyTransferred(target);
}

void RefAnim::TransferWithCustAttribs(Animatable* oldAnim, Animatable* newAnim) {
    if (!oldAnim || !newAnim) return;
    ICustAttribContainer* from = oldAnim->GetCustAttribContainer();
    ICustAttribContainer* to = newAnim->GetCustAttribContainer();
    if (!to && from && from->GetNumCustAttribs() > 0) {
        newAnim->AllocCustAttribContainer();
        to = newAnim->GetCustAttribContainer();
    }
    if (to) {
        for (int i = to->GetNumCustAttribs() - 1; i >= 0; --i)
            to->RemoveCustAttrib(i);
        for (int i = 0; from && i < from->GetNumCustAttribs(); ++i)
            to->AppendCustAttrib(from->GetCustAttrib(i));
    }
    TransferRefsSimple(oldAnim, newAnim);
}
