// Collect before the referenced content leaves the scene, and the base override after it came
// back: a record without overrides follows the reloaded animatable; a Replaced one puts its own
// animatable back into the reloaded place; a Modified one moves the reloaded animatable's
// dependents onto its own, or copies its values into a reloaded controller, or, where the file
// gave the track a controller of another kind, puts its own controller in the file's place.
// A user's track that finds no place is named in the listener.

#include "core/modstack.h"
#include "core/stringtable.h"
#include "records/RefBase.h"
#include "records/unplacedchanges.h"
#include "refanim/RefAnim.h"
#include "refanim/classifier.h"
#include "refanim/overridesteps.h"
#include "refanim/pathview.h"
#include "sdk/control.h"
#include "sdk/listcontrol.h"
#include "sdk/mtl.h"

namespace {

ReferenceTarget* AsTarget(Animatable* a) {
    return a && a->IsRefTarget() ? static_cast<ReferenceTarget*>(a) : nullptr;
}

Control* ControlOf(Animatable* a) {
    return IsController(a) ? static_cast<Control*>(a->GetInterface(I_CONTROL)) : nullptr;
}

// A list controller's entry takes the record's name for it.
void RenameListEntry(Animatable* list, int index, const WStr& name) {
    auto* control = dynamic_cast<IListControl*>(list->GetInterface(LIST_CONTROL_INTERFACE));
    if (control) control->SetName(index, name);
}

// The material whose sub-material slot i holds f. A Multi/Sub keeps its slots as references of
// its block, which neither its reference numbers nor the controller query cover: the slot itself
// takes the record's material.
Mtl* SlotOwner(Animatable* parent, int i, Animatable* f) {
    if (!f || parent->SuperClassID() != SCLASS_MATERIAL) return nullptr;
    auto* mtl = dynamic_cast<Mtl*>(parent);
    return mtl && i < mtl->NumSubMtls() && mtl->GetSubMtl(i) == f ? mtl : nullptr;
}

// The slot takes the material, whose dependents then hear of it as after a transfer.
void PutIntoSlot(Mtl* owner, int i, Mtl* material) {
    owner->SetSubMtl(i, material);
    material->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    material->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// Whether parent is the record that owns record, holding the item of record's path at its top.
bool IsOwnerRecord(RefAnim& record, Animatable* parent) {
    RefBase* owner = record.GetOwner();
    return owner && parent == static_cast<Animatable*>(owner);
}

// The LocDep transfer flag is lowered again however the transfer ends.
struct LocDepTransfer {
    LocDepTransfer() { SetLocDepTransferFlag(1); }
    ~LocDepTransfer() { SetLocDepTransferFlag(0); }
    LocDepTransfer(const LocDepTransfer&) = delete;
    LocDepTransfer& operator=(const LocDepTransfer&) = delete;
};

} // namespace

bool IsController(Animatable* anim) {
    return anim && anim->GetInterface(I_CONTROL) != nullptr;
}

bool IsContainerController(Animatable* anim) {
    Control* control = ControlOf(anim);
    return control && !control->IsLeaf();
}

void RefAnim::Collect(Animatable*) {
    if (Anim && !HoldsModifiedAnim() && !TestOverriddenFlag(REFANIM_REPLACED))
        SetOverriddenFlag(REFANIM_LOCDEP, ComputeLocDep(Anim), FALSE);
}

RefResult RefAnim::SetAnim(Animatable* a) {
    OverrideLocDep(a);
    const RefResult result = ReplaceReference(0, AsTarget(a), TRUE);
    LastOperation = IDS_STEP_REFANIM_SETANIM;
    return result;
}

void RefAnim::OverrideLocDep(Animatable* a) {
    if (!Anim || !TestOverriddenFlag(REFANIM_LOCDEP) || !a || a == Anim ||
        a->ClassID() != Anim->ClassID())
        return;
    {
        LocDepTransfer transfer;
        TransferAndDelete(Anim, a);
    }
    LastOperation = IDS_STEP_REFANIM_OVERRIDE_LOCDEP;
}

void RefAnim::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) {
        // The file's track is gone from below its parent controller (the file gave the parent
        // a controller of another kind, a list, or took the track out of a list): the user's
        // animation of it finds no place. A record of anything else, or of a track whose parent
        // level is not there either (an item other records bring back), says nothing.
        if (TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED) && HasParentTrack(root))
            ReportUnkeptTrack(*this, UnkeptTrack::NoPlace);
        return;
    }
    if (found == Anim) {
        PathByNumber = numbers;
        return;
    }
    const bool modified = TestOverriddenFlag(REFANIM_MODIFIED) != 0;
    const bool replaced = TestOverriddenFlag(REFANIM_REPLACED) != 0;
    if (!modified && !replaced) {
        SetAnim(found);
        PathByNumber = numbers;
        LastOperation = IDS_STEP_REFANIM_DEFAULT_OVERRIDE;
        return;
    }

    SetLocDepTransferFlag(0);
    const OverridePlace place{found, parent, index - 1, tabIndex};
    OverrideStep step = OverrideStep::Generic;
    const SClass_ID ps = parent ? parent->SuperClassID() : 0;
    if (parent && ps == SCLASS_PARAMBLOCK) {
        LastOperation = IDS_STEP_REFANIM_PBLOCK1_PREOVERRIDE;
        step = OverrideInBlock1(*this, place);
    } else if (parent && ps == SCLASS_PARAMBLOCK2) {
        LastOperation = IDS_STEP_REFANIM_PBLOCK2_PREOVERRIDE;
        step = OverrideInBlock2(*this, place);
    } else if (parent) {
        LastOperation = IDS_STEP_REFANIM_OTHER_OVERRIDE;
        step = OverrideInParent(*this, place);
    }
    if (step == OverrideStep::Generic) {
        if (!IsSameKindAs(found, parent)) {
            // The file gave the track a controller of another kind: the user's whole
            // controller takes the file's place, as every other track the user changed keeps
            // the user's controller.
            if (replaced || !KeepOwnController(*this, place)) {
                if (Anim && found && Anim->ClassID() != found->ClassID())
                    ReportUnkeptTrack(*this, UnkeptTrack::OtherKind);
                return;
            }
            step = OverrideStep::Finish;
        }
    }
    if (step == OverrideStep::Generic) {
        Control* target = ControlOf(found);
        Control* source = ControlOf(Anim);
        if (target && source) target->Copy(source);
        SetAnim(found);
        step = OverrideStep::Finish;
    }
    if (step != OverrideStep::Finish) return;
    PathByNumber = numbers;
    LastOperation = IDS_STEP_REFANIM_DEFAULT_OVERRIDE;
}

bool RefAnim::HasParentTrack(Animatable* root) {
    if (ClassID().PartA() != static_cast<ULONG>(kTypeCode) || Path.Count() < 2) return false;
    NamePath names = Path;
    names.Delete(names.Count() - 1, 1);
    Tab<int> hints;
    for (int i = 0; i < names.Count(); ++i) {
        int hint = i < PathByNumber.Count() ? PathByNumber[i] : 0;
        hints.Append(1, &hint);
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    return ResolvePath(root, names, hints, &found, &parent, &index, &tabIndex, &numbers) &&
           IsController(found);
}

bool KeepOwnController(RefAnim& record, const OverridePlace& place) {
    Animatable* p = place.parent;
    Animatable* f = place.found;
    Animatable* anim = record.GetAnim();
    const int i = place.subIndex;
    if (!p || !f || !IsController(anim) || !IsController(f) ||
        anim->SuperClassID() != f->SuperClassID() || anim->ClassID() == f->ClassID() || i < 0 ||
        i >= p->NumSubs())
        return false;
    const int ri = p->SubNumToRefNum(i);
    auto* maker = p->IsRefMaker() ? static_cast<ReferenceMaker*>(p) : nullptr;
    if (ri < 0 || !maker || ri >= maker->NumRefs() || maker->GetReference(ri) != f ||
        !maker->MayTransferReference(ri) || !p->CanAssignController(i))
        return false;
    record.ReplaceRefAndNotify(maker, static_cast<ReferenceTarget*>(anim), ri);
    return true;
}

BOOL RefAnim::IsSameKindAs(Animatable* anim, Animatable* parent) {
    if (!Anim || !anim || !IsController(anim)) return FALSE;
    if (anim->SuperClassID() != Anim->SuperClassID()) return FALSE;
    if (ClassID().PartA() != static_cast<ULONG>(kTypeCode)) return FALSE;
    return ClassifyAnim(anim, parent) == kTypeCode ? TRUE : FALSE;
}

void RefAnim::MarkModified() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    // This record now covers the records below its path.
    if (Owner) Owner->RemoveRefAnimsUnder(Path, PathByNumber, this);
}

void RefAnim::MarkTwinsModified() {
    Tab<RefAnim*> twins;
    FindRefAnimsOf(Anim, twins);
    for (int i = 0; i < twins.Count(); ++i)
        if (!twins[i]->TestOverriddenFlag(REFANIM_MODIFIED))
            twins[i]->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnim::PromoteToParent() {
    RefBase* owner = Owner;
    if (Path.Count() < 2 || !owner || !owner->GetRootAnim()) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    GetAnimByPath(owner->GetRootAnim(), &found, &parent, &index, &tabIndex, &numbers);
    if (!parent || found != Anim) return;

    // The owner drops this record while it adds the parent's: everything used afterwards is
    // the call's own.
    NamePath shortNames = Path;
    shortNames.Delete(shortNames.Count() - 1, 1);
    Tab<int> shortNumbers;
    for (int i = 0; i + 1 < PathByNumber.Count(); ++i)
        shortNumbers.Append(1, &PathByNumber[i]);

    if (Anim) DeleteReference(0);
    owner->AddLocalRefAnim(parent, shortNames, shortNumbers);
}

OverrideStep OverrideInParent(RefAnim& record, const OverridePlace& place) {
    Animatable* p = place.parent;
    Animatable* f = place.found;
    const int i = place.subIndex;
    Animatable* anim = record.GetAnim();
    const bool replaced = record.TestOverriddenFlag(REFANIM_REPLACED) != 0;
    const bool force = record.GetForceOverride() != 0;
    if (i < 0 || i >= p->NumSubs()) return OverrideStep::Generic;

    if (!anim) {
        if (f && replaced) {
            if (!p->CanDeleteSubAnim(i)) return OverrideStep::End;
            p->DeleteSubAnim(i);
        }
        return OverrideStep::Finish;
    }
    if (i == 3 && p->SuperClassID() == SCLASS_NODE) {
        // The node's base object under its modifiers.
        if (!replaced) {
            if (f && f->ClassID() == anim->ClassID()) record.TransferRefsSimple(f, anim);
        } else if (auto* obj = dynamic_cast<Object*>(anim)) {
            SetNodeBaseObject(static_cast<INode*>(p), obj);
        }
        return OverrideStep::Finish;
    }

    const int ri = p->SubNumToRefNum(i);
    auto* maker = p->IsRefMaker() ? static_cast<ReferenceMaker*>(p) : nullptr;
    const bool held = ri >= 0 && maker && ri < maker->NumRefs() && maker->GetReference(ri) == f &&
                      maker->MayTransferReference(ri);
    const bool transferable = held && p->CanAssignController(i);
    Mtl* slotOwner = transferable ? nullptr : SlotOwner(p, i, f);
    if (!replaced) {
        const bool sameKind = f && f->ClassID() == anim->ClassID();
        // The owner record's own item (a material's record holds its material): its users and
        // the record itself move onto the record's item as from a controller's slot.
        const bool ownersItem = held && IsOwnerRecord(record, p);
        const bool movable = transferable || slotOwner || ownersItem || force;
        if (!(movable && sameKind && (!IsContainerController(f) || force)))
            return OverrideStep::Generic;
        record.TransferRefsSimple(f, anim);
    } else {
        if (IsContainerController(f) && !force && f->ClassID() != Class_ID(0xe6f5815, 0x717f99a4))
            return OverrideStep::End;
        if (transferable || (force && ri >= 0 && maker))
            record.ReplaceRefAndNotify(maker, static_cast<ReferenceTarget*>(anim), ri);
        else if (Mtl* material = slotOwner ? dynamic_cast<Mtl*>(anim) : nullptr)
            PutIntoSlot(slotOwner, i, material);
    }
    if (IsListController(p)) {
        const NamePath path = record.GetPath();
        if (path.Count() > 0) RenameListEntry(p, i, path[path.Count() - 1]);
    }
    return OverrideStep::Finish;
}
