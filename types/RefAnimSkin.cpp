/*
 * Detects local edits of a Skin modifier's bones and vertex weights by comparing the skin with a
 * snapshot. NotifyRefChanged takes the snapshot when the modifier is opened for editing, and
 * compares at once for undoable changes made while it is open. Collect compares for a record
 * opened since the last collect. A difference sets REFANIM_MODIFIED, after which Collect defers to
 * RefAnimMod. CaptureOnEdit, Editing and EditedSinceCollect are shared between these paths and
 * decide when a snapshot is retaken.
 */
#include "types/RefAnimSkin.h"

#include <cmath>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefNode.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iskin.h"

// Null when no modifier is tracked or it offers no skin interface; every caller checks before use.
ISkin* RefAnimSkin::SkinOf() {
    return Anim ? static_cast<ISkin*>(Anim->GetInterface(I_SKIN)) : nullptr;
}

RefResult RefAnimSkin::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                        RefMessage message, BOOL) {
    // Reloads, system operations and undo playback never start a snapshot or set the mark; only
    // the tracked modifier's own messages pass.
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() || !Anim || hTarget != Anim)
        return REF_STOP;
    // Messages while another object is open in the panel are ignored.
    if (GetCOREInterface()->GetCurEditObject() != Anim) return REF_STOP;
    // Clearing Editing lets the next Collect that finds no difference also clear
    // EditedSinceCollect.
    if (message == REFMSG_END_EDIT) {
        Editing = 0;
        return REF_STOP;
    }
    // Once Modified there is nothing left to compare.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (message == REFMSG_CHANGE) {
        // An edit the user can undo is compared now: its undo takes the Modified mark back.
        if (Editing && !CaptureOnEdit && theHold.Holding()) {
            INode* owner = GetOwnerNodeData();
            ISkin* skin = SkinOf();
            ISkinContextData* data = owner && skin ? skin->GetContextInterface(owner) : nullptr;
            // CaptureOnEdit being 0 guarantees a snapshot exists; without an owner node or context
            // the change waits for Collect, since EditedSinceCollect is already set.
            if (data && DiffersFromSnapshot(skin, data))
                SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        }
        return REF_STOP;
    }
    if (message != REFMSG_BEGIN_EDIT) return REF_STOP;
    // A modifier the node record keeps a state for (one added locally) is not compared.
    RefNode* node = GetOwnerNode();
    if (!node || node->GetRefModState(Anim) != 0) return REF_STOP;
    // The snapshot is the skin as the file gave it: taken at the first opening, and again at
    // an opening after a collect that found no difference (a reload or an undo may have
    // changed the skin since, and neither is the user's edit).
    if (CaptureOnEdit == 1 || !EditedSinceCollect) {
        CaptureWeights();
        CaptureOnEdit = 0;
    }
    // Open, change a weight, close: Editing goes 1 then 0, EditedSinceCollect stays 1, and the
    // next Collect finds the difference.
    Editing = 1;
    EditedSinceCollect = 1;
    return REF_STOP;
}

// Bones are refreshed before the context check, so a skin with no context for the node leaves the
// old Weights. Negative counts give empty vectors. Each vertex keeps its assignments in index
// order, and the comparison goes by position.
void RefAnimSkin::CaptureWeights() {
    INode* node = GetOwnerNodeData();
    ISkin* skin = SkinOf();
    if (!node || !skin) return;
    const int bones = skin->GetNumBones();
    Bones.assign(static_cast<std::size_t>(bones > 0 ? bones : 0), nullptr);
    for (int i = 0; i < bones; ++i)
        Bones[static_cast<std::size_t>(i)] = skin->GetBone(i);
    ISkinContextData* data = skin->GetContextInterface(node);
    if (!data) return;
    const int points = data->GetNumPoints();
    Weights.assign(static_cast<std::size_t>(points > 0 ? points : 0), {});
    for (int v = 0; v < points; ++v) {
        std::vector<VertexWeight>& entry = Weights[static_cast<std::size_t>(v)];
        const int n = data->GetNumAssignedBones(v);
        for (int j = 0; j < n; ++j)
            entry.push_back({data->GetAssignedBone(v, j), data->GetBoneWeight(v, j)});
    }
}

// Cheap counts come first and the first mismatch returns: a snapshot of 3 bones against a skin of
// 4 is a difference before any vertex is read. The same weights in another order also count as a
// difference.
bool RefAnimSkin::DiffersFromSnapshot(ISkin* skin, ISkinContextData* data) {
    const int bones = skin->GetNumBones();
    if (bones != static_cast<int>(Bones.size())) return true;
    for (int i = 0; i < bones; ++i)
        if (skin->GetBone(i) != Bones[static_cast<std::size_t>(i)]) return true;
    const int points = data->GetNumPoints();
    if (points != static_cast<int>(Weights.size())) return true;
    for (int v = 0; v < points; ++v) {
        const std::vector<VertexWeight>& stored = Weights[static_cast<std::size_t>(v)];
        const int n = data->GetNumAssignedBones(v);
        if (n != static_cast<int>(stored.size())) return true;
        for (int j = 0; j < n; ++j) {
            const VertexWeight& w = stored[static_cast<std::size_t>(j)];
            if (data->GetAssignedBone(v, j) != w.bone) return true;
            // Exact comparison; a NaN differs from everything, itself included.
            if (!(data->GetBoneWeight(v, j) == w.weight)) return true;
        }
    }
    return false;
}

void RefAnimSkin::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // A Modified record only captures as RefAnimMod does.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        RefAnimMod::Collect(root);
        return;
    }
    if (!EditedSinceCollect) return;
    INode* node = GetOwnerNodeData();
    ISkin* skin = SkinOf();
    ISkinContextData* data = node && skin ? skin->GetContextInterface(node) : nullptr;
    // With no context nothing is compared and EditedSinceCollect stays set, so a later collect
    // tries again.
    if (!data) return;
    if (DiffersFromSnapshot(skin, data)) {
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        RefAnimMod::Collect(root);
        return;
    }
    // While the panel is still open the flag stays set, so later collects keep comparing against
    // the same snapshot.
    if (!Editing) EditedSinceCollect = 0;
}

// The copy starts with CaptureOnEdit 1 and no snapshot, so its first opening captures.
RefTargetHandle RefAnimSkin::Clone(RemapDir& remap) {
    auto* copy = new RefAnimSkin();
    BaseClone(this, copy, remap);
    return copy;
}

WStr RefAnimSkin::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMSKIN));
}

namespace {

class RefAnimSkinClassDesc : public TorvanesClassDesc {
public:
    RefAnimSkinClassDesc()
        : TorvanesClassDesc(L"RefAnimSkin", IDS_CLASS_REFANIMSKIN, REFANIM_SUPERCLASS_ID,
                            RefAnimSkin::kClassID) {}
    void* Create(BOOL) override { return new RefAnimSkin(); }
};

} // namespace

ClassDesc2* GetRefAnimSkinDesc() {
    // One descriptor, built on the first call and shared by every later one.
    static RefAnimSkinClassDesc theDesc;
    return &theDesc;
}
