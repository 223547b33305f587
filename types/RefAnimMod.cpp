#include "types/RefAnimMod.h"

#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/OperationStateScope.h"
#include "sdk/chunkio.h"
#include "sdk/derivedobject.h"
#include "types/postsave.h"

namespace {

IOResult WriteRaw(ISave* isave, const void* data, ULONG size) {
    ULONG written = 0;
    return isave->Write(data, size, &written);
}

IOResult ReadRaw(ILoad* iload, void* data, ULONG size) {
    ULONG read = 0;
    const IOResult res = iload->Read(data, size, &read);
    return res == IO_OK && read == size ? IO_OK : IO_ERROR;
}

// The host's 52-byte image: four rows of three floats, then the flag word.
IOResult WriteMatrix(ISave* isave, const Matrix3& tm) {
    for (int r = 0; r < 4; ++r) {
        const Point3 row = tm.GetRow(r);
        const float xyz[3] = {row.x, row.y, row.z};
        if (IOResult res = WriteRaw(isave, xyz, sizeof(xyz)); res != IO_OK) return res;
    }
    const std::uint32_t flags = tm.GetFlags();
    return WriteRaw(isave, &flags, sizeof(flags));
}

IOResult ReadMatrix(ILoad* iload, Matrix3& tm) {
    float rows[4][3];
    std::uint32_t flags = 0;
    if (IOResult res = ReadRaw(iload, rows, sizeof(rows)); res != IO_OK) return res;
    if (IOResult res = ReadRaw(iload, &flags, sizeof(flags)); res != IO_OK) return res;
    for (int r = 0; r < 4; ++r)
        tm.SetRow(r, Point3(rows[r][0], rows[r][1], rows[r][2]));
    tm.SetFlags(flags);
    return IO_OK;
}

// The host's 24-byte image: the minimum point, then the maximum point.
IOResult WriteBox(ISave* isave, const Box3& box) {
    const float xyz[6] = {box.pmin.x, box.pmin.y, box.pmin.z, box.pmax.x, box.pmax.y, box.pmax.z};
    return WriteRaw(isave, xyz, sizeof(xyz));
}

IOResult ReadBox(ILoad* iload, Box3& box) {
    float xyz[6];
    if (IOResult res = ReadRaw(iload, xyz, sizeof(xyz)); res != IO_OK) return res;
    box.pmin = Point3(xyz[0], xyz[1], xyz[2]);
    box.pmax = Point3(xyz[3], xyz[4], xyz[5]);
    return IO_OK;
}

IDerivedObject* AsDerivedObject(ReferenceTarget* target) {
    return target && target->SuperClassID() == SCLASS_DERIVED_OBJECT
               ? static_cast<IDerivedObject*>(target)
               : nullptr;
}

} // namespace

RefAnimMod::~RefAnimMod() {
    UnregisterPostSave(&RefAnimMod::PostSaveRelease, this);
    DropFromDeferredList(this);
    delete StoredModContext;
    StoredModContext = nullptr;
}

void RefAnimMod::SetStoredModContext(ModContext* mc) {
    if (mc == StoredModContext) return;
    delete StoredModContext;
    StoredModContext = mc;
}

RefTargetHandle RefAnimMod::GetReference(int i) {
    return i == 0 ? RefAnim::GetReference(0) : HolderObject;
}

void RefAnimMod::SetReference(int i, RefTargetHandle target) {
    if (i == 0)
        RefAnim::SetReference(0, target);
    else
        HolderObject = target;
}

IOResult RefAnimMod::Save(ISave* isave) {
    if (IOResult res = SaveBase(isave); res != IO_OK) return res;
    if (!StoredModContext) return IO_OK;
    const Matrix3 tm = StoredModContext->tm ? *StoredModContext->tm : Matrix3();
    const Box3 box = StoredModContext->box ? *StoredModContext->box : Box3();
    isave->BeginChunk(REFANIMMOD_CONTEXT_CHUNK);
    IOResult res = WriteMatrix(isave, tm);
    if (res == IO_OK) res = WriteBox(isave, box);
    isave->EndChunk();
    return res;
}

IOResult RefAnimMod::LoadExtraChunk(ILoad* iload) {
    if (iload->CurChunkID() != REFANIMMOD_CONTEXT_CHUNK) return IO_OK;
    auto* context = new ModContext(new Matrix3(), new Box3(), nullptr);
    IOResult res = ReadMatrix(iload, *context->tm);
    if (res == IO_OK) res = ReadBox(iload, *context->box);
    if (res != IO_OK) {
        // A damaged chunk leaves the record's context as it was.
        delete context;
        return res;
    }
    delete StoredModContext;
    StoredModContext = context;
    return IO_OK;
}

BOOL RefAnimMod::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == Anim)
        return TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_LOCDEP) ? TRUE : FALSE;
    if (target && target == HolderObject)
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
    if (!source || !target || source == target) return;
    target->ReplaceReference(1, remap.CloneRef(source->HolderObject));
    CopyModContext(source->StoredModContext, &target->StoredModContext);
}

void RefAnimMod::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

void RefAnimMod::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // A reference kept in the scene file saves its content as it is.
    if (IsOwnerPersistRef() && GetOperationState() == OpPreSaveCollect) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    CaptureModContext(root);
}

void RefAnimMod::CaptureModContext(Animatable* root) {
    ModContext* context = nullptr;
    IDerivedObject* holder = CreateDerivedObjectWithMod(root, &context);
    if (!holder) {
        DeleteReference(1);
        CopyModContext(context, &StoredModContext);
        return;
    }
    delete StoredModContext;
    StoredModContext = nullptr;
    ReplaceReference(1, holder);
    const int state = GetOperationState();
    if (state == OpPreSaveCollect)
        RegisterPostSaveOnce(&RefAnimMod::PostSaveRelease, this);
    else if (state == OpDuplicate)
        AppendToDeferredList(this);
}

void RefAnimMod::ResetStoredData() {
    ReplaceReference(1, nullptr);
}

void RefAnimMod::Override(Animatable* root) {
    const bool hadHolder = HolderObject != nullptr;
    ApplyModContext(root, AsDerivedObject(HolderObject), StoredModContext);
    if (hadHolder) DeleteReference(1);
}

BOOL RefAnimMod::IsBaseKind(DWORD) {
    return GetTypeCode() == static_cast<int>(kClassID.PartA()) ? TRUE : FALSE;
}

void RefAnimMod::PostSaveRelease(void* param, NotifyInfo*) {
    auto* record = static_cast<RefAnimMod*>(param);
    UnregisterPostSave(&RefAnimMod::PostSaveRelease, record);
    // The release is the system's own change, not the user's.
    OperationStateScope scope(OpPostSave);
    record->ReplaceReference(1, nullptr);
}

WStr RefAnimMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMOD));
}

void SetOverriddenFlagWithoutLocDep(RefAnim& record, BYTE mask, BOOL on, BOOL undoable) {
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
    static RefAnimModClassDesc theDesc;
    return &theDesc;
}
