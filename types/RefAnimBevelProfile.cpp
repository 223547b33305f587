/*
 * Mirrors a Bevel Profile modifier in a record that holds the modifier as reference 0 and four
 * more references, which SetAnim fills from the modifier's references 1, 3, 0 and 2.
 * NotifyRefChanged reads the modifier's change messages to mark the preset as changed, and Collect
 * takes in any shape, curve or preset the modifier no longer shares with the record. Override
 * finds the reloaded modifier by path, pushes the locally changed references back into it and then
 * follows it again. The three changed flags are saved in chunks, and ChangedFlagsRestore lets them
 * be undone along with the Modified mark.
 */
#include "types/RefAnimBevelProfile.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/bevelprofile.h"
#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/refmessages.h"
#include "types/typechunks.h"

// Undo record of the three changed flags, put on the hold when one of them is set.
class RefAnimBevelProfile::ChangedFlagsRestore : public RestoreObj {
public:
    // Takes the host serial so that Restore and Redo can tell whether the record has been freed,
    // and keeps the flags as they were before the change as the undo state.
    explicit ChangedFlagsRestore(RefAnimBevelProfile* record)
        : record_(record), serial_(record->HostSerial()), undo_(FlagsOf(record)) {}
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        // Only an undo takes the current flags as the redo state; until one has happened, redo_
        // keeps its zero defaults.
        if (isUndo) redo_ = FlagsOf(record_);
        Assign(undo_);
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) Assign(redo_);
    }
    int Size() override { return 40; }
    WStr Description() override { return WStr(L"Bevel Profile changed inputs"); }

private:
    struct Flags {
        int ref1 = 0;
        int ref2 = 0;
        int ref3 = 0;
    };
    static Flags FlagsOf(const RefAnimBevelProfile* r) {
        return {r->Ref1Changed, r->Ref2Changed, r->Ref3Changed};
    }
    void Assign(const Flags& f) {
        record_->Ref1Changed = f.ref1;
        record_->Ref2Changed = f.ref2;
        record_->Ref3Changed = f.ref3;
    }

    RefAnimBevelProfile* record_;
    std::uint64_t serial_;
    Flags undo_;
    Flags redo_;
};

namespace {

// Reads reference i of a, giving null when a is null or is not a reference maker; this is how the
// code reads the modifier's references.
ReferenceTarget* RefOf(Animatable* a, int i) {
    return a && a->IsRefMaker() ? static_cast<ReferenceMaker*>(a)->GetReference(i) : nullptr;
}

} // namespace

// The base destructor sees only reference 0: the four references of this class go here.
RefAnimBevelProfile::~RefAnimBevelProfile() {
    DeleteAllRefs();
}

WStr RefAnimBevelProfile::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBEVELPROFILE));
}

BOOL RefAnimBevelProfile::MayTransferReference(int i) {
    // Reference 0 follows the base's rule, while references 1 to 4 may always be transferred.
    return i == 0 ? RefAnim::MayTransferReference(i) : TRUE;
}

RefTargetHandle RefAnimBevelProfile::GetReference(int i) {
    switch (i) {
    case kProfileRef1:
        return ProfileRef1;
    case kProfileRef3:
        return ProfileRef3;
    case kProfileParams:
        return ProfileParams;
    case kProfileRef2:
        return ProfileRef2;
    default:
        // An index of 0 or below goes to the base; any index above the four own references gives
        // null.
        return i <= 0 ? RefAnim::GetReference(i) : nullptr;
    }
}

void RefAnimBevelProfile::SetReference(int i, RefTargetHandle target) {
    switch (i) {
    case kProfileRef1:
        ProfileRef1 = target;
        break;
    case kProfileRef3:
        ProfileRef3 = target;
        break;
    case kProfileParams:
        ProfileParams = target;
        break;
    case kProfileRef2:
        ProfileRef2 = target;
        break;
    default:
        // An index above the four own references is ignored.
        if (i <= 0) RefAnim::SetReference(i, target);
        break;
    }
}

IOResult RefAnimBevelProfile::Save(ISave* isave) {
    // The base data goes in its own chunk first, and a failure there returns before any flag is
    // written.
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    if (base != IO_OK) return base;
    if (const IOResult res = typechunks::WriteValueChunk(isave, kRef1ChangedChunk, Ref1Changed);
        res != IO_OK)
        return res;
    if (const IOResult res = typechunks::WriteValueChunk(isave, kRef3ChangedChunk, Ref3Changed);
        res != IO_OK)
        return res;
    return typechunks::WriteValueChunk(isave, kRef2ChangedChunk, Ref2Changed);
}

IOResult RefAnimBevelProfile::Load(ILoad* iload) {
    IOResult res;
    // Chunks are matched by id, so their order does not matter; unknown ids are skipped, and a
    // flag with no chunk keeps its default of 0. IO_END ends the loop and counts as success.
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        ULONG read = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case kRef1ChangedChunk:
            err = iload->Read(&Ref1Changed, sizeof(Ref1Changed), &read);
            break;
        case kRef3ChangedChunk:
            err = iload->Read(&Ref3Changed, sizeof(Ref3Changed), &read);
            break;
        case kRef2ChangedChunk:
            err = iload->Read(&Ref2Changed, sizeof(Ref2Changed), &read);
            break;
        default:
            break;
        }
        if (err != IO_OK) return err;
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    return res == IO_END ? IO_OK : res;
}

BOOL RefAnimBevelProfile::DependsOnAnim(ReferenceTarget* target) {
    // A null target and the shape count as depended on, the preset only once it has been changed,
    // and the parameters never; any other target counts as depended on.
    if (!target || target == ProfileRef1) return TRUE;
    if (target == ProfileRef3) return Ref3Changed ? TRUE : FALSE;
    if (target == ProfileParams) return FALSE;
    return TRUE;
}

RefResult RefAnimBevelProfile::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                                PartID& partID, RefMessage message, BOOL) {
    // Acts only on a plain change of all parts while idle and outside undo or redo, with
    // parameters present and the preset not yet marked, so the preset is marked at most once.
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() || !ProfileParams ||
        Ref3Changed == 1 || message != REFMSG_CHANGE || partID != PART_ALL)
        return REF_STOP;
    auto* pb = dynamic_cast<IParamBlock2*>(ProfileParams);
    // Acts only when the parameter block's keep-outline int at time 0 is nonzero.
    if (!pb || pb->GetInt(BEVEL_PROFILE_KEEP_OUTLINE, 0) == 0) return REF_STOP;
    if (hTarget && (hTarget == ProfileRef1 || hTarget == ProfileParams || hTarget == ProfileRef2)) {
        // A change of the shape, the parameters or the curve arms EchoPending, so that the
        // modifier's relay of that same change, which comes next, is used up and not taken as an
        // edit of the modifier.
        EchoPending = 1;
        return REF_STOP;
    }
    if (hTarget && hTarget == ProfileRef3) {
        MarkRef3Changed();
    } else if (hTarget && hTarget == Anim) {
        // For example, a parameter edit sets EchoPending to 1 and the relay sets it back to 0 with
        // nothing marked; a modifier message with no echo pending and the same shape and curve
        // marks the preset.
        if (EchoPending == 1) {
            EchoPending = 0;
        } else if (RefOf(Anim, 1) != ProfileRef1 || RefOf(Anim, 2) != ProfileRef2) {
            // The shape or the curve was replaced: the collect records that one alone.
        } else {
            MarkRef3Changed();
        }
    }
    return REF_STOP;
}

void RefAnimBevelProfile::MarkRef3Changed() {
    // Sets the Modified mark, with undo, only when it is not already set.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    SetChanged(Ref3Changed);
}

void RefAnimBevelProfile::SetChanged(int& changed) {
    // A flag that is already set adds no restore, so the hold gets a record only when a flag goes
    // from 0 to 1.
    if (changed) return;
    // The restore is put before the flag changes so that it keeps the old values.
    if (theHold.Holding()) theHold.Put(new ChangedFlagsRestore(this));
    changed = 1;
}

RefTargetHandle RefAnimBevelProfile::Clone(RemapDir& remap) {
    auto* copy = new RefAnimBevelProfile();
    // After the base copy, only locally changed references are set: the shape and the curve share
    // the same targets, and the preset is cloned through remap.
    BaseClone(this, copy, remap);
    if (Ref1Changed) copy->ReplaceReference(kProfileRef1, ProfileRef1);
    if (Ref2Changed) copy->ReplaceReference(kProfileRef2, ProfileRef2);
    if (Ref3Changed) copy->ReplaceReference(kProfileRef3, remap.CloneRef(ProfileRef3));
    copy->Ref1Changed = Ref1Changed;
    copy->Ref2Changed = Ref2Changed;
    copy->Ref3Changed = Ref3Changed;
    return copy;
}

RefResult RefAnimBevelProfile::SetAnim(Animatable* a) {
    // The base goes first; with a null a, only the base is set.
    const RefResult result = RefAnim::SetAnim(a);
    if (a) {
        ReplaceReference(kProfileRef1, RefOf(a, 1));
        ReplaceReference(kProfileRef3, RefOf(a, 3));
        ReplaceReference(kProfileParams, RefOf(a, 0));
        ReplaceReference(kProfileRef2, RefOf(a, 2));
    }
    return result;
}

void RefAnimBevelProfile::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // Without a modifier there is nothing to compare against.
    if (!Anim) return;
    TakeReplaced(1, kProfileRef1, Ref1Changed);
    TakeReplaced(2, kProfileRef2, Ref2Changed);
    TakeReplaced(3, kProfileRef3, Ref3Changed);
}

void RefAnimBevelProfile::TakeReplaced(int modIndex, int ownIndex, int& changed) {
    ReferenceTarget* current = RefOf(Anim, modIndex);
    // When the modifier still holds the same target, nothing is marked. Otherwise the mark and the
    // flag are set before the modifier's target is taken in.
    if (current == GetReference(ownIndex)) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    SetChanged(changed);
    ReplaceReference(ownIndex, current);
}

void RefAnimBevelProfile::Override(Animatable* root) {
    // A record marked as replaced is never overridden.
    if (TestOverriddenFlag(REFANIM_REPLACED)) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != BEVEL_PROFILE_CLASS_ID || !found->IsRefMaker())
        return;
    auto* mod = static_cast<ReferenceMaker*>(found);
    // Local changes are pushed back only when the record is marked Modified. The NumRefs checks
    // skip a modifier with too few references.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        if (Ref1Changed && mod->GetReference(1) != ProfileRef1)
            mod->ReplaceReference(1, ProfileRef1);
        if (Ref2Changed && mod->NumRefs() >= 3 && mod->GetReference(2) != ProfileRef2)
            mod->ReplaceReference(2, ProfileRef2);
        if (Ref3Changed && ProfileRef3 && mod->NumRefs() >= 4 &&
            mod->GetReference(3) != ProfileRef3) {
            mod->ReplaceReference(3, ProfileRef3);
            // The preset's dependents are told of the change so that they see the preset that was
            // put back.
            ProfileRef3->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        }
    }
    // The record watches the reloaded modifier: every reference it has not changed locally is
    // taken again from it.
    RefAnim::SetAnim(found);
    if (!Ref1Changed) ReplaceReference(kProfileRef1, RefOf(found, 1));
    if (!Ref3Changed) ReplaceReference(kProfileRef3, RefOf(found, 3));
    // The parameters are always taken from the reloaded modifier.
    ReplaceReference(kProfileParams, RefOf(found, 0));
    if (!Ref2Changed) ReplaceReference(kProfileRef2, RefOf(found, 2));
    PathByNumber = numbers;
}

namespace {

class RefAnimBevelProfileClassDesc : public TorvanesClassDesc {
public:
    RefAnimBevelProfileClassDesc()
        : TorvanesClassDesc(L"RefAnimBevelProfile", IDS_CLASS_REFANIMBEVELPROFILE,
                            REFANIM_SUPERCLASS_ID, RefAnimBevelProfile::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBevelProfile(); }
};

} // namespace

ClassDesc2* GetRefAnimBevelProfileDesc() {
    // A function-local static, so there is one descriptor, built on the first call.
    static RefAnimBevelProfileClassDesc theDesc;
    return &theDesc;
}
