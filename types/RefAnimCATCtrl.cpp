/*
 * Keeps the record of one CAT bone's transform controller, centred on the setup matrix the
 * controller publishes through the CAT controller transform interface. SetAnim and Collect read
 * that matrix in, and Collect turns on the overridden switch the first time the matrix differs.
 * Override then either writes the stored matrix into a node's controller or adopts the
 * controller's matrix, rebinds the record, and hands the layer records to the rig's RefAnimCAT
 * record, whose own override runs first. Save and Load carry the matrix and the switch in one
 * fixed-size chunk after the base chunk.
 */
#include "types/RefAnimCATCtrl.h"

#include <cstring>
#include <vector>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "core/typequeries.h"
#include "core/values.h"
#include "records/RefNode.h"
#include "sdk/catbone.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/inode.h"
#include "sdk/refmessages.h"
#include "types/CATLayerRecords.h"
#include "types/RefAnimCAT.h"
#include "types/typechunks.h"

namespace {

// Null when anim is null, and also when the interface it returns is not an FPInterface.
FPInterface* CATInterfaceOf(Animatable* anim, Interface_ID id) {
    return anim ? dynamic_cast<FPInterface*>(anim->GetInterface(id)) : nullptr;
}

// The rig's parent node as the CAT control interface reports it; null when the controller lacks
// the interface, the call fails or the result is not a node.
INode* RigParentNode(Animatable* controller) {
    FPInterface* fpi = CATInterfaceOf(controller, CAT_CONTROL_INTERFACE);
    if (!fpi) return nullptr;
    FPValue result;
    if (fpi->Invoke(CATCONTROL_FN_GET_CATPARENT, result) != FPS_OK || result.type != TYPE_INODE)
        return nullptr;
    return result.n;
}

// The matrix as the chunk holds it: twelve floats row by row, then the flags word.
void PutMatrix(const Matrix3& m, BYTE* out) {
    float f[12];
    // Row r fills f[3r] to f[3r+2], so row 3, the translation, lands in f[9] to f[11].
    for (int r = 0; r < 4; ++r) {
        const Point3 p = m.GetRow(r);
        f[r * 3] = p.x;
        f[r * 3 + 1] = p.y;
        f[r * 3 + 2] = p.z;
    }
    const DWORD flags = m.GetFlags();
    // 48 bytes of floats come first, then the flags word at bytes 48 to 51; Save adds the
    // overridden switch at 52, making the 56 bytes of the chunk.
    std::memcpy(out, f, sizeof(f));
    std::memcpy(out + sizeof(f), &flags, sizeof(flags));
}

Matrix3 TakeMatrix(const BYTE* in) {
    float f[12];
    DWORD flags = 0;
    std::memcpy(f, in, sizeof(f));
    std::memcpy(&flags, in + sizeof(f), sizeof(flags));
    Matrix3 m;
    for (int r = 0; r < 4; ++r)
        m.SetRow(r, Point3(f[r * 3], f[r * 3 + 1], f[r * 3 + 2]));
    m.SetFlags(flags);
    return m;
}

} // namespace

Matrix3 GetCATControllerMatrix(Animatable* controller) {
    FPInterface* fpi = CATInterfaceOf(controller, CAT_CONTROLLER_TM_INTERFACE);
    // Every failure, from a missing interface to a null matrix pointer, yields the identity rather
    // than an error.
    if (!fpi) return IdentityMatrix3();
    FPValue result;
    if (fpi->Invoke(CATTM_FN_GET_SETUPTM, result) != FPS_OK || result.type != TYPE_MATRIX3_BV ||
        !result.m)
        return IdentityMatrix3();
    return *result.m;
}

WStr RefAnimCATCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCATCTRL));
}

void RefAnimCATCtrl::MarkModifiedOnce() {
    // Testing first means that repeated changes set the flag only once.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefTargetHandle RefAnimCATCtrl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimCATCtrl();
    BaseClone(this, copy, remap);
    // A duplicate carries the local matrix.
    copy->catMatrix = catMatrix;
    copy->matrixOverridden = matrixOverridden;
    return copy;
}

RefResult RefAnimCATCtrl::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    // The matrix is reread and the rig record reattached only when the base call leaves a
    // controller in Anim.
    if (Anim) {
        catMatrix = GetCATControllerMatrix(Anim);
        ReattachRigRecord();
    }
    return result;
}

void RefAnimCATCtrl::Collect(Animatable*) {
    if (!Anim) return;
    const Matrix3 before = catMatrix;
    catMatrix = GetCATControllerMatrix(Anim);
    // Only the first difference turns the switch on; nothing here turns it off, so a later collect
    // that finds the same matrix keeps it at 1.
    if (matrixOverridden == 0 && !MatricesEqual(before, catMatrix)) {
        matrixOverridden = 1;
        MarkModifiedOnce();
    }
    KeepForLayerRecords();
}

void RefAnimCATCtrl::KeepForLayerRecords() {
    std::vector<CATLayerLevel> levels;
    CollectCATLayerLevels(Anim, GetOwnerNodeData(), GetPath(), GetPathByNumber(), levels);
    bool holds = false;
    for (const CATLayerLevel& level : levels)
        holds = holds || HoldsCATLayerChanges(GetOwner(), level);
    if (!holds) return;
    // A load keeps this record and the rig's, which put the layer records in place first.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    if (RefAnimCAT* rig = RefAnimCAT::OfRig(RigParentNode(Anim), GetHelper()))
        rig->KeepForLayerRecords();
}

RefResult RefAnimCATCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                           RefMessage message, BOOL) {
    // Only idle, non-undo changes of the watched controller itself count; every message is stopped
    // here either way.
    if (GetOperationState() == OpIdle && !IsUndoingOrRedoing() && Anim && hTarget == Anim &&
        (message == REFMSG_CHANGE || message == REFMSG_SUBANIM_STRUCTURE_CHANGED))
        MarkModifiedOnce();
    return REF_STOP;
}

void RefAnimCATCtrl::Override(Animatable* root) {
    if (!root || root->SuperClassID() != SCLASS_NODE) return;
    Control* controller = static_cast<INode*>(root)->GetTMController();
    if (!controller || !IsCATControl(controller)) return;
    // When overridden, the stored matrix goes into the node's controller; otherwise the record
    // takes the controller's current matrix.
    if (matrixOverridden) {
        if (FPInterface* fpi = CATInterfaceOf(controller, CAT_CONTROLLER_TM_INTERFACE)) {
            FPParams params{FPValue::Copy(TYPE_MATRIX3_BV, catMatrix)};
            fpi->Invoke(CATTM_FN_SET_SETUPTM, &params);
        }
    } else {
        catMatrix = GetCATControllerMatrix(controller);
    }
    // The base SetAnim is used, so the matrix just written is not read back and ReattachRigRecord
    // does not run.
    RefAnim::SetAnim(controller);
    PlaceLayerRecords(static_cast<INode*>(root));
}

void RefAnimCATCtrl::PlaceLayerRecords(INode* node) {
    // Relies on Override having just set Anim to the node's controller.
    INode* parent = RigParentNode(Anim);
    RefAnimCAT* rig = RefAnimCAT::OfRig(parent, GetHelper());
    if (!rig) return;
    // The rig's layers are put in before the node's layer records are applied.
    rig->Override(parent);
    std::vector<CATLayerLevel> levels;
    CollectCATLayerLevels(Anim, node, GetPath(), GetPathByNumber(), levels);
    rig->MoveLayerRecords(GetOwner(), levels);
}

void RefAnimCATCtrl::ReattachRigRecord() {
    INode* parent = RigParentNode(Anim);
    // Nothing is done without a parent, or when the parent already has a node record.
    if (!parent || GetRefNodeOf(parent)) return;
    TorvanesHelper* helper = GetHelper();
    const std::wstring parentName = parent->GetName();
    Tab<RefAnimCAT*>& records = CATRecordList();
    // Only the first rig record whose owner node has this helper and the parent's name is
    // overridden.
    for (int i = 0; i < records.Count(); ++i) {
        RefAnimCAT* record = records[i];
        RefNode* owner = record ? record->GetOwnerNode() : nullptr;
        if (!owner || owner->GetHelper() != helper) continue;
        if (std::wstring(owner->GetName().data()) != parentName) continue;
        record->Override(parent);
        return;
    }
}

// ---- Scene files ---------------------------------------------------------------------------

IOResult RefAnimCATCtrl::Save(ISave* isave) {
    // A failed base chunk is returned before the matrix chunk is begun.
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    BYTE bytes[kMatrixChunkBytes];
    PutMatrix(catMatrix, bytes);
    std::memcpy(bytes + 52, &matrixOverridden, sizeof(matrixOverridden));
    ULONG written = 0;
    isave->BeginChunk(kMatrixChunk);
    const IOResult res = isave->Write(bytes, sizeof(bytes), &written);
    // The chunk is closed even when Write fails, and the Write result is what Save returns.
    isave->EndChunk();
    return res;
}

IOResult RefAnimCATCtrl::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        // Chunks with other ids are passed over with IO_OK here.
        if (id != kMatrixChunk) return IO_OK;
        BYTE bytes[kMatrixChunkBytes];
        ULONG read = 0;
        // The chunk must be exactly kMatrixChunkBytes long; a 52- or 60-byte chunk fails with
        // IO_ERROR before anything is read.
        if (iload->CurChunkLength() != sizeof(bytes) ||
            iload->Read(bytes, sizeof(bytes), &read) != IO_OK || read != sizeof(bytes))
            return IO_ERROR;
        catMatrix = TakeMatrix(bytes);
        // The switch sits after the 48 float bytes and the 4-byte flags word.
        std::memcpy(&matrixOverridden, bytes + 52, sizeof(matrixOverridden));
        return IO_OK;
    });
}

namespace {

class RefAnimCATCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimCATCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimCATCtrl", IDS_CLASS_REFANIMCATCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimCATCtrl::kClassID) {}
    // The BOOL argument is ignored; each call makes a new, empty record.
    void* Create(BOOL) override { return new RefAnimCATCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimCATCtrlDesc() {
    // Built on the first call; every call returns the same descriptor.
    static RefAnimCATCtrlClassDesc theDesc;
    return &theDesc;
}
