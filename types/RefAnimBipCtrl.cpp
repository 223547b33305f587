/*
 * Keeps the pose of one Biped part's controller across a reload of its rig. SetAnim binds the
 * record to the part, decides whether position is put back, and takes the file's pose. Collect
 * sets or clears Modified on an unkeyed part by comparing its live pose with that file pose.
 * Override finds the part by its path; AfterOverride then links the rig's master record as
 * reference 1 and puts the kept pose back. Save and Load carry the rotation and position in their
 * own chunks after the base chunk, and NotifyRefChanged ties Modified to whether the part has
 * keys.
 */
#include "types/RefAnimBipCtrl.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/biped.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/refmessages.h"
#include "types/BipPose.h"
#include "types/RefAnimBip.h"

namespace {

// Tolerance for Quat::Equals in Collect, so a rotation that drifts by less than this does not
// count as a user change.
constexpr float kRotationTolerance = 0.01f;

// The master record of the rig: through the node of the root's part, its controller and the
// first record of that controller that is a Biped master record.
RefAnimBip* FindMasterRecord(Animatable* limb) {
    // Each step of the chain may be null, and any break gives null; so does a controller with no
    // record of the RefAnimBip class.
    IBipMaster* master = GetBipMaster(limb);
    INode* rootNode = master ? master->GetNode(BIP_PART_ROOT, 0) : nullptr;
    Control* control = rootNode ? rootNode->GetTMController() : nullptr;
    if (!control) return nullptr;
    Tab<RefAnim*> records;
    FindRefAnimsOf(control, records);
    for (int i = 0; i < records.Count(); ++i)
        if (records[i] && records[i]->ClassID() == RefAnimBip::kClassID)
            return static_cast<RefAnimBip*>(records[i]);
    return nullptr;
}

} // namespace

WStr RefAnimBipCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBIPCTRL));
}

RefTargetHandle RefAnimBipCtrl::GetReference(int i) {
    // Index 0 (and anything below) belongs to the base class, 1 is the master record, and higher
    // indices hold nothing.
    if (i <= 0) return RefAnim::GetReference(i);
    return i == 1 ? MasterRecord : nullptr;
}

void RefAnimBipCtrl::SetReference(int i, RefTargetHandle target) {
    if (i <= 0)
        RefAnim::SetReference(i, target);
    else if (i == 1)
        MasterRecord = target;
}

RefAnimBip* RefAnimBipCtrl::GetMasterRecord() const {
    // Null when reference 1 is empty or holds a target that is not a RefAnimBip.
    return dynamic_cast<RefAnimBip*>(MasterRecord);
}

RefTargetHandle RefAnimBipCtrl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimBipCtrl();
    // BaseClone handles the base state; the pose fields are copied here by hand.
    BaseClone(this, copy, remap);
    copy->LimbRot = LimbRot;
    copy->LimbPos = LimbPos;
    copy->FilePoseKnown = FilePoseKnown;
    copy->FileRot = FileRot;
    copy->FilePos = FilePos;
    return copy;
}

RefResult RefAnimBipCtrl::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    RegisterWithHelper();
    INode* node = GetOwnerNodeData();
    // Without an owner node the kept pose falls back to identity and the origin, and the file pose
    // is left as it was.
    if (!node) {
        LimbRot = Quat();
        LimbPos = Point3(0.0f, 0.0f, 0.0f);
        return result;
    }
    if (IBipMaster* master = GetBipMaster(a)) {
        int part = 0;
        int link = 0;
        master->GetIdLink(node, part, link);
        // Position is put back only for parts at or past BIP_PART_PROP1 on link 0; without a
        // master the previous RestoresPos stays.
        RestoresPos = part >= BIP_PART_PROP1 && link == 0 ? 1 : 0;
    }
    // The pose of the rig just loaded, before anything is put back, is the file's.
    FileRot = GetBipNodeRot(node);
    FilePos = GetBipNodePos(node);
    FilePoseKnown = true;
    // A Modified record keeps the rotation it loaded and takes the file's position only when Load
    // found no position chunk (LimbPosValid 0); an unmodified record follows the file in both.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        if (LimbPosValid != 1) {
            LimbPos = FilePos;
            LimbPosValid = 1;
        }
    } else {
        LimbRot = FileRot;
        LimbPos = FilePos;
    }
    return result;
}

void RefAnimBipCtrl::Collect(Animatable*) {
    INode* node = GetOwnerNodeData();
    if (!Anim || !node) return;
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        LimbRot = GetBipNodeRot(node);
        LimbPos = GetBipNodePos(node);
        return;
    }
    // A keyed part's animation travels with the master record, so no pose is captured for it.
    if (Anim->NumKeys() != 0) return;
    // Unchanged so far: the pose is compared with the file's (with the pose last captured when
    // the file's is not known).
    if (FilePoseKnown) {
        LimbRot = FileRot;
        LimbPos = FilePos;
    }
    Quat r = GetBipNodeRot(node);
    // q and -q are the same rotation, so r is flipped to LimbRot's side before the compare to keep
    // a sign change from marking Modified.
    r.MakeClosest(LimbRot);
    if (!LimbRot.Equals(r, kRotationTolerance)) {
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        LimbRot = r;
    }
    const Point3 p = GetBipNodePos(node);
    // Position is compared exactly, with no tolerance.
    if (p.x != LimbPos.x || p.y != LimbPos.y || p.z != LimbPos.z) {
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        LimbPos = p;
    }
}

void RefAnimBipCtrl::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = 0;
    int tabIndex = 0;
    Tab<int> numbers;
    // A failed path lookup, or a target that is not a Biped limb, leaves the record untouched.
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    if (!found || found->ClassID() != BIPLIMB_CLASS_ID) return;
    SetAnim(found);
    SetPathByNumber(numbers, FALSE);
}

void RefAnimBipCtrl::AfterOverride() {
    // The master record is looked up anew after every override; when the rig has none, a stale
    // reference 1 is dropped.
    RefAnimBip* master = FindMasterRecord(Anim);
    if (!master) {
        if (MasterRecord) DeleteReference(1);
        return;
    }
    ReplaceReference(1, master);
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    // The part gained keys, so the kept pose gives way to the animation and the Modified mark is
    // taken back.
    if (Anim->NumKeys() != 0) {
        SetOverriddenFlag(REFANIM_MODIFIED, FALSE, TRUE);
        return;
    }
    INode* node = GetOwnerNodeData();
    if (!node) return;
    RestoreBipNodeRot(node, LimbRot);
    if (RestoresPos == 1) RestoreBipNodePos(node, LimbPos);
}

RefResult RefAnimBipCtrl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID,
                                           RefMessage message, BOOL) {
    // Changes during an operation or an undo/redo, and messages other than a change, leave the
    // record alone.
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() || message != REFMSG_CHANGE)
        return REF_STOP;
    // A whole-part change tells the rig's master record that the animation was edited.
    if (partID == PART_ALL)
        if (RefAnimBip* master = GetMasterRecord()) master->SetModified();
    if (!Anim) return REF_STOP;
    const int keys = Anim->NumKeys();
    // Modified follows the key count: with 0 keys and no mark it is set; with 3 keys and the mark
    // set it is cleared.
    if (keys < 1 && !TestOverriddenFlag(REFANIM_MODIFIED))
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    else if (keys >= 1 && TestOverriddenFlag(REFANIM_MODIFIED))
        SetOverriddenFlag(REFANIM_MODIFIED, FALSE, TRUE);
    return REF_STOP;
}

// ---- Scene files ---------------------------------------------------------------------------

IOResult RefAnimBipCtrl::Save(ISave* isave) {
    // The base chunk comes first, and its failure stops the save before the pose chunks are
    // written.
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    if (base != IO_OK) return base;
    ULONG written = 0;
    // The rotation goes out as four floats in x, y, z, w order (16 bytes), the order Load rebuilds
    // it in.
    const float rot[4] = {LimbRot.x, LimbRot.y, LimbRot.z, LimbRot.w};
    isave->BeginChunk(kLimbRotChunk);
    IOResult res = isave->Write(rot, sizeof(rot), &written);
    isave->EndChunk();
    if (res != IO_OK) return res;
    const float pos[3] = {LimbPos.x, LimbPos.y, LimbPos.z};
    isave->BeginChunk(kLimbPosChunk);
    res = isave->Write(pos, sizeof(pos), &written);
    isave->EndChunk();
    return res;
}

IOResult RefAnimBipCtrl::Load(ILoad* iload) {
    // Cleared so that SetAnim can tell whether this load carried a position chunk.
    LimbPosValid = 0;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        ULONG read = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            res = RefAnim::Load(iload);
            break;
        case kLimbRotChunk: {
            float rot[4] = {};
            // A chunk whose length differs from the expected size fails the whole load.
            if (iload->CurChunkLength() != sizeof(rot) ||
                iload->Read(rot, sizeof(rot), &read) != IO_OK || read != sizeof(rot)) {
                res = IO_ERROR;
                break;
            }
            LimbRot = Quat(rot[0], rot[1], rot[2], rot[3]);
            break;
        }
        case kLimbPosChunk: {
            float pos[3] = {};
            if (iload->CurChunkLength() != sizeof(pos) ||
                iload->Read(pos, sizeof(pos), &read) != IO_OK || read != sizeof(pos)) {
                res = IO_ERROR;
                break;
            }
            LimbPos = Point3(pos[0], pos[1], pos[2]);
            LimbPosValid = 1;
            break;
        }
        default:
            break;
        }
        if (res != IO_OK) return res;
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    // The loop ends on IO_END when the chunks run out, which counts as success.
    return res == IO_END ? IO_OK : res;
}

namespace {

class RefAnimBipCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimBipCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimBipCtrl", IDS_CLASS_REFANIMBIPCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimBipCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBipCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimBipCtrlDesc() {
    static RefAnimBipCtrlClassDesc theDesc;
    return &theDesc;
}
