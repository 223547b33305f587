// How a CAT rig record fills its stored values from the live rig, keeps them current and tells
// a local change from the system's own: SetAnim, Collect and the change messages.

#include <algorithm>

#include "core/flagrestore.h"
#include "core/opstate.h"
#include "core/stringtabrestore.h"
#include "helper/TorvanesHelper.h"
#include "records/RefBase.h"
#include "records/RefNode.h"
#include "refanim/pathview.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/refmessages.h"
#include "types/CATInterfaces.h"
#include "types/CATRigQueries.h"
#include "types/RefAnimCAT.h"

namespace {

// Parameter IDs are per block, so one value can name different parameters: kLeafTableParam is read
// from a branch child's block, kHubLimbsParam from a hub's block, both with the ID 11.
constexpr ParamID kPathNodeParam = 8;
constexpr ParamID kWalkModeParam = 24;
constexpr ParamID kLeafWeldedParam = 9;
constexpr ParamID kLeafTableParam = 11;
constexpr ParamID kHubLimbsParam = 11;
constexpr ParamID kHubChildrenParam = 9;
constexpr ParamID kChildHubParam = 2;
// kLayerTransformNodeRef is a reference index on a rig layer (read in Collect); kMotionDataSub is
// the sub-animatable index of a layer's CATMotion data.
constexpr int kLayerTransformNodeRef = 3;
constexpr int kMotionDataSub = 4;

// The first parameter block, or null for a null animatable or one without blocks; callers can pass
// unchecked results of Sub.
IParamBlock2* BlockOf(Animatable* anim) {
    return anim && anim->NumParamBlocks() > 0 ? anim->GetParamBlock(0) : nullptr;
}

// SubAnim with a null and range check, so chains such as Sub(Sub(layer, 4), 0) yield null as soon
// as any step is missing, instead of indexing past the subs.
Animatable* Sub(Animatable* anim, int i) {
    return anim && i >= 0 && i < anim->NumSubs() ? anim->SubAnim(i) : nullptr;
}

// Whether the leaf's block says its leaves are not welded.
bool IsNotWeldedLeaf(Animatable* leaf) {
    // A leaf without a block counts as welded; only a welded value of exactly 0 makes it not
    // welded.
    IParamBlock2* block = leaf ? leaf->GetParamBlock(0) : nullptr;
    return block && block->GetInt(kLeafWeldedParam, 0) == 0;
}

NamePath With(const NamePath& path, const WStr& name) {
    return path.Plus(name);
}

// The CATMotion values no interface gives, from the layer's motion data.
void ReadMotionData(Animatable* layer, CATLayer& out, INode*& pathNode) {
    // numSubLayers counts the subs of the motion data's sub 0 of sub 0; it stays 0 when any step
    // of that chain is missing.
    Animatable* motion = Sub(layer, kMotionDataSub);
    out.numSubLayers = 0;
    if (Animatable* data = Sub(motion, 0))
        if (Animatable* subLayers = Sub(data, 0)) out.numSubLayers = subLayers->NumSubs();
    // pathNode and walkMode are reset first, so a layer whose motion data has no block reports no
    // path node and walk mode 0 rather than values left from an earlier read.
    pathNode = nullptr;
    out.walkMode = 0;
    if (IParamBlock2* block = BlockOf(motion)) {
        // Only the low byte is kept: a stored 0x105 becomes 5.
        out.walkMode = static_cast<BYTE>(block->GetInt(kWalkModeParam, 0) & 0xff);
        pathNode = block->GetINode(kPathNodeParam, 0);
    }
}

// The values a layer's CAT control interface gives, in the order they are read.
void ReadLayerValues(FPInterface* control, CATLayer& out) {
    // Each flag is normalised to 0 or 1 so that ChangesFromFile compares flags, not raw bytes; the
    // method text becomes a type, and any unknown text is Absolute.
    out.enabled = cat::GetByte(control, cat::kGetLayerEnabled) ? 1 : 0;
    const Color c = cat::GetColor(control, cat::kGetLayerColor);
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.name = cat::GetText(control, cat::kGetLayerName);
    out.removeDisp = cat::GetByte(control, cat::kGetRemoveDisp) ? 1 : 0;
    out.transformNodeOn = cat::GetByte(control, cat::kGetTransformNodeOn) ? 1 : 0;
    out.type = CATLayerTypeFromText(cat::GetText(control, cat::kGetLayerMethod));
}

} // namespace

// ---- Shared steps ----------------------------------------------------------------------------

FPInterface* RefAnimCAT::Rig() {
    // Null when the animatable lacks the rig interface; the cat:: getters then give their
    // defaults.
    return cat::InterfaceOf(Anim, cat::kRigInterface);
}

FPInterface* RefAnimCAT::LayerRoot() {
    return cat::InterfaceOf(Anim, cat::kLayerRootInterface);
}

// Sub-animatable 2 of the rig is the layer stack, the part CanOverride keeps as the record's own.
Animatable* RefAnimCAT::LayerRootAnim() {
    return Sub(Anim, 2);
}

void RefAnimCAT::MarkRigModified() {
    // Testing first means a value change that finds the record already Modified does not set the
    // flag again.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimCAT::SetParamBit(USHORT bit, bool on) {
    // The bit goes through an undoable flag change, so undoing the edit that set it clears it
    // again and the value stops being an override.
    SetFlagUndoable(&overriddenParams, bit, on ? 1 : 0, 1);
}

void RefAnimCAT::WaitForAfterOverride() {
    // Without a helper there is no after-override pass to wait for.
    TorvanesHelper* helper = GetHelper();
    if (!helper) return;
    // The helper empties its list at every load, so the place the record took tells whether it
    // waits for this load's pass.
    const Tab<RefAnim*>& waiting = helper->GetRefAnims();
    if (waitingAt >= 0 && waitingAt < waiting.Count() && waiting[waitingAt] == this) return;
    // The index is taken before RegisterWithHelper appends the record, so it is the record's slot.
    // Example: with 3 records waiting, waitingAt becomes 3; a second call finds waiting[3] == this
    // and returns; once the helper empties the list, the range check fails and the record
    // registers again.
    waitingAt = waiting.Count();
    RegisterWithHelper();
}

template <class T>
void RefAnimCAT::CheckValue(T& field, USHORT bit, void (RefAnimCAT::*capture)()) {
    // A value whose bit is set is already the user's: the capture only keeps the field current.
    // Example: rigColoringMode 0, the rig now reports 2, bit clear, so Modified and
    // CAT_PARAM_COLORING are set; a later change from 2 to 1 is only captured.
    if (overriddenParams & bit) {
        (this->*capture)();
        return;
    }
    const T before = field;
    (this->*capture)();
    if (before != field) {
        MarkRigModified();
        SetParamBit(bit, true);
    }
}

// ---- Captures and checks ---------------------------------------------------------------------

void RefAnimCAT::CaptureRigColoringMode() {
    rigColoringMode = cat::GetByte(Rig(), cat::kGetColoringMode);
}

void RefAnimCAT::CaptureCATMode() {
    CATMode = cat::GetByte(Rig(), cat::kGetCATMode);
}

void RefAnimCAT::CaptureCATUnits() {
    FPInterface* rig = Rig();
    // Without a rig the units are 1.0, not the 0.0 passed to GetFloat.
    CATUnits = rig ? cat::GetFloat(rig, cat::kGetCATUnits, 0.0f) : 1.0f;
}

void RefAnimCAT::CaptureTrackDisplay() {
    TrackDisplay = cat::GetByte(LayerRoot(), cat::kGetTrackDisplay);
}

void RefAnimCAT::CaptureLengthAxis() {
    const WStr axis = cat::GetText(Rig(), cat::kGetLengthAxis);
    // An empty text or "X" gives 0; any other axis text, such as "Z", gives 1.
    LengthAxis = axis.Length() == 0 || axis == WStr(L"X") ? 0 : 1;
}

void RefAnimCAT::CaptureHasAuxNode() {
    // Without a rig the field keeps its last value instead of dropping to 0.
    if (FPInterface* rig = Rig()) hasAuxNode = cat::GetNode(rig, cat::kGetAuxNode) ? 1 : 0;
}

void RefAnimCAT::UpdateLiveLayerCount() {
    Animatable* root = LayerRootAnim();
    // CheckCATMotionLayers compares this count before and after a structure change.
    liveLayerCount = root ? root->NumSubs() : 0;
}

void RefAnimCAT::CheckRigColoringMode() {
    CheckValue(rigColoringMode, CAT_PARAM_COLORING, &RefAnimCAT::CaptureRigColoringMode);
}

void RefAnimCAT::CheckCATMode() {
    CheckValue(CATMode, CAT_PARAM_CATMODE, &RefAnimCAT::CaptureCATMode);
}

void RefAnimCAT::CheckTrackDisplay() {
    CheckValue(TrackDisplay, CAT_PARAM_TRACKDISPLAY, &RefAnimCAT::CaptureTrackDisplay);
}

// ---- Layers ----------------------------------------------------------------------------------

namespace {

bool SamePathNode(INode* node, const std::pair<INode*, std::uint64_t>& other) {
    // Both null count as the same node and one null as different; otherwise the pointer must match
    // and the noted serial must still be live, so a new node at a freed node's address is not
    // taken for the file's path node.
    if (!node || !other.first) return !node && !other.first;
    return node == other.first && host::IsLive(other.first, other.second);
}

} // namespace

// A live layer's values; false (the values left as they are) without the CAT control
// interface.
bool RefAnimCAT::ReadLiveLayer(Animatable* layer, CATLayer& out, INode*& pathNode) {
    // The path node is cleared first, so a layer without the control interface or of another
    // method comes back with none.
    pathNode = nullptr;
    FPInterface* control = cat::InterfaceOf(layer, cat::kControlInterface);
    if (!control) return false;
    ReadLayerValues(control, out);
    if (out.type != CATLayerCATMotion) return true;
    // Set on the first CATMotion layer read and not cleared here; Collect then keeps the owner's
    // resync pending.
    hasCATMotionLayer = 1;
    ReadMotionData(layer, out, pathNode);
    FPInterface* motion = cat::InterfaceOf(layer, cat::kMotionLayerInterface);
    // Without the motion-layer interface the step masks read as 0.
    out.stepMasks = motion && cat::GetByte(motion, cat::kGetStepMasks) ? 1 : 0;
    CollectNotWeldedBranches(layer, out.notWeldedBranches);
    return true;
}

void RefAnimCAT::CollectLayers(Animatable* rig) {
    // TakeKeptLayers runs before ClearLayers because it needs the stored layers' fileIndex and
    // changed bits, which the clear discards.
    TakeKeptLayers(rig);
    ClearLayers();
    Animatable* root = Sub(rig, 2);
    if (!root) return;
    // Every entry and its path-node slot exist before any is filled, so SetLayerPathNode always
    // finds slot i; a layer without the control interface keeps default values and no path node.
    for (int i = 0; i < root->NumSubs(); ++i)
        AppendLayer(CATLayer(), nullptr);
    for (int i = 0; i < root->NumSubs() && i < NumLayers(); ++i) {
        Animatable* layer = root->SubAnim(i);
        CATLayer& stored = Layer(i);
        INode* pathNode = nullptr;
        if (ReadLiveLayer(layer, stored, pathNode)) SetLayerPathNode(i, pathNode);
        // If the file layer found for this live layer has another method, the layer counts as the
        // user's own: fileIndex -1, no changed bits, and LayersDifferFromFile then sees both the
        // added layer and the file layer it no longer stands for.
        stored.fileIndex = FileIndexOf(layer, i);
        // A layer of another method than the file's stands in its place as a layer of its own.
        if (stored.fileIndex >= 0 &&
            static_cast<std::size_t>(stored.fileIndex) < fileLayerValues.size() &&
            fileLayerValues[static_cast<std::size_t>(stored.fileIndex)].type != stored.type)
            stored.fileIndex = -1;
        stored.changed = ChangesFromFile(stored, pathNode);
    }
    FPInterface* layerRoot = cat::InterfaceOf(rig, cat::kLayerRootInterface);
    // Both indices are 0 without the layer-root interface; LayersDifferFromFile compares them with
    // fileIndexA and fileIndexB.
    layerIndexA = layerRoot ? cat::GetInt(layerRoot, cat::kGetLayerIndexA) : 0;
    layerIndexB = layerRoot ? cat::GetInt(layerRoot, cat::kGetLayerIndexB) : 0;
}

void RefAnimCAT::TakeFileLayers(Animatable* rig) {
    // All file state is rebuilt from this rig, and fileLayersKnown is set, so TakeKeptLayers has
    // nothing left to do after this.
    fileLayerNames.clear();
    fileLayerValues.clear();
    fileValuesUnknown.clear();
    filePathNodes.clear();
    liveFileLayers.clear();
    fileLayersKnown = true;
    Animatable* root = Sub(rig, 2);
    for (int i = 0; root && i < root->NumSubs(); ++i) {
        Animatable* layer = root->SubAnim(i);
        CATLayer values;
        INode* pathNode = nullptr;
        // The read result is ignored on purpose: a layer without the control interface still gets
        // a default entry with an empty name, keeping the file lists index-aligned with the stack.
        ReadLiveLayer(layer, values, pathNode);
        fileLayerNames.push_back(values.name);
        fileLayerValues.push_back(values);
        filePathNodes.emplace_back(pathNode, pathNode ? pathNode->HostSerial() : 0);
        // A live layer is noted with its serial so that FileIndexOf later matches it only while
        // that same layer lives.
        if (layer) liveFileLayers.push_back({layer, layer->HostSerial(), i});
    }
    FPInterface* layerRoot = cat::InterfaceOf(rig, cat::kLayerRootInterface);
    fileIndexA = layerRoot ? cat::GetInt(layerRoot, cat::kGetLayerIndexA) : 0;
    fileIndexB = layerRoot ? cat::GetInt(layerRoot, cat::kGetLayerIndexB) : 0;
}

void RefAnimCAT::TakeKeptLayers(Animatable* rig) {
    // Runs only for a record that knows the file's layer names from a scene but has no values or
    // live layers yet, that is, after a load and before any TakeFileLayers of this session.
    if (!fileLayersKnown || !fileLayerValues.empty() || !liveFileLayers.empty()) return;
    Animatable* root = Sub(rig, 2);
    // The live stack must have exactly one layer per stored layer, otherwise the stored places
    // cannot be trusted to match the live ones.
    if (!root || root->NumSubs() != NumLayers() || NumFileLayers() == 0) return;
    const auto files = static_cast<std::size_t>(NumFileLayers());
    fileLayerValues.assign(files, CATLayer());
    // Every value but the name starts unknown; a file layer that no stored layer stands for keeps
    // them all unknown, so ChangesFromFile counts them as changed.
    fileValuesUnknown.assign(files, CAT_LAYER_ALL & ~CAT_LAYER_NAME);
    filePathNodes.assign(files, {nullptr, 0});
    for (std::size_t f = 0; f < files; ++f)
        fileLayerValues[f].name = fileLayerNames[f];
    for (int k = 0; k < NumLayers(); ++k) {
        const CATLayer& stored = Layer(k);
        Animatable* layer = root->SubAnim(k);
        // Layers the user added (fileIndex -1) and entries out of range carry no file values.
        if (stored.fileIndex < 0 || stored.fileIndex >= NumFileLayers() || !layer) continue;
        const auto f = static_cast<std::size_t>(stored.fileIndex);
        CATLayer& file = fileLayerValues[f];
        INode* pathNode = nullptr;
        if (!ReadLiveLayer(layer, file, pathNode)) continue;
        // The live name may be the user's, so the file's own name is put back after the read.
        file.name = fileLayerNames[f];
        filePathNodes[f] = {pathNode, pathNode ? pathNode->HostSerial() : 0};
        // Values the user had changed stay unknown, because the live value there is the user's.
        // Example: changed = NAME | COLOR gives unknown = COLOR, which keeps the color changed
        // whatever the live color is.
        fileValuesUnknown[f] = stored.changed & ~CAT_LAYER_NAME;
        liveFileLayers.push_back({layer, layer->HostSerial(), stored.fileIndex});
    }
}

int RefAnimCAT::FileIndexOf(Animatable* layer, int position) const {
    // Before any load of this session has named the file's layers: by place.
    if (liveFileLayers.empty()) return position < NumFileLayers() ? position : -1;
    for (const LiveFileLayer& live : liveFileLayers)
        if (live.layer == layer && host::IsLive(live.layer, live.serial)) return live.fileIndex;
    return -1;
}

USHORT RefAnimCAT::ChangesFromFile(const CATLayer& layer, INode* pathNode) const {
    // A layer the user added has no file values to differ from; all its values are put back
    // anyway.
    if (layer.fileIndex < 0) return 0;
    const auto i = static_cast<std::size_t>(layer.fileIndex);
    if (i >= fileLayerValues.size()) return layer.changed; // the file's values are not known
    const CATLayer& file = fileLayerValues[i];
    // Unknown values start as changed, then each compared value that differs adds its bit.
    USHORT changed = i < fileValuesUnknown.size() ? fileValuesUnknown[i] : 0;
    if (!(layer.name == file.name)) changed |= CAT_LAYER_NAME;
    if (layer.enabled != file.enabled) changed |= CAT_LAYER_ENABLED;
    if (layer.color[0] != file.color[0] || layer.color[1] != file.color[1] ||
        layer.color[2] != file.color[2])
        changed |= CAT_LAYER_COLOR;
    if (layer.removeDisp != file.removeDisp) changed |= CAT_LAYER_REMOVEDISP;
    if (layer.transformNodeOn != file.transformNodeOn) changed |= CAT_LAYER_TRANSFORMNODE;
    // The CATMotion values count only for a CATMotion layer. filePathNodes is filled alongside
    // fileLayerValues by both TakeFileLayers and TakeKeptLayers, so index i is in range here.
    if (layer.type == CATLayerCATMotion &&
        (layer.numSubLayers != file.numSubLayers || layer.walkMode != file.walkMode ||
         layer.stepMasks != file.stepMasks ||
         !NotWeldedBranchesEqual(layer.notWeldedBranches, file.notWeldedBranches) ||
         !SamePathNode(pathNode, filePathNodes[i])))
        changed |= CAT_LAYER_MOTION;
    return changed;
}

bool RefAnimCAT::LayersDifferFromFile() const {
    // A different selection index differs without looking at the layers.
    if (layerIndexA != fileIndexA || layerIndexB != fileIndexB) return true;
    // listed marks each file layer that some stored layer stands for; one left unmarked was
    // removed. Example: file layers A, B, C and stored A (0) and C (2), both unchanged, give
    // [true, false, true], so the layers differ.
    std::vector<bool> listed(fileLayerNames.size(), false);
    for (const auto& layer : layers) {
        if (layer->fileIndex < 0 || layer->changed != 0) return true;
        if (static_cast<std::size_t>(layer->fileIndex) < listed.size())
            listed[static_cast<std::size_t>(layer->fileIndex)] = true;
    }
    // With no file layers and no stored layers, and the same indices, nothing differs.
    return std::find(listed.begin(), listed.end(), false) != listed.end();
}

void RefAnimCAT::CollectNotWeldedBranches(Animatable* layer, std::vector<NamePath>& out) {
    // The output is cleared first, so a layer without motion data yields no branches.
    out.clear();
    Animatable* s = Sub(layer, kMotionDataSub);
    if (!s) return;
    NamePath path;
    path.Resize(4);
    // The walk goes three levels down: motion-data subs from 3 on, their children from 1 on, then
    // each grandchild. A grandchild whose block has an empty leaf table is a group whose subs are
    // tested as leaves; any other grandchild is tested itself.
    for (int i = 3; i < s->NumSubs(); ++i) {
        Animatable* a = s->SubAnim(i);
        if (!a || a->NumSubs() < 2) continue;
        const NamePath atA = With(path, GetSubAnimName(s, i));
        for (int j = 1; j < a->NumSubs(); ++j) {
            Animatable* b = a->SubAnim(j);
            if (!b || b->NumSubs() < 1) continue;
            const NamePath atB = With(atA, GetSubAnimName(a, j));
            for (int k = 0; k < b->NumSubs(); ++k) {
                Animatable* c = b->SubAnim(k);
                if (!c) continue;
                IParamBlock2* block = c->NumParamBlocks() > 0 ? c->GetParamBlock(0) : nullptr;
                if (block && block->Count(kLeafTableParam) == 0) {
                    if (c->NumSubs() < 1) continue;
                    const NamePath atC = With(atB, GetSubAnimName(b, k));
                    for (int m = 0; m < c->NumSubs(); ++m)
                        if (IsNotWeldedLeaf(c->SubAnim(m)))
                            out.push_back(With(atC, GetSubAnimName(c, m)));
                } else if (IsNotWeldedLeaf(c)) {
                    out.push_back(With(atB, GetSubAnimName(b, k)));
                }
            }
        }
    }
}

void RefAnimCAT::CheckLayers() {
    // Without the layer-root interface or the layer stack nothing is captured and the bit stays as
    // it is.
    if (!LayerRoot() || !LayerRootAnim()) return;
    CollectLayers(Anim);
    const bool differ = LayersDifferFromFile();
    const bool held = (overriddenParams & CAT_PARAM_LAYERS) != 0;
    if (!differ) {
        // Back to the file's layers (an edit undone): nothing of them is put back any more.
        if (held) SetParamBit(CAT_PARAM_LAYERS, false);
        return;
    }
    // Modified may have gone with the undo of another edit that set it first.
    MarkRigModified();
    if (held) return;
    // Setting CAT_PARAM_CATMODE too means Collect and the change messages from now on only capture
    // the CAT mode instead of checking it.
    SetParamBit(CAT_PARAM_LAYERS, true);
    SetParamBit(CAT_PARAM_CATMODE, true);
}

void RefAnimCAT::CheckCATMotionLayers() {
    // Only a changed, non-zero layer count matters, and only when at least one live layer is a
    // CATMotion layer.
    const int before = liveLayerCount;
    UpdateLiveLayerCount();
    if (liveLayerCount == before || liveLayerCount < 1) return;
    Animatable* root = LayerRootAnim();
    bool motion = false;
    for (int i = 0; root && !motion && i < root->NumSubs(); ++i) {
        FPInterface* control = cat::InterfaceOf(root->SubAnim(i), cat::kControlInterface);
        motion = control && CATLayerTypeFromText(cat::GetText(control, cat::kGetLayerMethod)) ==
                                CATLayerCATMotion;
    }
    if (!motion) return;
    catMotionCountChanged = 1;
    FPInterface* rig = Rig();
    if (!rig) return;
    Tab<INode*> nodes;
    GetRigNodes(rig, nodes);
    // Rig node 0 is skipped; each other rig node with a record gets a pending resync.
    for (int i = 1; i < nodes.Count(); ++i)
        if (RefBase* record = nodes[i] ? GetRefBaseOf(nodes[i]) : nullptr)
            record->SetResyncPending(1);
}

// ---- Limbs -----------------------------------------------------------------------------------

void CollectLimbControls(Animatable* hub, Tab<ReferenceTarget*>& out) {
    // A hub without a block contributes nothing; its own limb entries (null ones included) come
    // before those of its child hubs, which are visited in list order.
    IParamBlock2* block = BlockOf(hub);
    if (!block) return;
    for (int t = 0; t < block->Count(kHubLimbsParam); ++t) {
        ReferenceTarget* limb = block->GetReferenceTarget(kHubLimbsParam, 0, t);
        out.Append(1, &limb);
    }
    std::vector<Animatable*> children;
    for (int t = 0; t < block->Count(kHubChildrenParam); ++t) {
        ReferenceTarget* item = block->GetReferenceTarget(kHubChildrenParam, 0, t);
        IParamBlock2* itemBlock = BlockOf(item);
        ReferenceTarget* child =
            itemBlock ? itemBlock->GetReferenceTarget(kChildHubParam, 0, 0) : nullptr;
        // Child entries without a child hub are skipped.
        if (child) children.push_back(child);
    }
    for (Animatable* child : children)
        CollectLimbControls(child, out);
}

void RefAnimCAT::CollectLimbs(Animatable* rig) {
    // One limb entry per collected control; a control without both the limb and control interfaces
    // gets a null reference and no targets, which keeps limb indices aligned with the controls.
    ClearLimbs();
    FPInterface* rigInterface = cat::InterfaceOf(rig, cat::kRigInterface);
    if (!rigInterface) return;
    Tab<ReferenceTarget*> controls;
    if (ReferenceTarget* hub = cat::GetTarget(rigInterface, cat::kGetRootHub))
        CollectLimbControls(hub, controls);
    for (int j = 0; j < controls.Count(); ++j) {
        CATLimb limb;
        ReferenceTarget* control = controls[j];
        FPInterface* limbInterface = cat::InterfaceOf(control, cat::kLimbInterface);
        const bool usable = limbInterface && cat::InterfaceOf(control, cat::kControlInterface);
        if (usable) {
            limb.hasIKTarget = cat::GetNode(limbInterface, cat::kGetIKTarget) ? 1 : 0;
            limb.hasUpNode = cat::GetNode(limbInterface, cat::kGetUpNode) ? 1 : 0;
        }
        AppendLimb(limb, usable ? control : nullptr);
        NoteCreatedFootprints(NumLimbs() - 1);
    }
}

void RefAnimCAT::NoteCreatedFootprints(int j) {
    if (j < 0 || j >= NumLimbs()) return;
    // The list is cleared first, so a limb whose target is no longer a created one keeps nothing
    // noted.
    std::vector<std::pair<INode*, std::uint64_t>>& noted = Limb(j).createdFootprints;
    noted.clear();
    if (createdIKTargets.Count() == 0) return;
    ReferenceTarget* control = LimbControl(j);
    INode* target = cat::GetNode(cat::InterfaceOf(control, cat::kLimbInterface), cat::kGetIKTarget);
    // Only an IK target whose limb name is in createdIKTargets has its footprints noted; targets
    // of the file are left alone.
    if (!target || FindStringInTab(createdIKTargets, CATLimbName(control)) < 0) return;
    Tab<INode*> footprints;
    CollectTargetFootprints(target, footprints);
    for (int i = 0; i < footprints.Count(); ++i)
        noted.emplace_back(footprints[i], footprints[i]->HostSerial());
}

void RefAnimCAT::DeleteCreatedFootprints(int j) {
    std::vector<std::pair<INode*, std::uint64_t>> noted;
    // The swap empties the limb's list before deleting, so a second call finds nothing to delete.
    noted.swap(Limb(j).createdFootprints);
    INodeTab doomed;
    for (const auto& [node, serial] : noted)
        if (host::IsLive(node, serial)) doomed.AppendNode(node);
    if (doomed.Count() > 0) GetCOREInterface9()->DeleteNodes(doomed, false, true, false);
}

void RefAnimCAT::CheckLimbTargets(int j) {
    ReferenceTarget* control = LimbControl(j);
    FPInterface* limbInterface = cat::InterfaceOf(control, cat::kLimbInterface);
    if (!limbInterface) return;
    // One loop handles both target kinds; only the IK target brings footprints.
    const struct {
        FunctionID get;
        WStrTab& names;
        int& flag;
        bool footprints;
    } targets[] = {
        {cat::kGetIKTarget, createdIKTargets, Limb(j).hasIKTarget, true},
        {cat::kGetUpNode, createdUpNodes, Limb(j).hasUpNode, false},
    };
    for (const auto& t : targets) {
        INode* node = cat::GetNode(limbInterface, t.get);
        // A target gone while the flag is set: the name list is saved on the hold before it
        // changes, so an undo brings the name back.
        if (!node && t.flag) {
            if (theHold.Holding()) theHold.Put(new StringTabRestore(&t.names));
            t.flag = 0;
            RemoveStringFromTab(t.names, CATLimbName(control));
            // The user's deletion of a created target takes its footprints along; a target
            // found gone by a collect leaves them to the unload, which takes them with the
            // reference.
            if (t.footprints) {
                if (GetOperationState() == OpIdle && !IsUndoingOrRedoing())
                    DeleteCreatedFootprints(j);
                else
                    Limb(j).createdFootprints.clear();
            }
        } else if (node && !t.flag) {
            if (theHold.Holding()) theHold.Put(new StringTabRestore(&t.names));
            t.flag = 1;
            const WStr name = CATLimbName(control);
            // A key already in the list is not added a second time.
            if (FindStringInTab(t.names, name) < 0) {
                WStr* entry = new WStr(name);
                t.names.Append(1, &entry);
            }
            // The footprints first: the target's records then find them referenced, not local.
            if (t.footprints) {
                NoteCreatedFootprints(j);
                for (const auto& [footprint, serial] : Limb(j).createdFootprints)
                    AddRefNodeForNode(footprint, nullptr);
            }
            AddRefNodeForNode(node, nullptr);
            Matrix3 tm = node->GetNodeTM(0);
            node->SetNodeTM(0, tm);
            // The new target's layer transform layers also get records of its node record.
            AddLayerTransRecords(node);
            MarkRigModified();
        }
    }
}

void RefAnimCAT::SetRigMarkerNode(FPInterface* rig, const Tab<INode*>& nodes) {
    if (!rig) return;
    // The first node whose transform controller is a marker controller wins; with none, reference
    // 1 becomes null.
    INode* marker = nullptr;
    for (int i = 0; !marker && i < nodes.Count(); ++i) {
        Control* tm = nodes[i] ? nodes[i]->GetTMController() : nullptr;
        if (tm && tm->ClassID() == cat::kMarkerControllerClass) marker = nodes[i];
    }
    // The reference is replaced only on a change.
    if (marker != rigMarkerNode) ReplaceReference(1, marker);
}

void RefAnimCAT::CaptureRigStructure(FPInterface* rig, const Tab<INode*>& nodes) {
    // Both counts are 0 without a rig, whatever the node list holds.
    rigNodeCount = rig ? nodes.Count() : 0;
    boneCount = rig ? CountCATBones(nodes) : 0;
}

// ---- The record's entries --------------------------------------------------------------------

BOOL RefAnimCAT::CanOverride(int subIndex) {
    // Every other sub-animatable may get a record of its own.
    return subIndex == 2 ? FALSE : TRUE;
}

RefResult RefAnimCAT::SetAnim(Animatable* a) {
    // After the base, an absent rig leaves the record without captures.
    const RefResult result = RefAnim::SetAnim(a);
    if (!Anim) return result;
    UpdateLiveLayerCount();
    // The rig as it is taken is the file's.
    TakeFileLayers(Anim);
    CollectLayers(Anim);
    CaptureRigColoringMode();
    CaptureCATMode();
    CaptureCATUnits();
    CaptureTrackDisplay();
    CaptureLengthAxis();
    // The limbs come after the layers; NoteCreatedFootprints inside relies on createdIKTargets.
    CollectLimbs(Anim);
    FPInterface* rig = Rig();
    if (rig) hasAuxNode = cat::GetNode(rig, cat::kGetAuxNode) ? 1 : 0;
    Tab<INode*> nodes;
    // One node list serves both the marker node and the structure counts.
    GetRigNodes(rig, nodes);
    SetRigMarkerNode(rig, nodes);
    CaptureRigStructure(rig, nodes);
    WaitForAfterOverride();
    return result;
}

// A value whose bit is set is only captured; the others go through the change rule.
void RefAnimCAT::Collect(Animatable*) {
    if (Anim) {
        CheckLayers();
        if (overriddenParams & CAT_PARAM_COLORING)
            CaptureRigColoringMode();
        else
            CheckRigColoringMode();
        if (overriddenParams & CAT_PARAM_CATMODE)
            CaptureCATMode();
        else
            CheckCATMode();
        if (overriddenParams & CAT_PARAM_TRACKDISPLAY)
            CaptureTrackDisplay();
        else
            CheckTrackDisplay();
        // The limbs' targets are read again, so that no lost message loses a change.
        if (!IsUndoingOrRedoing())
            for (int j = 0; j < NumLimbs(); ++j)
                CheckLimbTargets(j);
        if (LayerRoot())
            if (Animatable* root = LayerRootAnim())
                for (int i = 0; i < root->NumSubs(); ++i) {
                    Animatable* layer = root->SubAnim(i);
                    if (!cat::InterfaceOf(layer, cat::kControlInterface)) continue;
                    auto* maker = dynamic_cast<ReferenceMaker*>(layer);
                    // A layer's reference at kLayerTransformNodeRef is read only when the layer
                    // has that many references.
                    ReferenceTarget* target = maker && maker->NumRefs() > kLayerTransformNodeRef
                                                  ? maker->GetReference(kLayerTransformNodeRef)
                                                  : nullptr;
                    // Only a node that is a node and has no record yet gets one, so repeated
                    // collects add none twice.
                    if (target && target->SuperClassID() == SCLASS_NODE && !GetRefNodeOf(target))
                        AddRefNodeForNode(static_cast<INode*>(target), nullptr);
                }
        if (FPInterface* rig = Rig()) {
            INode* aux = cat::GetNode(rig, cat::kGetAuxNode);
            // A lost aux node clears the bit without marking; a new one marks the record, sets the
            // bit and gets a node record.
            if (!aux && hasAuxNode) {
                hasAuxNode = 0;
                SetParamBit(CAT_PARAM_AUXNODE, false);
            } else if (aux && !hasAuxNode) {
                hasAuxNode = 1;
                MarkRigModified();
                SetParamBit(CAT_PARAM_AUXNODE, true);
                AddRefNodeForNode(aux, nullptr);
            }
        }
        SetFootprintPlaceholders();
        // A value the record keeps is put back only while the record is Modified, which the
        // undo of another edit that set it first may have taken away.
        if (overriddenParams != 0) MarkRigModified();
    }
    // This runs even without a rig, as long as an earlier capture noted a CATMotion layer or count
    // change.
    if (hasCATMotionLayer || catMotionCountChanged)
        if (RefBase* owner = GetOwner()) owner->SetResyncPending(1);
    // A load places the records of the root hub's layers that the rig's own record holds.
    if (Anim) {
        std::vector<CATLayerLevel> levels;
        // Any level whose owner holds changes keeps the record Modified through
        // KeepForLayerRecords.
        CollectCATLayerLevels(Anim, GetOwnerNodeData(), GetPath(), GetPathByNumber(), levels);
        for (const CATLayerLevel& level : levels)
            if (HoldsCATLayerChanges(GetOwner(), level)) KeepForLayerRecords();
    }
    ForgetLayerPlaces();
    if (GetOperationState() == OpUnload) overrideDone = 0;
}

RefResult RefAnimCAT::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                       RefMessage message, BOOL) {
    // Messages are ignored while any operation runs, without a rig or without a target; every path
    // returns REF_STOP.
    if (GetOperationState() != OpIdle || !Anim || !hTarget) return REF_STOP;
    // During an undo or redo values are only captured, so the restored state is followed without
    // marking anything.
    const bool undoing = IsUndoingOrRedoing();
    // From the marker node a structure change stands for the track display, a wire-color change
    // for the coloring and CAT modes.
    if (hTarget == rigMarkerNode) {
        if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
            if (undoing)
                CaptureTrackDisplay();
            else
                CheckTrackDisplay();
        } else if (message == REFMSG_NODE_WIRECOLOR_CHANGED) {
            if (undoing) {
                CaptureRigColoringMode();
                CaptureCATMode();
            } else {
                CheckRigColoringMode();
                CheckCATMode();
            }
        }
        return REF_STOP;
    }
    // From the rig itself a plain change stands for the units and length axis, a structure change
    // for the layers and the layer count.
    if (hTarget == Anim) {
        if (message == REFMSG_CHANGE) {
            if (undoing) {
                CaptureCATUnits();
                CaptureLengthAxis();
            } else {
                CheckValue(CATUnits, CAT_PARAM_UNITS, &RefAnimCAT::CaptureCATUnits);
                CheckValue(LengthAxis, CAT_PARAM_LENGTHAXIS, &RefAnimCAT::CaptureLengthAxis);
            }
        } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
            if (!undoing) {
                CheckLayers();
                CheckCATMotionLayers();
            } else {
                CollectLayers(Anim);
                UpdateLiveLayerCount();
            }
        }
        return REF_STOP;
    }
    if (message != REFMSG_CHANGE) return REF_STOP;
    // Only the first limb whose controller sent the change is handled.
    for (int j = 0; j < NumLimbs(); ++j) {
        if (LimbControl(j) != hTarget) continue;
        if (!undoing) {
            CheckLimbTargets(j);
        } else if (FPInterface* limb = cat::InterfaceOf(hTarget, cat::kLimbInterface)) {
            Limb(j).hasIKTarget = cat::GetNode(limb, cat::kGetIKTarget) ? 1 : 0;
            Limb(j).hasUpNode = cat::GetNode(limb, cat::kGetUpNode) ? 1 : 0;
            NoteCreatedFootprints(j);
        }
        break;
    }
    return REF_STOP;
}
