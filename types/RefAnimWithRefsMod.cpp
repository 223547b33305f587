#include "types/RefAnimWithRefsMod.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "types/RefAnimMod.h"
#include "types/postsave.h"

RefAnimWithRefsMod::~RefAnimWithRefsMod() {
    UnregisterPostSave(&RefAnimWithRefsMod::PostSaveRelease, this);
    DropFromDeferredList(this);
    DeleteAllRefs();
}

RefTargetHandle RefAnimWithRefsMod::GetReference(int i) {
    return i >= HolderIndex() ? Kept.Holder() : RefAnimWithRefs::GetReference(i);
}

void RefAnimWithRefsMod::SetReference(int i, RefTargetHandle target) {
    if (i >= HolderIndex())
        Kept.SetHolder(target);
    else
        RefAnimWithRefs::SetReference(i, target);
}

void RefAnimWithRefsMod::ResizeHeld(int count) {
    ReferenceTarget* holder = Kept.Holder();
    // Unlinked without deleting it, and linked again at its new index.
    if (holder) ReplaceReference(HolderIndex(), nullptr, FALSE);
    RefAnimWithRefs::ResizeHeld(count);
    if (holder) ReplaceReference(HolderIndex(), holder);
}

BOOL RefAnimWithRefsMod::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == Kept.Holder())
        return TestOverriddenFlag(REFANIM_MODIFIED) ? TRUE : FALSE;
    return RefAnimWithRefs::DependsOnAnim(target);
}

void RefAnimWithRefsMod::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

void RefAnimWithRefsMod::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (IsOwnerPersistRef() && GetOperationState() == OpPreSaveCollect) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    Kept.Capture(*this, HolderIndex(), root, &RefAnimWithRefsMod::PostSaveRelease);
}

void RefAnimWithRefsMod::ResetStoredData() {
    ReplaceReference(HolderIndex(), nullptr);
}

void RefAnimWithRefsMod::PostSaveRelease(void* param, NotifyInfo*) {
    auto* record = static_cast<RefAnimWithRefsMod*>(param);
    ReleaseHolderAfterSave(&RefAnimWithRefsMod::PostSaveRelease, record, record->HolderIndex());
}

void RefAnimWithRefsMod::Override(Animatable* root) {
    Kept.Apply(*this, HolderIndex(), root);
}

RefTargetHandle RefAnimWithRefsMod::Clone(RemapDir& remap) {
    auto* copy = new RefAnimWithRefsMod();
    BaseClone(this, copy, remap);
    Kept.CopyTo(*copy, copy->HolderIndex(), copy->Kept, remap);
    return copy;
}

IOResult RefAnimWithRefsMod::Save(ISave* isave) {
    const IOResult res = RefAnimWithRefs::Save(isave);
    if (res != IO_OK) return res;
    return Kept.Save(isave, kModContextChunk);
}

IOResult RefAnimWithRefsMod::LoadExtraChunk(ILoad* iload) {
    if (iload->CurChunkID() != kModContextChunk) return IO_OK;
    return Kept.Load(iload);
}

WStr RefAnimWithRefsMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMWITHREFSMOD));
}

namespace {

class RefAnimWithRefsModClassDesc : public TorvanesClassDesc {
public:
    RefAnimWithRefsModClassDesc()
        : TorvanesClassDesc(L"RefAnimWithRefsMod", IDS_CLASS_REFANIMWITHREFSMOD,
                            REFANIM_SUPERCLASS_ID, RefAnimWithRefsMod::kClassID) {}
    void* Create(BOOL) override { return new RefAnimWithRefsMod(); }
};

} // namespace

ClassDesc2* GetRefAnimWithRefsModDesc() {
    static RefAnimWithRefsModClassDesc theDesc;
    return &theDesc;
}
