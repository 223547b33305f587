/*
 * Carries out the modifier record declared in RefAnimMod.h. Reference 0 is the tracked modifier
 * and goes through RefAnim; reference 1 is the holder, and it and the stored context are kept by
 * Kept. Save writes the base data and then Kept's chunk, and LoadExtraChunk reads that chunk back.
 * Collect hands a Modified record's context to Kept.Capture, and Override hands it to Kept.Apply.
 * The destructor undoes the capture's post-save registration and the deferred-list entry, so
 * neither refers to a destroyed record.
 */
#include "types/RefAnimMod.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "types/postsave.h"

// Unregisters the callback registered with this record as its param, then drops the record from
// the deferred list.
RefAnimMod::~RefAnimMod() {
    UnregisterPostSave(&RefAnimMod::PostSaveRelease, this);
    DropFromDeferredList(this);
}

// Any index other than 0 yields the holder, so both indices of NumRefs map to a reference.
RefTargetHandle RefAnimMod::GetReference(int i) {
    return i == 0 ? RefAnim::GetReference(0) : Kept.Holder();
}

void RefAnimMod::SetReference(int i, RefTargetHandle target) {
    if (i == 0)
        RefAnim::SetReference(0, target);
    else
        Kept.SetHolder(target);
}

IOResult RefAnimMod::Save(ISave* isave) {
    // A failing base save stops here, before the context chunk is written.
    if (IOResult res = SaveBase(isave); res != IO_OK) return res;
    return Kept.Save(isave, REFANIMMOD_CONTEXT_CHUNK);
}

IOResult RefAnimMod::LoadExtraChunk(ILoad* iload) {
    // A chunk with any other ID is passed over with IO_OK, so it never fails the load.
    if (iload->CurChunkID() != REFANIMMOD_CONTEXT_CHUNK) return IO_OK;
    return Kept.Load(iload);
}

// A null target falls through to the base. The modifier counts for Modified or LocDep, but the
// holder counts only for Modified.
BOOL RefAnimMod::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == Anim)
        return TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_LOCDEP) ? TRUE : FALSE;
    if (target && target == Kept.Holder())
        return TestOverriddenFlag(REFANIM_MODIFIED) ? TRUE : FALSE;
    return RefAnim::DependsOnAnim(target);
}

RefTargetHandle RefAnimMod::Clone(RemapDir& remap) {
    auto* copy = new RefAnimMod();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimMod::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    auto* source = dynamic_cast<RefAnimMod*>(from);
    auto* target = dynamic_cast<RefAnimMod*>(to);
    RefAnim::BaseClone(from, to, remap);
    // The base copy always runs. The context copy is skipped when either side is not a RefAnimMod
    // or when a record is cloned onto itself. The 1 is the holder's reference index.
    if (!source || !target || source == target) return;
    source->Kept.CopyTo(*target, 1, target->Kept, remap);
}

void RefAnimMod::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

void RefAnimMod::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // A reference kept in the scene file saves its content as it is.
    if (IsOwnerPersistRef() && GetOperationState() == OpPreSaveCollect) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    Kept.Capture(*this, 1, root, &RefAnimMod::PostSaveRelease);
}

void RefAnimMod::ResetStoredData() {
    ReplaceReference(1, nullptr);
}

void RefAnimMod::Override(Animatable* root) {
    Kept.Apply(*this, 1, root);
}

// The mask is ignored. A derived record whose type code differs from this class ID's first part
// answers FALSE.
BOOL RefAnimMod::IsBaseKind(DWORD) {
    return GetTypeCode() == static_cast<int>(kClassID.PartA()) ? TRUE : FALSE;
}

void RefAnimMod::PostSaveRelease(void* param, NotifyInfo*) {
    ReleaseHolderAfterSave(&RefAnimMod::PostSaveRelease, static_cast<RefAnimMod*>(param), 1);
}

WStr RefAnimMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMOD));
}

void SetOverriddenFlagWithoutLocDep(RefAnim& record, BYTE mask, BOOL on, BOOL undoable) {
    // Only a mask of exactly LocDep is dropped, so a mask with LocDep and other bits passes whole.
    // The qualified call goes straight to RefAnim's body and so cannot come back into an override.
    if (mask == REFANIM_LOCDEP) return;
    record.RefAnim::SetOverriddenFlag(mask, on, undoable);
}

namespace {

class RefAnimModClassDesc : public TorvanesClassDesc {
public:
    RefAnimModClassDesc()
        : TorvanesClassDesc(L"RefAnimMod", IDS_CLASS_REFANIMMOD, REFANIM_SUPERCLASS_ID,
                            RefAnimMod::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMod(); }
};

} // namespace

ClassDesc2* GetRefAnimModDesc() {
    // Function-local static: one descriptor, built on the first call.
    static RefAnimModClassDesc theDesc;
    return &theDesc;
}
