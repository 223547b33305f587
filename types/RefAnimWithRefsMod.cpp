#include "types/RefAnimWithRefsMod.h"

#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/OperationStateScope.h"
#include "sdk/box3.h"
#include "sdk/chunkio.h"
#include "sdk/derivedobject.h"
#include "sdk/modifier.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "types/RefAnimMod.h"

namespace {

// Removes every entry of the record from the deferred list (the list outlives no record).
void ForgetDeferred(RefAnim* record) {
    Tab<RefAnim*>& deferred = GetDeferredRecordList();
    for (int i = 0; i < deferred.Count(); ++i)
        if (deferred[i] == record) deferred[i] = nullptr;
}

} // namespace

RefAnimWithRefsMod::~RefAnimWithRefsMod() {
    UnRegisterNotification(PostSaveRelease, this, NOTIFY_FILE_POST_SAVE);
    ForgetDeferred(this);
    delete StoredModContext;
    StoredModContext = nullptr;
    DeleteAllRefs();
}

RefTargetHandle RefAnimWithRefsMod::GetReference(int i) {
    return i >= HolderIndex() ? HolderObject : RefAnimWithRefs::GetReference(i);
}

void RefAnimWithRefsMod::SetReference(int i, RefTargetHandle target) {
    if (i >= HolderIndex())
        HolderObject = target;
    else
        RefAnimWithRefs::SetReference(i, target);
}

void RefAnimWithRefsMod::ResizeHeld(int count) {
    ReferenceTarget* holder = HolderObject;
    // Unlinked without deleting it, and linked again at its new index.
    if (holder) ReplaceReference(HolderIndex(), nullptr, FALSE);
    RefAnimWithRefs::ResizeHeld(count);
    if (holder) ReplaceReference(HolderIndex(), holder);
}

IDerivedObject* RefAnimWithRefsMod::GetHolder() const {
    return HolderObject && HolderObject->SuperClassID() == SCLASS_DERIVED_OBJECT
               ? static_cast<IDerivedObject*>(HolderObject)
               : nullptr;
}

void RefAnimWithRefsMod::ReplaceHolder(ReferenceTarget* holder) {
    if (holder || HolderObject) ReplaceReference(HolderIndex(), holder);
}

BOOL RefAnimWithRefsMod::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == HolderObject)
        return TestOverriddenFlag(REFANIM_MODIFIED) ? TRUE : FALSE;
    return RefAnimWithRefs::DependsOnAnim(target);
}

void RefAnimWithRefsMod::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

void RefAnimWithRefsMod::Collect(Animatable* root) {
    RefAnim::Collect(root);
    const int state = GetOperationState();
    if (IsOwnerPersistRef() && state == OpPreSaveCollect) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    ModContext* context = nullptr;
    IDerivedObject* holder = CreateDerivedObjectWithMod(root, &context);
    if (holder) {
        delete StoredModContext;
        StoredModContext = nullptr;
        ReplaceHolder(holder);
        if (state == OpPreSaveCollect) {
            // Once per save, however often the record is collected.
            UnRegisterNotification(PostSaveRelease, this, NOTIFY_FILE_POST_SAVE);
            RegisterNotification(PostSaveRelease, this, NOTIFY_FILE_POST_SAVE);
        } else if (state == OpDuplicate) {
            RefAnim* self = this;
            GetDeferredRecordList().Append(1, &self);
        }
        return;
    }
    ReplaceHolder(nullptr);
    CopyModContext(context, &StoredModContext);
}

void RefAnimWithRefsMod::ResetStoredData() {
    ReplaceHolder(nullptr);
}

void RefAnimWithRefsMod::PostSaveRelease(void* param, NotifyInfo*) {
    auto* record = static_cast<RefAnimWithRefsMod*>(param);
    UnRegisterNotification(PostSaveRelease, param, NOTIFY_FILE_POST_SAVE);
    // The release is the system's own change, not the user's.
    OperationStateScope scope(OpPostSave);
    record->ReplaceHolder(nullptr);
}

void RefAnimWithRefsMod::Override(Animatable* root) {
    const bool hadHolder = HolderObject != nullptr;
    ApplyModContext(root, GetHolder(), StoredModContext);
    if (hadHolder) ReplaceHolder(nullptr);
}

RefTargetHandle RefAnimWithRefsMod::Clone(RemapDir& remap) {
    auto* copy = new RefAnimWithRefsMod();
    BaseClone(this, copy, remap);
    if (HolderObject) copy->ReplaceHolder(remap.CloneRef(HolderObject));
    CopyModContext(StoredModContext, &copy->StoredModContext);
    return copy;
}

IOResult RefAnimWithRefsMod::Save(ISave* isave) {
    const IOResult res = RefAnimWithRefs::Save(isave);
    if (res != IO_OK || !StoredModContext) return res;
    const Matrix3 tm = StoredModContext->tm ? *StoredModContext->tm : Matrix3();
    const Box3 box = StoredModContext->box ? *StoredModContext->box : Box3();
    ULONG written = 0;
    isave->BeginChunk(kModContextChunk);
    IOResult out = isave->Write(&tm, sizeof(Matrix3), &written);
    if (out == IO_OK) out = isave->Write(&box, sizeof(Box3), &written);
    isave->EndChunk();
    return out;
}

IOResult RefAnimWithRefsMod::LoadExtraChunk(ILoad* iload) {
    if (iload->CurChunkID() != kModContextChunk) return IO_OK;
    auto* context = new ModContext(new Matrix3(), new Box3(), nullptr);
    ULONG read = 0;
    IOResult res = iload->Read(context->tm, sizeof(Matrix3), &read);
    if (res == IO_OK && read != sizeof(Matrix3)) res = IO_ERROR;
    if (res == IO_OK) {
        res = iload->Read(context->box, sizeof(Box3), &read);
        if (res == IO_OK && read != sizeof(Box3)) res = IO_ERROR;
    }
    if (res != IO_OK) {
        delete context;
        return res;
    }
    delete StoredModContext;
    StoredModContext = context;
    return IO_OK;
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
