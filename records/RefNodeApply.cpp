// The node record's override: after a reload merged its node afresh, every node-level
// property that the record marks as overridden is written back onto the new node, one applier
// per property, in a fixed order. Each applier is announced by its last-operation step, which
// an error report prints.

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/codes.h"
#include "core/dependents.h"
#include "core/fpnodelists.h"
#include "core/opstate.h"
#include "core/selsets.h"
#include "records/RefNode.h"
#include "records/RefNodeLinks.h"
#include "records/nodepropwords.h"
#include "resources/resource.h"
#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/notify.h"
#include "sdk/object.h"

namespace {

// The reset mask's transform parameter: what AnimMatchesMask maps the transform tracks to.
constexpr DWORD kTransformTracks = 0x2000;

struct ApplierRow {
    DWORD bit;
    void (RefNode::*apply)();
    int step;
};

// Writes the value rows of field from values, in table order.
template <class T> void WriteNodeValues(INode* node, NodeField field, const T* values) {
    for (const NodeProperty& p : NodeProperties())
        if (p.field == field) p.set(node, static_cast<double>(values[p.bit]));
}

// The bytes beside the flag words hold small signed values (map channels -2 and -1).
void WriteNodeBytes(INode* node, NodeField field, BYTE first, BYTE second) {
    const signed char values[] = {static_cast<signed char>(first),
                                  static_cast<signed char>(second)};
    WriteNodeValues(node, field, values);
}

bool IsAncestorOf(INode* ancestor, INode* node) {
    for (INode* above = node ? node->GetParentNode() : nullptr; above;
         above = above->GetParentNode())
        if (above == ancestor) return true;
    return false;
}

INodeLayerProperties* LayerSwitches(INode* node) {
    return dynamic_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE));
}

} // namespace

// Gives back a refusal of the recorded parent that the user's link ended, with the held-back
// transform records it dropped.
class RefusedParentRestore : public RestoreObj {
public:
    explicit RefusedParentRestore(RefNode* record)
        : record_(record), serial_(record->HostSerial()) {}
    void Dropped(int slot, RefAnim* r) { dropped_.push_back({slot, r, r->GetOverriddenState()}); }
    void Restore(int) override {
        if (!host::IsLive(record_, serial_)) return;
        record_->ParentRefused = true;
        for (const Slot& d : dropped_)
            if (Holds(d)) d.anim->SetOverriddenState(d.state);
    }
    void Redo() override {
        if (!host::IsLive(record_, serial_)) return;
        record_->ParentRefused = false;
        for (const Slot& d : dropped_)
            if (Holds(d)) d.anim->SetOverriddenState(0);
    }
    int Size() override { return static_cast<int>(32 + 24 * dropped_.size()); }
    WStr Description() override { return WStr(L"Refused parent"); }

private:
    struct Slot {
        int slot;
        RefAnim* anim;
        BYTE state;
    };
    bool Holds(const Slot& d) const {
        return d.slot < record_->RefAnims.Count() && record_->RefAnims[d.slot] == d.anim;
    }
    RefNode* record_;
    std::uint64_t serial_;
    std::vector<Slot> dropped_;
};

void RefNode::Override() {
    // The steps of the appliers; the modifier stack and the tracked animatables follow the
    // last of them under its step, the children come last.
    const ApplierRow rows[] = {
        {OvrName, &RefNode::ApplyOverrideName, IDS_STEP_OVERRIDE_NAME},
        {OvrMaterial, &RefNode::ApplyOverrideMaterial, IDS_STEP_OVERRIDE_MATERIAL},
        {OvrParent, &RefNode::ApplyOverrideParent, IDS_STEP_OVERRIDE_PARENT},
        {OvrGrouping, &RefNode::ApplyOverrideGrouping, IDS_STEP_OVERRIDE_GROUPING},
        {OvrLayer, &RefNode::ApplyOverrideLayer, IDS_STEP_OVERRIDE_LAYER},
        {OvrObjOffset, &RefNode::ApplyOverrideObjectOffset, IDS_STEP_OVERRIDE_OBJECT_OFFSET_TM},
        {OvrSkinPose, &RefNode::ApplyOverrideSkinPose, IDS_STEP_OVERRIDE_SKIN_POSE},
        {OvrWireColor, &RefNode::ApplyOverrideWireColor, IDS_STEP_OVERRIDE_WIRE_COLOR},
        {OvrHidden, &RefNode::ApplyOverrideHidden, IDS_STEP_OVERRIDE_HIDDEN},
        {OvrFrozen, &RefNode::ApplyOverrideFrozen, IDS_STEP_OVERRIDE_FROZEN},
        {OvrDisplayProps, &RefNode::ApplyOverrideDisplayProps, IDS_STEP_OVERRIDE_PROPS_DISPLAY},
        {OvrRenderProps, &RefNode::ApplyOverrideRenderProps, IDS_STEP_OVERRIDE_PROPS_RENDER},
        {OvrUserProps, &RefNode::ApplyOverrideUserProps, IDS_STEP_OVERRIDE_PROPS_USER},
        {OvrBoneProps, &RefNode::ApplyOverrideBoneProps, IDS_STEP_OVERRIDE_PROPS_BONE},
        {OvrTMLocks, &RefNode::ApplyOverrideTMLocks, IDS_STEP_OVERRIDE_TM_LOCKS_FLAGS},
        {OvrExclList, &RefNode::ApplyOverrideExclList, IDS_STEP_OVERRIDE_EXCL_LIST},
        {OvrExclListMisc, &RefNode::ApplyOverrideExclListMisc, IDS_STEP_OVERRIDE_EXCL_LIST_MISC},
        {OvrSelectionSets, &RefNode::ApplyOverrideSelectionSets, IDS_STEP_OVERRIDE_SELECTION_SETS},
        {OvrObjLocDep, &RefNode::ApplyOverrideObjLocDep, IDS_STEP_OVERRIDE_OBJ_LOC_DEP},
    };
    int step = -1;
    // Without its node the record has nothing to write onto.
    if (!GetNode()) return;
    Busy = 1;
    TransformsApplied = false;
    try {
        for (const ApplierRow& row : rows) {
            // Set before the test: after a row whose bit is clear the step still names it.
            step = row.step;
            if (OverriddenFlags & row.bit) (this->*row.apply)();
        }
        OverrideModifiers();
        // A refused parent holds back the transform overrides (HoldsBackOverride).
        RefBase::Override();
        if (KeepsPlaceAfterParentReset) KeepPlaceAfterParentReset(true);
        if (HeldAtWorldPlace & kPlaceAtLastSeen) KeepPlaceLastSeen();
        // A node held at its place in the world is there once its transform is: it is linked
        // only now.
        if ((HeldAtWorldPlace & kHeldNode) && (OverriddenFlags & OvrParent)) {
            TransformsApplied = true;
            ApplyOverrideParent();
            TransformsApplied = false;
        }
        if (ParentRefused) StandWhereLastSeenWhenSettled();
        step = IDS_STEP_OVERRIDE_CHILDREN;
        if (OverriddenFlags & OvrChildren) ApplyOverrideChildren();
        Busy = 0;
    } catch (const MAXException& e) {
        ReportError(nullptr, L"Error Overriding RefNode", step, &e);
    } catch (...) {
        ReportError(nullptr, L"Unknown Error Overriding RefNode", step, nullptr);
    }
}

bool RefNode::HoldsBackOverride(RefAnim* r) {
    // Only overridden tracks: the others follow the merged node as always.
    return ParentRefused && r && r->GetOverriddenState() != 0 &&
           AnimMatchesMask(r, kTransformTracks);
}

// ---- Name, material, hierarchy, layer ----------------------------------------------------------

void RefNode::ApplyOverrideName() {
    // The reference's name prefix is not added here: that is SetName's job.
    if (INode* node = GetNode()) node->SetName(LocalName.data());
}

void RefNode::ApplyOverrideMaterial() {
    INode* node = GetNode();
    if (!node) return;
    node->SetMtl(OverriddenMaterial);
    if (OverriddenMaterial) OverriddenMaterial->Validity(GetCOREInterface()->GetTime());
}

void RefNode::ApplyOverrideParent() {
    INode* node = GetNode();
    if (!node) return;
    if (!Parent) {
        node->Detach(0, 0);
        HeldAtWorldPlace &= ~kHeldNode;
        return;
    }
    const bool held = (HeldAtWorldPlace & kHeldNode) != 0;
    if (held && Busy && !TransformsApplied) {
        // Its transform is a world transform: it waits at the root, linked once it is applied.
        if (!node->GetParentNode()->IsRootNode()) node->Detach(0, 0);
        return;
    }
    INode* parent = nullptr;
    RefNode* parentRecord = nullptr;
    if (Parent->SuperClassID() == SCLASS_NODE) {
        parent = static_cast<INode*>(Parent);
    } else if ((parentRecord = dynamic_cast<RefNode*>(Parent)) != nullptr) {
        parent = parentRecord->GetNode();
    }
    if (!parent) {
        // A parent of this reference that the load has not bound yet: when it will be below
        // this node the link is refused here, before the transform overrides.
        if (Busy && parentRecord && parentRecord->GetHelper() == Helper &&
            GetOperationState() == OpLoad && WouldCloseCircle(parentRecord, nullptr))
            RefuseParent(NodeAboutToTake(parentRecord, node));
        // Else it may come later in the operation; when it does not, the node waits for it at
        // its place in the world.
        else if (parentRecord && !held)
            WaitForSettledPlace();
        return;
    }
    // Refused once since the node was bound: it stays as it is.
    if (ParentRefused) return;
    if (WouldCloseCircle(parentRecord, parent)) {
        RefuseParent(parent);
        return;
    }
    // The parent still hangs below the node as the file has it, until its own recorded parent
    // is applied.
    for (INode* above = parent; above; above = above->GetParentNode())
        if (above == node) {
            WaitForSettledPlace();
            return;
        }
    // Held at its world place while the parent was away: it waits on while the parent's place
    // is not yet its own.
    if (held && parentRecord && parentRecord->HasProvisionalPlace()) {
        WaitForSettledPlace();
        return;
    }
    if (node->GetParentNode() != parent) {
        AnimateOff still;
        parent->AttachChild(node, held ? 1 : 0);
    }
    HeldAtWorldPlace &= ~kHeldNode;
    WaitsRelative = false;
    // Outside its own override: what waited below the node for its place follows now.
    if (!Busy && (OverriddenFlags & OvrChildren)) ApplyOverrideChildren();
}

void RefNode::RefuseParent(INode* parent) {
    INode* node = GetNode();
    const WStr parentName =
        parent
            ? WStr(parent->GetName())
            : (dynamic_cast<RefNode*>(Parent) ? dynamic_cast<RefNode*>(Parent)->NodeName : WStr());
    // A node that waited at the root for its parent to come back is already at its place in
    // the world: the user linked the parent's new ancestors below it meanwhile, and that link
    // stands. The waiting link is given up, so that no later load brings the circle back.
    if (HeldAtWorldPlace & kHeldNode) {
        the_listener->edit_stream->printf(
            L"Torvanes: %s keeps its place: its recorded parent %s is now linked below it\n",
            node->GetName(), parentName.data());
        the_listener->edit_stream->flush();
        HeldAtWorldPlace &= ~kHeldNode;
        RecordParent(nullptr);
        return;
    }
    // The file's link stands for this load; the record keeps the user's for a later one.
    the_listener->edit_stream->printf(
        L"Torvanes: %s %s, not linked below %s at this load: %s is now linked below it\n",
        node->GetName(), HasWorldAtCollect ? L"stays where it was" : L"stands as its file has it",
        parentName.data(), parentName.data());
    the_listener->edit_stream->flush();
    ParentRefused = true;
    // Within an Override the transform overrides are held back (the record keeps them for a
    // file that turns back), and the node is put where the user last saw it once the others
    // are applied. Afterwards the place is given back at once.
    if (!Busy) {
        KeepMergedPlace();
        StandWhereLastSeenWhenSettled();
    }
}

namespace {

// The item a record's path leads to from the node's root animatable now.
bool FindAnimAtPath(RefAnim* record, Animatable* root, Animatable*& found) {
    Animatable* above = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    return record->GetAnimByPath(root, &found, &above, &index, &tabIndex, &numbers) != 0;
}

} // namespace

void RefNode::StandWhereLastSeen() {
    INode* node = GetNode();
    // A shot saved before world places were noted has none: the node stands as the file has it.
    if (!node || !HasWorldAtCollect) return;
    // The user's animation of the node plays on its own tracks (a copy: the record keeps its
    // transform records local to the refused parent), so that moved into the world below it
    // stands where the user saw it at every frame, not only at this one.
    if (Animatable* root = GetRootAnim()) {
        for (int i = 0; i < RefAnims.Count(); ++i) {
            RefAnim* r = RefAnims[i];
            if (!r || !HoldsBackOverride(r)) continue;
            Animatable* found = nullptr;
            if (!FindAnimAtPath(r, root, found)) continue;
            auto* target = found ? static_cast<Control*>(found->GetInterface(I_CONTROL)) : nullptr;
            Animatable* own = r->GetAnim();
            auto* source = own ? static_cast<Control*>(own->GetInterface(I_CONTROL)) : nullptr;
            if (target && source && target != source && found->ClassID() == own->ClassID())
                target->Copy(source);
        }
    }
    AnimateOff still;
    Matrix3 world = WorldAtCollect;
    node->SetNodeTM(HasWorldAtCollectTime ? WorldAtCollectTime : GetCOREInterface()->GetTime(),
                    world);
}

void RefNode::StandWhereLastSeenWhenSettled() {
    // A node above that waits for its parent moves once linked, and this node with it: a world
    // place set before that would not be the one the user saw.
    if (HasProvisionalPlace()) {
        StandsWhenSettled = true;
        NoteRefusedPlace();
        WaitForSettledPlace();
        return;
    }
    StandsWhenSettled = false;
    StandWhereLastSeen();
    NoteRefusedPlace();
}

void RefNode::NoteRefusedPlace() {
    INode* node = GetNode();
    if (!node) return;
    RefusedPlaceTime = GetCOREInterface()->GetTime();
    RefusedLocalTM =
        node->GetNodeTM(RefusedPlaceTime) * Inverse(node->GetParentTM(RefusedPlaceTime));
}

void RefNode::SettleRefusedNodeMovedByUser() {
    INode* node = GetNode();
    if (!ParentRefused || !node) return;
    // Compared at the time the place was noted: an animated node is elsewhere at other frames
    // without any move of the user's.
    const TimeValue t = RefusedPlaceTime;
    const Matrix3 local = node->GetNodeTM(t) * Inverse(node->GetParentTM(t));
    bool moved = false;
    for (int i = 0; i < 4 && !moved; ++i)
        moved = Length(local.GetRow(i) - RefusedLocalTM.GetRow(i)) > 1e-3f;
    if (!moved) return;
    EndParentRefusal();
    RecordParentAsLinked();
}

void RefNode::EndParentRefusal() {
    if (!ParentRefused) return;
    auto* restore = theHold.Holding() ? new RefusedParentRestore(this) : nullptr;
    Animatable* root = GetRootAnim();
    for (int i = 0; root && i < RefAnims.Count(); ++i) {
        RefAnim* r = RefAnims[i];
        if (!r || !HoldsBackOverride(r)) continue;
        Animatable* found = nullptr;
        FindAnimAtPath(r, root, found);
        if (found == r->GetAnim()) continue;
        if (restore) restore->Dropped(i, r);
        r->SetOverriddenState(0);
    }
    ParentRefused = false;
    if (restore) theHold.Put(restore);
}

void RefNode::KeepPlaceAfterParentReset(bool mayWait) {
    INode* node = GetNode();
    if (!node) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    Matrix3 place = PlaceBeforeParentReset;
    if (PlaceBelowParentBeforeReset) {
        INode* parent = nullptr;
        RefNode* parentRecord = nullptr;
        if (ParentBeforeReset && host::IsLive(ParentBeforeReset, ParentBeforeResetSerial)) {
            if (ParentBeforeReset->SuperClassID() == SCLASS_NODE)
                parent = static_cast<INode*>(ParentBeforeReset);
            else if ((parentRecord = dynamic_cast<RefNode*>(ParentBeforeReset)) != nullptr)
                parent = parentRecord->GetNode();
        }
        if (ParentBeforeReset && !parent) {
            // A parent of this reference that the load binds after this record.
            if (mayWait && parentRecord && parentRecord->GetHelper() == Helper &&
                GetOperationState() == OpLoad) {
                WaitForSettledPlace();
                return;
            }
            // That parent is not in the scene: the node stays as the overrides put it.
            ForgetPlaceBeforeParentReset();
            return;
        }
        // The transform the overrides gave the node is local to that parent (to the root for
        // one that waited at its world place).
        place = node->GetNodeTM(t) * Inverse(node->GetParentTM(t));
        if (parent) place = place * parent->GetNodeTM(t);
    }
    ForgetPlaceBeforeParentReset();
    AnimateOff still;
    node->SetNodeTM(t, place);
}

void RefNode::ForgetPlaceBeforeParentReset() {
    KeepsPlaceAfterParentReset = false;
    PlaceBelowParentBeforeReset = false;
    ParentBeforeReset = nullptr;
}

void RefNode::KeepPlaceLastSeen() {
    HeldAtWorldPlace &= ~kPlaceAtLastSeen;
    INode* node = GetNode();
    INode* parent = node ? node->GetParentNode() : nullptr;
    // Linked by the user meanwhile (a later record of its parent): the link holds the place.
    if (!node || !HasWorldAtCollect || (parent && !parent->IsRootNode())) return;
    AnimateOff still;
    Matrix3 world = WorldAtCollect;
    node->SetNodeTM(HasWorldAtCollectTime ? WorldAtCollectTime : GetCOREInterface()->GetTime(),
                    world);
}

void RefNode::KeepMergedPlace() {
    INode* node = GetNode();
    if (!node || !HasMergedWorldTM) return;
    AnimateOff still;
    node->SetNodeTM(GetCOREInterface()->GetTime(), MergedWorldTM);
}

void RefNode::ApplyOverrideGrouping() {
    if (INode* node = GetNode()) WriteNodeFlags(node, NodeField::GroupFlags, GroupFlags);
}

void RefNode::ApplyOverrideLayer() {
    INode* node = GetNode();
    auto* layer = dynamic_cast<ILayer*>(Layer);
    if (!node || !layer) return;
    if (IsInSceneLayerDependents(layer)) {
        layer->AddToLayer(node);
        return;
    }
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    if (!manager) return;
    // A layer that left the scene: the scene layer of the same name takes the node, else the
    // stored layer comes back into the scene.
    for (int i = 0; i < manager->GetLayerCount(); ++i) {
        ILayer* scene = manager->GetLayer(i);
        if (scene && scene->GetName() == layer->GetName()) {
            scene->AddToLayer(node);
            StoreLayerRef();
            return;
        }
    }
    manager->AddLayer(layer);
    layer->AddToLayer(node);
}

// ---- Transforms ----------------------------------------------------------------------------

void RefNode::ApplyOverrideObjectOffset() {
    INode* node = GetNode();
    if (!node) return;
    node->SetObjOffsetPos(ObjOffsetPos);
    node->SetObjOffsetRot(ObjOffsetRot);
    node->SetObjOffsetScale(ObjOffsetScale);
}

void RefNode::ApplyOverrideSkinPose() {
    INode* node = GetNode();
    auto* pose = node ? dynamic_cast<ISkinPose*>(node->GetInterface(SKINPOSE_INTERFACE)) : nullptr;
    if (!pose) return;
    RotationValue rotation;
    std::memcpy(static_cast<void*>(&rotation), &SkinPoseRot, sizeof(rotation));
    pose->SetSkinPos(SkinPosePos);
    pose->SetSkinRot(rotation);
    pose->SetSkinScaleFactors(SkinPoseScale.s);
    pose->SetSkinScaleOrient(SkinPoseScale.q);
}

// ---- Node properties -----------------------------------------------------------------------

void RefNode::ApplyOverrideWireColor() {
    if (INode* node = GetNode()) node->SetWireColor(WireColor);
}

void RefNode::ApplyOverrideHidden() {
    if (INode* node = GetNode())
        WriteNodeFlags(node, NodeField::DisplayFlags, DisplayFlags, kDisplayHiddenBit);
}

void RefNode::ApplyOverrideFrozen() {
    if (INode* node = GetNode())
        WriteNodeFlags(node, NodeField::DisplayFlags, DisplayFlags, kDisplayFrozenBit);
}

void RefNode::ApplyOverrideDisplayProps() {
    INode* node = GetNode();
    if (!node) return;
    // The node's own display settings are written with display-by-layer off, so that the
    // layer's settings do not stand in for them meanwhile.
    INodeLayerProperties* layer = LayerSwitches(node);
    const bool byLayer = layer && layer->GetDisplayByLayer();
    if (byLayer) layer->SetDisplayByLayer(FALSE);
    constexpr DWORD own = kDisplayHiddenBit | kDisplayFrozenBit | kDisplayByLayerBit;
    WriteNodeFlags(node, NodeField::DisplayFlags, DisplayFlags, 0xFFFF & ~own);
    if (layer) {
        if (byLayer) layer->SetDisplayByLayer(TRUE);
        WriteNodeFlags(node, NodeField::DisplayFlags, DisplayFlags, kDisplayByLayerBit);
    }
    WriteNodeBytes(node, NodeField::DisplayBytes, DisplayByte1, DisplayByte2);
}

void RefNode::ApplyOverrideRenderProps() {
    INode* node = GetNode();
    if (!node) return;
    // Without an illumination interface its rows are skipped.
    WriteNodeFlags(node, NodeField::RenderFlags, RenderFlags, ~kRenderLayerBits);
    const double values[] = {
        static_cast<double>(static_cast<std::uint32_t>(RenderValues[0])),
        static_cast<double>(RenderValues[1]),
        static_cast<double>(static_cast<std::uint32_t>(RenderValues[2]) & 0xFFFF)};
    WriteNodeValues(node, NodeField::RenderValues, values);
    WriteNodeValues(node, NodeField::RenderFloats, RenderFloats);
    if (LayerSwitches(node))
        WriteNodeFlags(node, NodeField::RenderFlags, RenderFlags, kRenderLayerBits);
}

void RefNode::ApplyOverrideUserProps() {
    if (INode* node = GetNode()) node->SetUserPropBuffer(UserProps);
}

void RefNode::ApplyOverrideBoneProps() {
    INode* node = GetNode();
    if (!node) return;
    WriteNodeFlags(node, NodeField::BoneFlags, BoneFlags);
    WriteNodeBytes(node, NodeField::BoneBytes, BoneByte1, BoneByte2);
}

void RefNode::ApplyOverrideTMLocks() {
    if (INode* node = GetNode()) WriteNodeFlags(node, NodeField::TMLockFlags, TMLockFlags);
}

// ---- Lists that name the node --------------------------------------------------------------

void RefNode::ApplyOverrideExclList() {
    // A referenced light gets its new object when its own record is updated, which moves this
    // record's reference over (the old object is that record's object with local dependents).
    // During a load that may come after this record: the lists are written when the operation
    // ends, once every record of the load is updated.
    if (GetOperationState() == OpLoad) {
        ScheduleExclusions();
        return;
    }
    AddToExcludingLights();
}

void RefNode::AddToExcludingLights() {
    INode* node = GetNode();
    if (!node) return;
    for (int i = 0; i < ExclLights.Count(); ++i) {
        LightObject* light = ExclLights[i];
        // Scenes of earlier versions gave records the lights of their own reference too.
        if (!light || IsLightOfReference(light, Helper)) continue;
        if (ExclList* list = light->GetExclList()) list->AddNode(node);
    }
}

void RefNode::ScheduleExclusions() {
    if (ExclusionsPending) return;
    ExclusionsPending = 1;
    RegisterNotification(&RefNode::OnExclusionsDue, static_cast<void*>(this),
                         OperationEndNotification);
}

void RefNode::CancelExclusions() {
    if (!ExclusionsPending) return;
    UnRegisterNotification(&RefNode::OnExclusionsDue, static_cast<void*>(this),
                           OperationEndNotification);
    ExclusionsPending = 0;
}

void RefNode::OnExclusionsDue(void* param, NotifyInfo*) {
    auto* record = static_cast<RefNode*>(param);
    record->CancelExclusions();
    record->AddToExcludingLights();
}

void RefNode::ApplyOverrideExclListMisc() {
    INode* node = GetNode();
    if (!node) return;
    const int old = ExclEffectIndices.Count();
    ExclEffectIndices.SetCount(ExclEffects.Count());
    for (int i = old; i < ExclEffectIndices.Count(); ++i)
        ExclEffectIndices[i] = 0;
    for (int i = 0; i < ExclEffects.Count(); ++i)
        if (ExclEffects[i]) AddNodeToFPNodeList(ExclEffects[i], ExclEffectIndices[i], node);
}

void RefNode::ApplyOverrideSelectionSets() {
    INode* node = GetNode();
    if (!node || IsOutOfScene()) return;
    // The sets themselves are rewritten from these records when the operation ends.
    for (int i = 0; i < SelectionSets.Count(); ++i)
        AddNodeToSelectionSetRecord(node, SelectionSets[i]);
    SelectionSets.ZeroCount();
    SetOverrideFlags(OvrSelectionSets, FALSE, TRUE);
}

// ---- Local dependents and children ---------------------------------------------------------

void RefNode::ApplyOverrideObjLocDep() {
    INode* node = GetNode();
    if (!LocDepObject || !node || (OverriddenFlags & OvrOSStackWhole)) return;
    // LocDepObject is the top of the node's old pipeline, on which local items hang: move
    // them level by level onto the new pipeline.
    ReferenceTarget* now = node->GetObjectRef();
    ReferenceTarget* old = LocDepObject;
    ReferenceMaker* skip = this;
    while (now && old && now != old) {
        DependentIterator it(old);
        while (ReferenceMaker* d = it.Next()) {
            if (d == skip || d->SuperClassID() == REFANIM_SUPERCLASS_ID) continue;
            for (int i = 0; i < d->NumRefs(); ++i)
                if (d->GetReference(i) == old && d->MayTransferReference(i))
                    d->ReplaceReference(i, now);
        }
        now->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        now->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        skip = old;
        auto below = [](ReferenceTarget* o) -> ReferenceTarget* {
            return o->SuperClassID() == SCLASS_DERIVED_OBJECT
                       ? static_cast<IDerivedObject*>(o)->GetObjRef()
                       : nullptr;
        };
        now = below(now);
        old = below(old);
    }
    DeleteReference(LocDepObjectRef());
}

void RefNode::ApplyOverrideChildren() {
    INode* node = GetNode();
    if (!node) return;
    const bool held = (HeldAtWorldPlace & kHeldChildren) != 0;
    // Until the node has its own place, children held at their world place wait at the root
    // (a place relative to a parent away is where the user sees the node: its own).
    if (held && HasProvisionalPlace(true)) {
        WaitForSettledPlace();
        return;
    }
    {
        AnimateOff still;
        for (int i = 0; i < Children.Count(); ++i) {
            INode* child = Children[i];
            if (!child || child->GetParentNode() == node) continue;
            INode* now = child->GetParentNode();
            if (held && now && !now->IsRootNode()) {
                // Linked elsewhere by the user while the node was away: that link stands.
                DeleteReference(ChildRef(i));
                continue;
            }
            // Below the child where it now stands for good (a node still on its way to its
            // recorded parent tries again from there): the user linked the node's new ancestors
            // below the child meanwhile, that link stands, the child keeps its place and is no
            // longer recorded here.
            if (IsAncestorOf(child, node) && (held || !HasProvisionalPlace())) {
                the_listener->edit_stream->printf(
                    L"Torvanes: %s keeps its place: its recorded parent %s is now linked below "
                    L"it\n",
                    child->GetName(), node->GetName());
                the_listener->edit_stream->flush();
                DeleteReference(ChildRef(i));
                continue;
            }
            node->AttachChild(child, held ? 1 : 0);
        }
    }
    HeldAtWorldPlace &= ~kHeldChildren;
    ChildRelativeWaitTMs.clear();
    // A child's own parent override wins over the re-attachment: its record answers this.
    NotifyDependents(FOREVER, 0, RefMsgChildrenReattached, NOTIFY_ALL_SCLASSES, FALSE);
}
