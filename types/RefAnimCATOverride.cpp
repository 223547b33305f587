// How a CAT rig record writes its overrides into the rig of a reloaded reference: the created IK
// targets and up nodes, the layer stack (with the CATMotion branch settings through a branch
// file), the rig parameters; and, once every record of the load is done, the bones' re-linking
// and the footprints' undo record.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "core/hosttempfile.h"
#include "core/modstack.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "records/RefBase.h"
#include "records/RefNode.h"
#include "refanim/pathview.h"
#include "sdk/control.h"
#include "sdk/crt.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "sdk/object.h"
#include "sdk/refmessages.h"
#include "types/CATBranchFile.h"
#include "types/CATFootPrintsRestore.h"
#include "types/CATInterfaces.h"
#include "types/CATRigQueries.h"
#include "types/ListItemMatch.h"
#include "types/OrderedItemMatch.h"
#include "types/RefAnimCAT.h"

namespace {

constexpr ParamID kCATPathNodeParam = 8;
constexpr ParamID kCATWalkModeParam = 24;
constexpr ParamID kBoneControllerParam = 0;
constexpr Class_ID kCATBoneClass{0x2e6a0c09, 0x43d5c9c0};
constexpr Class_ID kCATBoneSegmentClass{0x73dc4833, 0x65c93caa};

// Returns null instead of calling SubAnim when anim is null or i is outside 0..NumSubs()-1, so
// callers can chain lookups such as SubOf(SubOf(rig, 2), q) and test once; for a rig with two
// subs, SubOf(rig, 2) gives null.
Animatable* SubOf(Animatable* anim, int i) {
    return anim && i >= 0 && i < anim->NumSubs() ? anim->SubAnim(i) : nullptr;
}

// Writes to the script listener's edit stream and flushes straight away, so each report shows when
// it is made rather than when the stream next flushes.
void PrintLine(const std::wstring& text) {
    the_listener->edit_stream->puts(text.c_str());
    the_listener->edit_stream->flush();
}

void SetLayerTransformNodeOn(FPInterface* control, bool on) {
    cat::Set(control, cat::kSetTransformNodeOn, FPValue::Bool(on ? TRUE : FALSE));
}

// Writes the bytes to a new file of a unique name in the host's temporary folder.
bool WriteBranchFile(const HostTempFile& file, const std::vector<std::uint8_t>& bytes) {
    // Shared with _SH_DENYNO so other readers can open the path while it is being written; a null
    // handle means nothing was created and the caller gives up.
    std::FILE* f = _wfsopen(file.Path().data(), L"w", _SH_DENYNO);
    if (!f) return false;
    // An empty byte list counts as written without calling fwrite; the fclose result is checked
    // too, so a failed final flush also reports failure.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

// Runs once per record (overrideDone) and only for a node whose TM controller is the rig
// controller. A modified record writes its stored parameters and captures the others from the live
// rig; an unmodified one only places the layers as the file has them. Both paths then move the
// layer records and wait for the post-load step.
void RefAnimCAT::Override(Animatable* root) {
    if (overrideDone || !root || root->SuperClassID() != SCLASS_NODE) return;
    Control* rig = static_cast<INode*>(root)->GetTMController();
    if (!rig || rig->ClassID() != cat::kRigControllerClass) return;
    // Records under the layer root are dropped before the layers are re-placed; MoveLayerRecords
    // later lays down the rig's own records at the new places.
    DropRecordsBelowLayers(rig);
    ForgetLayerPlaces();
    // The modified path writes the user's changes into the reloaded rig, parameter by parameter,
    // guided by the overriddenParams bits.
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        FPInterface* rigInterface = cat::InterfaceOf(rig, cat::kRigInterface);
        // The aux node is created only when the user had one overridden and the reloaded rig has
        // none, so an existing aux node is never made twice.
        if ((overriddenParams & CAT_PARAM_AUXNODE) && rigInterface &&
            !cat::GetNode(rigInterface, cat::kGetAuxNode))
            cat::Act(rigInterface, cat::kCreateAuxNode);
        // The captures and checks below read the new rig.
        RefAnim::SetAnim(rig);
        // Every parameter below follows one rule: an overridden bit writes the stored value into
        // the rig, a clear bit reads the rig's live value into the record.
        CaptureHasAuxNode();
        ApplyLimbTargets(rig);
        if (overriddenParams & CAT_PARAM_LAYERS) {
            // Overridden layers are merged into the reloaded stack; otherwise the file's layers
            // are taken as they are and only their places and values are recorded.
            ApplyLayers(rig);
        } else {
            PlaceLayersAsFile(rig);
            CollectLayers(rig);
        }
        UpdateLiveLayerCount();
        FPInterface* layerRoot = cat::InterfaceOf(rig, cat::kLayerRootInterface);
        if (overriddenParams & CAT_PARAM_COLORING)
            cat::Set(rigInterface, cat::kSetColoringMode, FPValue::Index(rigColoringMode));
        else
            CaptureRigColoringMode();
        if (overriddenParams & CAT_PARAM_CATMODE)
            cat::Set(rigInterface, cat::kSetCATMode, FPValue::Index(CATMode));
        else
            CaptureCATMode();
        if (overriddenParams & CAT_PARAM_UNITS)
            cat::Set(rigInterface, cat::kSetCATUnits, FPValue::Float(CATUnits));
        else
            CaptureCATUnits();
        if (overriddenParams & CAT_PARAM_TRACKDISPLAY)
            cat::Set(layerRoot, cat::kSetTrackDisplay, FPValue::Int(TrackDisplay));
        else
            CaptureTrackDisplay();
        if (overriddenParams & CAT_PARAM_LENGTHAXIS) {
            // LengthAxis 1 writes "Z"; any other value writes "X".
            WStr axis(LengthAxis == 1 ? L"Z" : L"X");
            cat::Set(rigInterface, cat::kSetLengthAxis, FPValue::TStrRef(&axis));
        } else {
            CaptureLengthAxis();
        }
        Tab<INode*> nodes;
        // The rig's nodes are gathered once and shared by the marker step and the structure
        // capture that follows.
        GetRigNodes(rigInterface, nodes);
        SetRigMarkerNode(rigInterface, nodes);
        // The reloaded rig's structure is the one to guard from now on.
        CaptureRigStructure(rigInterface, nodes);
    } else {
        // Unchanged records keep no layer edits, so the places found here only serve
        // MoveLayerRecords below.
        PlaceLayersAsFile(rig);
        SetAnim(rig);
    }
    // The rig's own records of the root hub's layers, before any of them is applied.
    std::vector<CATLayerLevel> levels;
    // The levels are gathered under this record's name path and number path before any moved
    // record can change them.
    CollectCATLayerLevels(rig, root, GetPath(), GetPathByNumber(), levels);
    MoveLayerRecords(GetOwner(), levels);
    // The work done so far is closed as one undo entry and a fresh hold is opened, so later steps
    // of the load form a separate entry.
    if (theHold.Holding()) {
        theHold.Accept(L"CATRef");
        theHold.Begin();
    }
    WaitForAfterOverride();
    // Set last: an early return above leaves the flag clear, so a later call can still run.
    overrideDone = 1;
}

// Clears the load's layer places, its placed flag and the owners already moved, so each load
// places and moves again from scratch.
void RefAnimCAT::ForgetLayerPlaces() {
    layerPlaces.clear();
    layersPlaced = false;
    movedOwners.clear();
}

// Gives the previous file layers' values and, for each, the bits whose value cannot be trusted.
// Saved values are used when their count matches the names. Otherwise the stored layers fill in
// what they know: with 3 names and stored layers at file indexes 0 and 2, index 1 stays default
// with type 0xff and every bit unknown.
void RefAnimCAT::KnownFileLayerValues(std::vector<CATLayer>& values,
                                      std::vector<USHORT>& unknown) const {
    const std::size_t n = fileLayerNames.size();
    if (fileLayerValues.size() == n) {
        values = fileLayerValues;
        // A stored unknown list of the wrong length is replaced by all-zero bits, meaning every
        // value is trusted.
        unknown = fileValuesUnknown.size() == n ? fileValuesUnknown : std::vector<USHORT>(n, 0);
        return;
    }
    // A layer's method is never the user's change (another method makes a layer of its own).
    values.assign(n, CATLayer());
    unknown.assign(n, CAT_LAYER_ALL);
    std::vector<bool> typed(n, false);
    for (const auto& layer : layers) {
        if (layer->fileIndex < 0 || static_cast<std::size_t>(layer->fileIndex) >= n) continue;
        const auto f = static_cast<std::size_t>(layer->fileIndex);
        values[f] = *layer;
        unknown[f] = layer->changed;
        typed[f] = true;
    }
    for (std::size_t f = 0; f < n; ++f)
        if (!typed[f]) values[f].type = 0xff;
}

// Maps each previous file layer index to its index in the newly taken file list, or -1. Pairs must
// agree on type, and on enabled, color, removeDisp and transformNodeOn wherever those bits are not
// unknown.
std::vector<int> RefAnimCAT::PlaceFileLayers(const std::vector<WStr>& before,
                                             const std::vector<CATLayer>& beforeValues,
                                             const std::vector<USHORT>& beforeUnknown) {
    const auto agree = [&](int i, int j) {
        const CATLayer& was = beforeValues[static_cast<std::size_t>(i)];
        const CATLayer& is = fileLayerValues[static_cast<std::size_t>(j)];
        const USHORT unknown = beforeUnknown[static_cast<std::size_t>(i)];
        if (was.type != is.type) return false;
        if (!(unknown & CAT_LAYER_ENABLED) && was.enabled != is.enabled) return false;
        if (!(unknown & CAT_LAYER_COLOR) &&
            (was.color[0] != is.color[0] || was.color[1] != is.color[1] ||
             was.color[2] != is.color[2]))
            return false;
        if (!(unknown & CAT_LAYER_REMOVEDISP) && was.removeDisp != is.removeDisp) return false;
        return (unknown & CAT_LAYER_TRANSFORMNODE) || was.transformNodeOn == is.transformNodeOn;
    };
    // The ordered match gives, per previous layer, a certain flag and a paired index; only certain
    // pairs mark new layers as taken.
    const OrderedItemMatch ordered = MatchInOrder(before, fileLayerNames, agree);
    // Renamed and moved layers: the pairing by name and place, where it takes no layer the
    // ordered pairing took.
    const ListItemMatch byPlace(before, fileLayerNames);
    std::vector<bool> taken(fileLayerNames.size(), false);
    for (std::size_t f = 0; f < before.size(); ++f)
        if (ordered.certain[f] && ordered.paired[f] >= 0)
            taken[static_cast<std::size_t>(ordered.paired[f])] = true;
    // A previous file layer that no stored layer points at counts as changed, so an uncertain one
    // is reported too.
    std::vector<bool> changed(before.size(), true);
    for (const auto& layer : layers)
        if (layer->fileIndex >= 0 && static_cast<std::size_t>(layer->fileIndex) < before.size())
            changed[static_cast<std::size_t>(layer->fileIndex)] = layer->changed != 0;
    std::vector<int> places(before.size(), -1);
    for (std::size_t f = 0; f < before.size(); ++f) {
        // An uncertain layer is never placed; it is reported only when it carries changes.
        if (!ordered.certain[f]) {
            if (changed[f]) ReportUnplacedLayer(before[f]);
            continue;
        }
        int place = ordered.paired[f];
        // A certain but unpaired layer falls back to the name-and-place match, which may not take
        // a new layer already claimed. For example, if ordered pairs old 0 with new 0 and old 1
        // finds new 0 by place, old 1 stays at -1.
        if (place < 0) {
            place = byPlace.Find(before[f], static_cast<int>(f));
            if (place >= 0 && taken[static_cast<std::size_t>(place)]) place = -1;
            if (place >= 0) taken[static_cast<std::size_t>(place)] = true;
        }
        places[f] = place;
    }
    return places;
}

// Prints the helper's node name, the lost layer name and the owner node name, each with "-" when
// missing.
void RefAnimCAT::ReportUnplacedLayer(const WStr& name) {
    TorvanesHelper* helper = GetHelper();
    INode* owner = GetOwnerNodeData();
    PrintLine(std::wstring(L"Torvanes: the reference ") +
              (helper ? helper->GetNodeName().data() : L"-") + L" has no layer " + name.data() +
              L" on " + (owner ? owner->GetName() : L"-") +
              L" any more: its local changes were not applied\n");
}

// Copies the old names and known flag first, because TakeFileLayers overwrites them.
void RefAnimCAT::PlaceLayersAsFile(Animatable* rig) {
    const std::vector<WStr> before = fileLayerNames;
    const bool known = fileLayersKnown;
    TakeFileLayers(rig);
    const ListItemMatch match(before, fileLayerNames);
    layerPlaces.assign(static_cast<std::size_t>(NumLayers()), -1);
    for (int k = 0; k < NumLayers(); ++k) {
        const int fileIndex = Layer(k).fileIndex;
        int& place = layerPlaces[static_cast<std::size_t>(k)];
        // With no earlier file list, stored layer k is placed at file index k while k is below
        // NumFileLayers(); with one, its old file index is found again by name in the new list.
        // Layers that have no file index stay at -1.
        if (!known)
            place = k < NumFileLayers() ? k : -1;
        else if (fileIndex >= 0 && fileIndex < static_cast<int>(before.size()))
            place = match.Find(before[static_cast<std::size_t>(fileIndex)], fileIndex);
    }
    layersPlaced = true;
}

// Moves the owner's layer records to the places computed for this load. It needs layersPlaced and
// non-empty levels, and runs once per owner per load.
void RefAnimCAT::MoveLayerRecords(RefBase* owner, const std::vector<CATLayerLevel>& levels) {
    if (!layersPlaced || !owner || levels.empty()) return;
    for (const auto& [moved, serial] : movedOwners)
        if (moved == owner && host::IsLive(moved, serial)) return;
    movedOwners.emplace_back(owner, owner->HostSerial());
    for (const CATLayerLevel& level : levels)
        MoveCATLayerRecords(owner, level, layerPlaces);
}

// Finds the CAT record for a rig node. A node with its own record answers only from that record's
// anims, even with none found. Otherwise the global list is searched by helper and owner name, and
// the first match wins.
RefAnimCAT* RefAnimCAT::OfRig(INode* catParent, TorvanesHelper* helper) {
    if (!catParent) return nullptr;
    // The node's own record holds the rig's: found among its records, whatever the number of
    // rigs in the scene.
    if (RefNode* bound = GetRefNodeOf(catParent)) {
        const Tab<RefAnim*> own = bound->GetRefAnims();
        for (int i = 0; i < own.Count(); ++i)
            if (own[i] && own[i]->ClassID() == kClassID) return static_cast<RefAnimCAT*>(own[i]);
        return nullptr;
    }
    Tab<RefAnimCAT*>& records = CATRecordList();
    const std::wstring parentName = catParent->GetName();
    for (int i = 0; i < records.Count(); ++i) {
        RefAnimCAT* record = records[i];
        RefNode* owner = record ? record->GetOwnerNode() : nullptr;
        if (owner && owner->GetHelper() == helper &&
            std::wstring(owner->GetName().data()) == parentName)
            return record;
    }
    return nullptr;
}

// Forces the modified path of Override so the layer records are kept; nothing is written when the
// flag is already set.
void RefAnimCAT::KeepForLayerRecords() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
}

void RefAnimCAT::DropRecordsBelowLayers(Animatable* rig) {
    RefBase* owner = GetOwner();
    // Sub 2 of the rig is the layer root used throughout; a rig with fewer than three subs has
    // none, so nothing is removed. This record itself is excluded from the removal.
    if (!owner || rig->NumSubs() < 3) return;
    owner->RemoveRefAnimsUnder(GetPath().Plus(GetSubAnimName(rig, 2)), GetPathByNumber(), this);
}

// Re-creates, on the reloaded rig, each IK target and up node the user created, matching limbs by
// name. The member pointer picks the flag per kind, and setting it keeps a duplicate name from
// creating twice on one limb.
void RefAnimCAT::ApplyLimbTargets(Animatable* rig) {
    CollectLimbs(rig);
    const struct {
        const WStrTab& names;
        FunctionID create;
        int CATLimb::*flag;
    } targets[] = {
        {createdIKTargets, cat::kCreateIKTarget, &CATLimb::hasIKTarget},
        {createdUpNodes, cat::kCreateUpNode, &CATLimb::hasUpNode},
    };
    for (const auto& t : targets)
        for (int n = 0; n < t.names.Count(); ++n)
            for (int j = 0; j < NumLimbs(); ++j) {
                ReferenceTarget* control = LimbControl(j);
                if (!control || Limb(j).*t.flag || !(CATLimbName(control) == *t.names[n])) continue;
                FPInterface* limb = cat::InterfaceOf(control, cat::kLimbInterface);
                if (!limb) continue;
                FPValue created;
                limb->Invoke(t.create, created);
                Limb(j).*t.flag = 1;
                // Only IK target creation makes footprints, so only it notes the limb's new
                // footprints.
                if (t.create == cat::kCreateIKTarget) NoteCreatedFootprints(j);
            }
}

// Treats the rig as written: created targets, up nodes and footprints are no longer pending, and
// the layer list is read back from the live rig. The layer step is skipped when no anim is bound.
void RefAnimCAT::AdoptWrittenState() {
    ClearStringTab(createdIKTargets);
    ClearStringTab(createdUpNodes);
    for (int j = 0; j < NumLimbs(); ++j)
        Limb(j).createdFootprints.clear();
    // The written layers are the file's, each at its place.
    if (Anim) {
        TakeFileLayers(Anim);
        CollectLayers(Anim);
    }
}

namespace {

// The position of a live layer under the layer root; -1 when it is not there.
int PositionOf(Animatable* root, Animatable* layer) {
    // Linear scan of the root's subs; a null layer gives -1 without scanning.
    for (int i = 0; layer && i < root->NumSubs(); ++i)
        if (root->SubAnim(i) == layer) return i;
    return -1;
}

} // namespace

// Merges the stored layers into the reloaded stack. File layers the user removed are removed,
// layers that are kept get only their changed values, and the user's own layers are inserted.
// Selections and places are then recomputed from live positions. With no known file list, the
// whole stack is rebuilt.
void RefAnimCAT::ApplyLayers(Animatable* rig) {
    Animatable* root = SubOf(rig, 2);
    FPInterface* layerRoot = cat::InterfaceOf(root, cat::kLayerRootInterface);
    if (!layerRoot) return;
    if (!fileLayersKnown) {
        RebuildLayers(rig);
        return;
    }
    // The file's layers as this load brought them, found from the ones last loaded.
    const std::vector<WStr> before = fileLayerNames;
    std::vector<CATLayer> beforeValues;
    std::vector<USHORT> beforeUnknown;
    KnownFileLayerValues(beforeValues, beforeUnknown);
    TakeFileLayers(rig);
    const std::vector<int> places = PlaceFileLayers(before, beforeValues, beforeUnknown);
    const int count = NumFileLayers();
    // The live layer at each new file index is captured before any removal, so the pointers stay
    // right while positions shift.
    std::vector<Animatable*> fileLayer(static_cast<std::size_t>(count));
    for (int q = 0; q < count; ++q)
        fileLayer[static_cast<std::size_t>(q)] = SubOf(root, q);
    const auto now = [&](int fileIndex) {
        return fileIndex >= 0 && fileIndex < static_cast<int>(places.size())
                   ? places[static_cast<std::size_t>(fileIndex)]
                   : -1;
    };
    // The stored layer each of the file's layers stands for; the file's layers the user removed
    // (those of the list before that no stored layer stands for).
    std::vector<int> entryOf(static_cast<std::size_t>(count), -1);
    std::vector<bool> listed(before.size(), false);
    // The first stored layer that maps to a new index claims it; a later one mapping to the same
    // index gets no live layer.
    for (int k = 0; k < NumLayers(); ++k) {
        const int fileIndex = Layer(k).fileIndex;
        if (fileIndex < 0 || fileIndex >= static_cast<int>(before.size())) continue;
        listed[static_cast<std::size_t>(fileIndex)] = true;
        const int q = now(fileIndex);
        if (q >= 0 && entryOf[static_cast<std::size_t>(q)] < 0)
            entryOf[static_cast<std::size_t>(q)] = k;
    }
    std::vector<bool> removed(static_cast<std::size_t>(count), false);
    // A previous file layer that no stored layer lists was deleted by the user, so its new
    // counterpart is removed unless some stored layer claims it.
    for (int i = 0; i < static_cast<int>(before.size()); ++i) {
        const int q = listed[static_cast<std::size_t>(i)] ? -1 : now(i);
        if (q >= 0 && entryOf[static_cast<std::size_t>(q)] < 0)
            removed[static_cast<std::size_t>(q)] = true;
    }
    // Removal goes from the highest index down, so the lower indexes still name the same layers.
    for (int q = count - 1; q >= 0; --q)
        if (removed[static_cast<std::size_t>(q)])
            cat::Set(layerRoot, cat::kRemoveLayer, FPValue::Index(q));
    // The live layer of each stored one.
    std::vector<Animatable*> liveOf(static_cast<std::size_t>(NumLayers()), nullptr);
    for (int q = 0; q < count; ++q) {
        const int k = entryOf[static_cast<std::size_t>(q)];
        if (k < 0 || removed[static_cast<std::size_t>(q)]) continue;
        liveOf[static_cast<std::size_t>(k)] = fileLayer[static_cast<std::size_t>(q)];
        // The position is looked up again because removals shifted it; only the bits the user
        // changed are written.
        ApplyLayerValues(root, PositionOf(root, fileLayer[static_cast<std::size_t>(q)]), k,
                         Layer(k).changed);
    }
    // The user's layers, in their order, each before the file's layer that followed it.
    for (int k = 0; k < NumLayers(); ++k) {
        if (Layer(k).fileIndex >= 0) continue;
        int at = -1;
        for (int j = k + 1; j < NumLayers() && at < 0; ++j) {
            const int q = now(Layer(j).fileIndex);
            if (q >= 0 && !removed[static_cast<std::size_t>(q)])
                at = PositionOf(root, fileLayer[static_cast<std::size_t>(q)]);
        }
        if (at < 0) at = root->NumSubs();
        WStr name = Layer(k).name;
        const WStr method = CATLayerMethodText(Layer(k).type);
        FPParams insert{FPValue::TStrRef(&name), FPValue::Index(at),
                        FPValue::NameText(method.data())};
        FPValue inserted;
        // A failed insert skips the layer, so its liveOf entry stays null and its place becomes
        // -1.
        if (layerRoot->Invoke(cat::kInsertLayer, inserted, &insert) != FPS_OK) continue;
        liveOf[static_cast<std::size_t>(k)] = SubOf(root, at);
        ApplyLayerValues(root, at, k, CAT_LAYER_ALL & ~CAT_LAYER_NAME);
    }
    // The selected and solo layers by the stored layer they name.
    const auto placed = [&](int stored) {
        if (stored < 0 || stored >= NumLayers()) return stored;
        const int at = PositionOf(root, liveOf[static_cast<std::size_t>(stored)]);
        return at >= 0 ? at : stored;
    };
    cat::Set(layerRoot, cat::kSetLayerIndexA, FPValue::Index(placed(layerIndexA)));
    cat::Set(layerRoot, cat::kSetLayerIndexB, FPValue::Index(placed(layerIndexB)));
    layerPlaces.assign(static_cast<std::size_t>(NumLayers()), -1);
    for (int k = 0; k < NumLayers(); ++k)
        layerPlaces[static_cast<std::size_t>(k)] =
            PositionOf(root, liveOf[static_cast<std::size_t>(k)]);
    layersPlaced = true;
    CollectLayers(rig);
}

// Writes the stored layer k into the live layer at position, one field per set bit. The CATMotion
// settings are written only for CATMotion layers with the motion bit. A position out of range
// yields a null layer, and then nothing is written.
void RefAnimCAT::ApplyLayerValues(Animatable* root, int position, int k, USHORT bits) {
    Animatable* layer = SubOf(root, position);
    const CATLayer& stored = Layer(k);
    if (FPInterface* control = cat::InterfaceOf(layer, cat::kControlInterface)) {
        if (bits & CAT_LAYER_NAME) {
            WStr name = stored.name;
            cat::Set(control, cat::kSetLayerName, FPValue::TStrRef(&name));
        }
        if (bits & CAT_LAYER_ENABLED)
            cat::Set(control, cat::kSetLayerEnabled, FPValue::Bool(stored.enabled ? TRUE : FALSE));
        if (bits & CAT_LAYER_COLOR)
            cat::Set(control, cat::kSetLayerColor,
                     FPValue::Copy(TYPE_COLOR_BV,
                                   Color(stored.color[0], stored.color[1], stored.color[2])));
        if (bits & CAT_LAYER_REMOVEDISP)
            cat::Set(control, cat::kSetRemoveDisp, FPValue::Bool(stored.removeDisp ? TRUE : FALSE));
        if (bits & CAT_LAYER_TRANSFORMNODE)
            SetLayerTransformNodeOn(control, stored.transformNodeOn != 0);
    }
    if (stored.type != CATLayerCATMotion || !(bits & CAT_LAYER_MOTION)) return;
    // Sub 4 of a CATMotion layer holds the block whose path node and walk mode are set at time 0.
    Animatable* motion = SubOf(layer, 4);
    if (IParamBlock2* block =
            motion && motion->NumParamBlocks() > 0 ? motion->GetParamBlock(0) : nullptr) {
        block->SetValue(kCATPathNodeParam, 0, LayerPathNode(k), 0);
        block->SetValue(kCATWalkModeParam, 0, static_cast<int>(stored.walkMode), 0);
    }
    ApplyNotWeldedBranches(layer, stored.notWeldedBranches);
    if (FPInterface* motionLayer = cat::InterfaceOf(layer, cat::kMotionLayerInterface)) {
        CATLayer live;
        INode* pathNode = nullptr;
        ReadLiveLayer(layer, live, pathNode);
        // Sub-layers are added until the live count reaches the stored one, counting at least one
        // as present: live 1 and stored 3 give two adds, while stored 1 adds none.
        for (int s = std::max(live.numSubLayers, 1); s < stored.numSubLayers; ++s) {
            // Reference messages are off only around each add.
            DisableRefMsgs();
            cat::Act(motionLayer, cat::kAddSubLayer);
            EnableRefMsgs();
        }
        cat::Set(motionLayer, cat::kSetStepMasks, FPValue::Bool(stored.stepMasks ? TRUE : FALSE));
    }
}

// Clears the stack and adds the stored layers in order, so stored layer k sits at position k. The
// name goes in with the add, so the name bit is left out of the values.
void RefAnimCAT::RebuildLayers(Animatable* rig) {
    Animatable* root = SubOf(rig, 2);
    FPInterface* layerRoot = cat::InterfaceOf(root, cat::kLayerRootInterface);
    if (!layerRoot) return;
    TakeFileLayers(rig);
    // Removed from the end so each index is still valid when used.
    for (int i = root->NumSubs() - 1; i >= 0; --i)
        cat::Set(layerRoot, cat::kRemoveLayer, FPValue::Index(i));
    for (int k = 0; k < NumLayers(); ++k) {
        WStr name = Layer(k).name;
        const WStr method = CATLayerMethodText(Layer(k).type);
        FPParams add{FPValue::TStrRef(&name), FPValue::NameText(method.data())};
        FPValue added;
        layerRoot->Invoke(cat::kAddLayer, added, &add);
        ApplyLayerValues(root, k, k, CAT_LAYER_ALL & ~CAT_LAYER_NAME);
    }
    cat::Set(layerRoot, cat::kSetLayerIndexA, FPValue::Index(layerIndexA));
    cat::Set(layerRoot, cat::kSetLayerIndexB, FPValue::Index(layerIndexB));
    layerPlaces.assign(static_cast<std::size_t>(NumLayers()), -1);
    // Capped by the live sub count, since a failed add leaves fewer layers than stored.
    for (int k = 0; k < NumLayers() && k < root->NumSubs(); ++k)
        layerPlaces[static_cast<std::size_t>(k)] = k;
    layersPlaced = true;
    // The rebuilt layers stand for the file's by place from now on.
    liveFileLayers.clear();
    // The first NumFileLayers() live layers are recorded with their host serial and index.
    for (int i = 0; i < root->NumSubs() && i < NumFileLayers(); ++i)
        if (Animatable* layer = root->SubAnim(i))
            liveFileLayers.push_back({layer, layer->HostSerial(), i});
    CollectLayers(rig);
}

// Hands the stored not-welded branch paths to the layer through a temporary branch file. An empty
// list writes no file; a failure to create, write or find the motion interface stops silently.
void RefAnimCAT::ApplyNotWeldedBranches(Animatable* layer, const std::vector<NamePath>& branches) {
    if (branches.empty()) return;
    for (const NamePath& path : branches)
        if (!IsWritableBranchPath(path)) {
            // Each path that IsWritableBranchPath rejects is printed with its names separated by
            // spaces.
            std::wstring line = L"-- A CAT branch path with a double quote is not written:";
            for (int k = 0; k < path.Count(); ++k) {
                line += L" ";
                line += path[k].data();
            }
            PrintLine(line + L"\n");
        }
    // The file lives until the layer has read it.
    std::unique_ptr<HostTempFile> file;
    // Both exception types from creating the temporary file end the call without loading.
    try {
        file =
            std::make_unique<HostTempFile>(WStr(LoadResourceString(IDS_CAT_LAYER_FILE)), WStr(L""));
    } catch (const std::system_error&) {
        return;
    } catch (const std::invalid_argument&) {
        return;
    }
    if (!WriteBranchFile(*file, CATBranchFileBytes(branches))) return;
    FPInterface* motion = cat::InterfaceOf(layer, cat::kMotionLayerInterface);
    if (!motion) return;
    WStr path = file->Path();
    // The second argument, FALSE, is passed to the branch file load as is.
    FPParams params{FPValue::TStrRef(&path), FPValue::Bool(FALSE)};
    FPValue loaded;
    motion->Invoke(cat::kLoadBranchFile, loaded, &params);
}

// Runs once every record of the load is done. It re-links each bone or segment base object whose
// controller parameter no longer names its node's TM controller, then records the footprints for
// undo.
void RefAnimCAT::AfterOverride() {
    // Every record of the load is placed: the places are this load's only.
    ForgetLayerPlaces();
    FPInterface* rig = Rig();
    if (!rig) return;
    Tab<INode*> nodes;
    GetRigNodes(rig, nodes);
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes[i];
        Object* base = node ? GetNodeBaseObject(node) : nullptr;
        if (!base ||
            (base->ClassID() != kCATBoneClass && base->ClassID() != kCATBoneSegmentClass) ||
            base->NumParamBlocks() < 1)
            continue;
        IParamBlock2* block = base->GetParamBlock(0);
        Control* tm = node->GetTMController();
        // Bones already linked to their node's controller are left alone.
        if (!block || block->GetReferenceTarget(kBoneControllerParam, 0) == tm) continue;
        block->SetValue(kBoneControllerParam, 0, static_cast<ReferenceTarget*>(tm), 0);
        // A failed clone returns at once, so later nodes stay unlinked and no footprint undo
        // record is put.
        ReferenceTarget* clone = CloneRefHierarchy(base);
        if (!clone) return;
        DependentIterator dependents(base);
        while (ReferenceMaker* maker = dependents.Next())
            for (int r = 0; r < maker->NumRefs(); ++r) {
                if (maker->GetReference(r) != base) continue;
                // Only references that may be transferred, or that belong to a record of the
                // REFANIM superclass, are switched to the clone; the others keep the old base.
                if (maker->MayTransferReference(r) ||
                    maker->SuperClassID() == REFANIM_SUPERCLASS_ID)
                    maker->ReplaceReference(r, clone, TRUE);
            }
        // Dependents are told first that the sub-anim structure changed, then that a value
        // changed.
        clone->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        clone->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    // The footprint restore entry is put only while a hold is open.
    if (theHold.Holding()) {
        Tab<INode*> footprints;
        CollectFootprintNodes(rig, footprints);
        theHold.Put(new CATFootPrintsRestore(footprints));
    }
}
