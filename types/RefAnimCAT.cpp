/*
 * Records a CAT rig of a referenced item: its layers, limbs, rig parameters, the names of created
 * IK targets and up nodes, and the layers the file held. Its references are laid out as slot 0 for
 * the base anim, slot 1 for the rig marker node, then one path node per layer, then one control
 * per limb. Because the limb slots follow the layer slots, every change to the layer count takes
 * the limb references off and puts them back, with KeepAlive holding the targets meanwhile. Save
 * writes the base, the header, the counts, the layers, the limbs and the names each in their own
 * chunks; Load accepts them in any order. A load that fails clears layers and limbs, while one
 * that succeeds queues TakeKeptLayers to run after the load. Every record sits in CATRecordList
 * from construction to destruction.
 */
#include "types/RefAnimCAT.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <string>

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "sdk/catbone.h"
#include "sdk/chunkio.h"
#include "sdk/fp.h"
#include "sdk/fpvalue.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "types/CATNodeEvents.h"
#include "types/typechunks.h"

namespace {

using typechunks::ReadString;
using typechunks::ReadValue;
using typechunks::WriteStringChunk;

// Room reserved ahead for a count read from a file: counts are hints, never more than this.
constexpr int kMaxReserved = 1024;
// The most sub-layers a CATMotion layer read from a file may ask for (each one is added to the
// rig after a reload).
constexpr int kMaxSubLayers = 1024;

// CATLimbName asks function kIsArmFunction of this interface whether the limb is an arm.
constexpr Interface_ID kLimbInterface{0x230756c7, 0x64d04246};
constexpr FunctionID kIsArmFunction = 12;

// CATLayerTypeFromText matches the read column and CATLayerMethodText gives the written column. So
// "Relative Local" maps to CATLayerRelativeLocal, which is written as "RelativeLocal"; unknown
// text and unknown types both fall back to Absolute.
constexpr struct {
    BYTE type;
    const wchar_t* read;
    const wchar_t* written;
} kLayerTypes[] = {
    {CATLayerAbsolute, L"Absolute", L"Absolute"},
    {CATLayerRelativeLocal, L"Relative Local", L"RelativeLocal"},
    {CATLayerRelativeWorld, L"Relative World", L"RelativeWorld"},
    {CATLayerCATMotion, L"CATMotion", L"CATMotion"},
};

// GetDataText joins the labels of the set bits in this table's order, each with its trailing
// comma.
constexpr struct {
    USHORT bit;
    const wchar_t* label;
} kParamLabels[] = {
    {CAT_PARAM_LAYERS, L"layers, "},
    {CAT_PARAM_COLORING, L"rigColoringMode, "},
    {CAT_PARAM_CATMODE, L"CATMode, "},
    {CAT_PARAM_UNITS, L"CATUnits, "},
    {CAT_PARAM_TRACKDISPLAY, L"TrackDisplay, "},
    {CAT_PARAM_LENGTHAXIS, L"LengthAxis, "},
    {CAT_PARAM_AUXNODE, L"AuxNode, "},
};

// A record read with a scene that kept the reference's rig takes the kept layers once every
// object is back, before the user changes any: a layer the user removes or adds later can no
// longer be told from the stored ones by place.
class TakeKeptLayersAfterLoad final : public PostLoadCallback {
public:
    // The host serial is captured now so that proc touches the record only if host::IsLive still
    // reports it under that serial. Each callback runs once and deletes itself.
    explicit TakeKeptLayersAfterLoad(RefAnimCAT* record)
        : record_(record), serial_(record->HostSerial()) {}
    void proc(ILoad*) override {
        if (host::IsLive(record_, serial_))
            if (Animatable* rig = record_->GetReference(0)) record_->TakeKeptLayers(rig);
        delete this;
    }

private:
    RefAnimCAT* record_;
    std::uint64_t serial_;
};

// Gives null for a null target, or when the interface found is not an FPInterface.
FPInterface* InterfaceOf(ReferenceTarget* target, Interface_ID id) {
    return target ? dynamic_cast<FPInterface*>(target->GetInterface(id)) : nullptr;
}

// A text result of a name function; the empty text for any other kind.
WStr TextOf(FPInterface* fpi, FunctionID fid) {
    FPValue result;
    if (!fpi || fpi->Invoke(fid, result) != FPS_OK) return WStr();
    if ((result.type == TYPE_TSTR_BV || result.type == TYPE_TSTR) && result.tstr)
        return *result.tstr;
    if (result.type == TYPE_STRING && result.s) return WStr(result.s);
    return WStr();
}

WStr Format(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    std::vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    return WStr(buffer);
}

// Writes the value's raw bytes, sizeof(T) of them. The loaders compare chunk lengths with the byte
// constants, so a field whose type changes alters every such check.
template <class T> IOResult Put(ISave* isave, const T& value) {
    ULONG written = 0;
    return isave->Write(&value, sizeof(T), &written);
}

// A listener line for an entry of a damaged record that the load skips.
void ReportSkipped(const wchar_t* what) {
    std::wstring line = L"-- A damaged CAT rig record entry is skipped: ";
    line += what;
    line += L"\n";
    the_listener->edit_stream->puts(line.c_str());
    the_listener->edit_stream->flush();
}

// A count from a file that only reserves room: a negative one is skipped (no room reserved);
// the room reserved is bounded.
IOResult GetCount(ILoad* iload, int& reserve, const wchar_t* what) {
    // For example, -5 is reported and reserves 0, 5000 reserves 1024, and a read failure gives
    // IO_ERROR.
    int count = 0;
    if (ReadValue(iload, count) != IO_OK) return IO_ERROR;
    if (count < 0) ReportSkipped(what);
    reserve = std::clamp(count, 0, kMaxReserved);
    return IO_OK;
}

// The names of a branch path (chunk 0x32: one inner chunk with the name count and one chunk per
// name, whatever their ids). A path whose count is negative, or that holds fewer names than it
// counts, or that has no inner chunk, comes back empty (skipped); a read error is answered.
IOResult LoadBranchPath(ILoad* iload, NamePath& path) {
    // With no inner chunk the path is left as passed in, and IO_OK is returned.
    if (iload->OpenChunk() != IO_OK) return IO_OK;
    int names = 0;
    IOResult res = ReadValue(iload, names);
    // A count that cannot be read or is negative empties the path, and the result of closing the
    // chunk is returned.
    if (res != IO_OK || names < 0) {
        path = NamePath();
        return iload->CloseChunk();
    }
    // One name per nested chunk. If the file runs out early, for example two names against a count
    // of 3, the path is emptied below.
    while (path.Count() < names) {
        if ((res = iload->OpenChunk()) == IO_END) break;
        if (res != IO_OK) return res;
        WStr name;
        if ((res = ReadString(iload, name)) != IO_OK) return res;
        path.Append(1, &name);
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    if (path.Count() < names) path = NamePath();
    return iload->CloseChunk();
}

// Holds targets for as long as it lives, so that the record may take its references off while
// its slots move without the host freeing a target that only the record references.
class KeepAlive : public ReferenceMaker {
public:
    // The slots match the indices of targets, and null entries take no reference. The destructor
    // drops all of them together.
    explicit KeepAlive(const std::vector<ReferenceTarget*>& targets) : refs_(targets.size()) {
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i]) ReplaceReference(static_cast<int>(i), targets[i]);
    }
    ~KeepAlive() override { DeleteAllRefs(); }
    int NumRefs() override { return static_cast<int>(refs_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = target;
    }

private:
    std::vector<ReferenceTarget*> refs_;
};

} // namespace

BYTE CATLayerTypeFromText(const WStr& text) {
    for (const auto& row : kLayerTypes)
        if (text == WStr(row.read)) return row.type;
    return CATLayerAbsolute;
}

WStr CATLayerMethodText(int type) {
    for (const auto& row : kLayerTypes)
        if (row.type == type) return WStr(row.written);
    return WStr(L"Absolute");
}

Tab<RefAnimCAT*>& CATRecordList() {
    // Created on first use and never deleted, so it outlives every record that removes itself from
    // it.
    static auto* list = new Tab<RefAnimCAT*>();
    return *list;
}

// Empty unless both interfaces are present. The name is the hub's name (the target of parameter 1
// in block 0), then "Arm" or "Leg", then the limb's own name: hub H, an arm and limb L give
// "HArmL". A failed arm query counts as a leg.
WStr CATLimbName(ReferenceTarget* limbControl) {
    FPInterface* limb = InterfaceOf(limbControl, kLimbInterface);
    FPInterface* control = InterfaceOf(limbControl, CAT_CONTROL_INTERFACE);
    if (!limb || !control) return WStr();
    WStr name;
    if (IParamBlock2* block = limbControl->GetParamBlock(0)) {
        ReferenceTarget* hub = block->GetReferenceTarget(1, 0);
        name += TextOf(InterfaceOf(hub, CAT_CONTROL_INTERFACE), CATCONTROL_FN_GET_NAME);
    }
    FPValue isArm;
    const bool arm = limb->Invoke(kIsArmFunction, isArm) == FPS_OK && isArm.i != 0;
    name += arm ? L"Arm" : L"Leg";
    name += TextOf(control, CATCONTROL_FN_GET_NAME);
    return name;
}

RefAnimCAT::RefAnimCAT() {
    RefAnimCAT* self = this;
    CATRecordList().Append(1, &self);
    CATNodeCallback::RecordAdded();
}

// Layers are cleared before limbs, and both release their references before the record leaves the
// list. RecordRemoved is passed the index the record had.
RefAnimCAT::~RefAnimCAT() {
    UnregisterNodeEvents();
    ClearLayers();
    ClearLimbs();
    ClearStringTab(createdIKTargets);
    ClearStringTab(createdUpNodes);
    Tab<RefAnimCAT*>& list = CATRecordList();
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == this) {
            list.Delete(i, 1);
            CATNodeCallback::RecordRemoved(i);
            break;
        }
}

WStr RefAnimCAT::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCAT));
}

// ---- References ------------------------------------------------------------------------------

int RefAnimCAT::NumRefs() {
    // For example, 3 layers and 2 limbs give 7 slots: 0 the base, 1 the marker, 2 to 4 path nodes,
    // 5 and 6 limb controls.
    return 2 + NumLayers() + NumLimbs();
}

RefTargetHandle RefAnimCAT::GetReference(int i) {
    // Negative indices go to the base as well; indices past the last limb give null.
    if (i <= 0) return RefAnim::GetReference(i);
    if (i == 1) return rigMarkerNode;
    const int layer = i - 2;
    if (layer < NumLayers()) return pathNodes[static_cast<std::size_t>(layer)];
    const int limb = layer - NumLayers();
    if (limb < NumLimbs()) return limbControls[static_cast<std::size_t>(limb)];
    return nullptr;
}

void RefAnimCAT::SetReference(int i, RefTargetHandle target) {
    if (i <= 0) {
        RefAnim::SetReference(i, target);
        return;
    }
    if (i == 1) {
        rigMarkerNode = target;
        return;
    }
    const int layer = i - 2;
    if (layer < NumLayers()) {
        pathNodes[static_cast<std::size_t>(layer)] = target;
        return;
    }
    const int limb = layer - NumLayers();
    if (limb < NumLimbs()) limbControls[static_cast<std::size_t>(limb)] = target;
}

// Only layer path nodes may be transferred: the marker and the limb controls never are.
BOOL RefAnimCAT::MayTransferReference(int i) {
    if (i <= 0) return RefAnim::MayTransferReference(i);
    if (i == 1) return FALSE;
    return i - 2 < NumLayers() ? TRUE : FALSE;
}

BOOL RefAnimCAT::DependsOnAnim(ReferenceTarget* target) {
    // Any node other than the rig marker counts as a dependency; null and non-nodes do not.
    if (!target || target == rigMarkerNode) return FALSE;
    return target->SuperClassID() == SCLASS_NODE ? TRUE : FALSE;
}

INode* RefAnimCAT::LayerPathNode(int i) {
    if (i < 0 || i >= NumLayers()) return nullptr;
    ReferenceTarget* node = pathNodes[static_cast<std::size_t>(i)];
    return node && node->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(node) : nullptr;
}

void RefAnimCAT::SetLayerPathNode(int i, INode* node) {
    if (i >= 0 && i < NumLayers()) ReplaceReference(2 + i, node);
}

ReferenceTarget* RefAnimCAT::LimbControl(int j) {
    return j >= 0 && j < NumLimbs() ? limbControls[static_cast<std::size_t>(j)] : nullptr;
}

void RefAnimCAT::DropLimbRefs() {
    // Slots are deleted from the last to the first, and only those holding a control.
    for (int j = NumLimbs() - 1; j >= 0; --j)
        if (limbControls[static_cast<std::size_t>(j)]) DeleteReference(2 + NumLayers() + j);
}

// The slot numbers come from the current layer count, so this must run after the layers have
// changed. controls needs at least NumLimbs entries.
void RefAnimCAT::PutLimbRefs(const std::vector<ReferenceTarget*>& controls) {
    for (int j = 0; j < NumLimbs(); ++j)
        if (controls[static_cast<std::size_t>(j)])
            ReplaceReference(2 + NumLayers() + j, controls[static_cast<std::size_t>(j)]);
}

// The slots behind a new layer move one up: the limbs' references are taken off and put back.
void RefAnimCAT::AppendLayer(const CATLayer& layer, INode* pathNode) {
    // KeepAlive holds the controls so that dropping the limb slots frees none that only this
    // record referenced. The drop uses the old slot numbers and the put-back uses the new ones.
    // With 1 layer and 1 limb, the limb moves from slot 3 to 4 and the new path node takes slot 3.
    std::vector<ReferenceTarget*> controls = limbControls;
    const KeepAlive keep(controls);
    DropLimbRefs();
    layers.push_back(std::make_unique<CATLayer>(layer));
    pathNodes.push_back(nullptr);
    PutLimbRefs(controls);
    if (pathNode) ReplaceReference(2 + NumLayers() - 1, pathNode);
}

void RefAnimCAT::AppendLimb(const CATLimb& limb, ReferenceTarget* control) {
    // Limb slots come last, so no other slot moves.
    limbs.push_back(std::make_unique<CATLimb>(limb));
    limbControls.push_back(nullptr);
    if (control) ReplaceReference(2 + NumLayers() + NumLimbs() - 1, control);
}

void RefAnimCAT::ClearLimbs() {
    DropLimbRefs();
    limbs.clear();
    limbControls.clear();
}

void RefAnimCAT::ClearLayers() {
    std::vector<ReferenceTarget*> controls = limbControls;
    const KeepAlive keep(controls);
    DropLimbRefs();
    // Path node slots are deleted from the last to the first, then the limbs go back at slots 2+j.
    for (int i = NumLayers() - 1; i >= 0; --i)
        if (pathNodes[static_cast<std::size_t>(i)]) DeleteReference(2 + i);
    layers.clear();
    pathNodes.clear();
    PutLimbRefs(controls);
}

// ---- Cloning ---------------------------------------------------------------------------------

RefTargetHandle RefAnimCAT::Clone(RemapDir& remap) {
    // The copy shares the original's layer path nodes, but its limbs start with no control.
    auto* copy = new RefAnimCAT();
    BaseClone(this, copy, remap);
    // Every stored value travels, so that a copy never writes a value it did not take.
    copy->overriddenParams = overriddenParams;
    for (int i = 0; i < NumLayers(); ++i)
        copy->AppendLayer(Layer(i), LayerPathNode(i));
    copy->layerIndexA = layerIndexA;
    copy->layerIndexB = layerIndexB;
    copy->rigColoringMode = rigColoringMode;
    copy->CATMode = CATMode;
    copy->CATUnits = CATUnits;
    copy->TrackDisplay = TrackDisplay;
    copy->LengthAxis = LengthAxis;
    copy->hasAuxNode = hasAuxNode;
    copy->rigNodeCount = rigNodeCount;
    copy->boneCount = boneCount;
    copy->hasCATMotionLayer = hasCATMotionLayer;
    for (int j = 0; j < NumLimbs(); ++j) {
        copy->AppendLimb(Limb(j), nullptr);
        // The footprints noted are the original's nodes.
        copy->Limb(j).createdFootprints.clear();
    }
    copy->createdIKTargets = CopyStringTab(createdIKTargets);
    copy->createdUpNodes = CopyStringTab(createdUpNodes);
    // The file's layers travel; the live ones are the original's.
    copy->fileLayerNames = fileLayerNames;
    copy->fileLayersKnown = fileLayersKnown;
    copy->fileLayerValues = fileLayerValues;
    copy->fileValuesUnknown = fileValuesUnknown;
    copy->filePathNodes = filePathNodes;
    copy->fileIndexA = fileIndexA;
    copy->fileIndexB = fileIndexB;
    return copy;
}

// ---- Scene files -----------------------------------------------------------------------------

IOResult RefAnimCAT::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    IOResult res = SaveBase(isave);
    isave->EndChunk();
    if (res != IO_OK) return res;

    isave->BeginChunk(kHeaderChunk);
    // A braced list evaluates its elements left to right, so every field is written in the order
    // LoadHeader reads them. A failure is returned only after the chunk is closed. The counts
    // written here only reserve room on load; the entries come from their own chunks.
    const IOResult header[] = {
        Put(isave, overriddenParams),
        Put(isave, static_cast<int>(NumLayers())),
        Put(isave, layerIndexA),
        Put(isave, layerIndexB),
        Put(isave, rigColoringMode),
        Put(isave, CATMode),
        Put(isave, CATUnits),
        Put(isave, TrackDisplay),
        Put(isave, LengthAxis),
        Put(isave, hasAuxNode),
        Put(isave, static_cast<int>(NumLimbs())),
        Put(isave, createdIKTargets.Count()),
        Put(isave, createdUpNodes.Count()),
    };
    isave->EndChunk();
    for (IOResult r : header)
        if (r != IO_OK) return r;

    isave->BeginChunk(kCountsChunk);
    res = Put(isave, rigNodeCount);
    if (res == IO_OK) res = Put(isave, boneCount);
    isave->EndChunk();
    if (res != IO_OK) return res;

    for (int i = 0; i < NumLayers(); ++i) {
        isave->BeginChunk(kLayerChunk);
        res = SaveLayer(isave, i);
        isave->EndChunk();
        if (res != IO_OK) return res;
    }
    // Only the two flags of a limb are saved, as ints of 0 or 1, which gives the 8 bytes LoadLimb
    // checks for.
    for (int j = 0; j < NumLimbs(); ++j) {
        isave->BeginChunk(kLimbChunk);
        isave->BeginChunk(kLimbFlagsChunk);
        res = Put(isave, Limb(j).hasIKTarget ? 1 : 0);
        if (res == IO_OK) res = Put(isave, Limb(j).hasUpNode ? 1 : 0);
        isave->EndChunk();
        isave->EndChunk();
        if (res != IO_OK) return res;
    }
    for (int k = 0; k < createdIKTargets.Count(); ++k)
        if ((res = WriteStringChunk(isave, kIKTargetChunk, *createdIKTargets[k])) != IO_OK)
            return res;
    for (int k = 0; k < createdUpNodes.Count(); ++k)
        if ((res = WriteStringChunk(isave, kUpNodeChunk, *createdUpNodes[k])) != IO_OK) return res;
    // Without known file layers no names chunk is written, so a reload leaves fileLayersKnown at
    // what the new record starts with.
    if (!fileLayersKnown) return IO_OK;
    isave->BeginChunk(kFileLayerNamesChunk);
    for (const WStr& name : fileLayerNames)
        if ((res = WriteStringChunk(isave, kFileLayerNameChunk, name)) != IO_OK) break;
    isave->EndChunk();
    return res;
}

// Chunks with other ids are skipped. The names replace the stored ones only when the chunk's end
// is reached; an error leaves the previous names and flag.
IOResult RefAnimCAT::LoadFileLayerNames(ILoad* iload) {
    std::vector<WStr> names;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kFileLayerNameChunk) {
            WStr name;
            if ((res = ReadString(iload, name)) != IO_OK) return res;
            names.push_back(name);
        }
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    if (res != IO_END) return res;
    fileLayerNames = std::move(names);
    fileLayersKnown = true;
    return IO_OK;
}

// Writes the name, the values, the file index and change bits, and then, for a CATMotion layer
// only, the motion values and one branch chunk per path, each holding its count followed by its
// names.
IOResult RefAnimCAT::SaveLayer(ISave* isave, int i) {
    const CATLayer& layer = Layer(i);
    IOResult res = WriteStringChunk(isave, kLayerNameChunk, layer.name);
    if (res != IO_OK) return res;
    isave->BeginChunk(kLayerValuesChunk);
    const IOResult values[] = {
        Put(isave, layer.enabled),  Put(isave, layer.color[0]),   Put(isave, layer.color[1]),
        Put(isave, layer.color[2]), Put(isave, layer.removeDisp), Put(isave, layer.transformNodeOn),
        Put(isave, layer.type),
    };
    isave->EndChunk();
    for (IOResult r : values)
        if (r != IO_OK) return r;
    isave->BeginChunk(kLayerFileChunk);
    res = Put(isave, layer.fileIndex);
    if (res == IO_OK) res = Put(isave, layer.changed);
    isave->EndChunk();
    if (res != IO_OK) return res;
    if (layer.type != CATLayerCATMotion) return IO_OK;
    isave->BeginChunk(kCATMotionChunk);
    const IOResult motion[] = {
        Put(isave, layer.numSubLayers),
        Put(isave, layer.walkMode),
        Put(isave, layer.stepMasks),
        Put(isave, static_cast<int>(layer.notWeldedBranches.size())),
    };
    isave->EndChunk();
    for (IOResult r : motion)
        if (r != IO_OK) return r;
    for (const NamePath& path : layer.notWeldedBranches) {
        isave->BeginChunk(kBranchChunk);
        isave->BeginChunk(kBranchNamesChunk);
        res = Put(isave, path.Count());
        for (int k = 0; res == IO_OK && k < path.Count(); ++k)
            res = WriteStringChunk(isave, kBranchNameChunk, path[k]);
        isave->EndChunk();
        isave->EndChunk();
        if (res != IO_OK) return res;
    }
    return IO_OK;
}

IOResult RefAnimCAT::LoadHeader(ILoad* iload) {
    // The header must have exactly the saved length. Values are read straight into the members, so
    // a failed read leaves them partly set, and Load then clears layers and limbs.
    if (iload->CurChunkLength() != kHeaderBytes) return IO_ERROR;
    int layerCount = 0;
    int limbCount = 0;
    int ikCount = 0;
    int upCount = 0;
    if (ReadValue(iload, overriddenParams) != IO_OK ||
        GetCount(iload, layerCount, L"a negative layer count") != IO_OK ||
        ReadValue(iload, layerIndexA) != IO_OK || ReadValue(iload, layerIndexB) != IO_OK ||
        ReadValue(iload, rigColoringMode) != IO_OK || ReadValue(iload, CATMode) != IO_OK ||
        ReadValue(iload, CATUnits) != IO_OK || ReadValue(iload, TrackDisplay) != IO_OK ||
        ReadValue(iload, LengthAxis) != IO_OK || ReadValue(iload, hasAuxNode) != IO_OK ||
        GetCount(iload, limbCount, L"a negative limb count") != IO_OK ||
        GetCount(iload, ikCount, L"a negative count of created IK targets") != IO_OK ||
        GetCount(iload, upCount, L"a negative count of created up nodes") != IO_OK)
        return IO_ERROR;
    layers.reserve(layers.size() + static_cast<std::size_t>(layerCount));
    limbs.reserve(limbs.size() + static_cast<std::size_t>(limbCount));
    return IO_OK;
}

IOResult RefAnimCAT::LoadLayer(ILoad* iload, CATLayer& layer) {
    IOResult res;
    // Sub-chunks may come in any order, and unknown ids are skipped.
    while ((res = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
        case kLayerNameChunk:
            res = ReadString(iload, layer.name);
            break;
        case kLayerValuesChunk:
            if (iload->CurChunkLength() != kLayerValuesBytes) {
                res = IO_ERROR;
                break;
            }
            if (ReadValue(iload, layer.enabled) != IO_OK ||
                ReadValue(iload, layer.color[0]) != IO_OK ||
                ReadValue(iload, layer.color[1]) != IO_OK ||
                ReadValue(iload, layer.color[2]) != IO_OK ||
                ReadValue(iload, layer.removeDisp) != IO_OK ||
                ReadValue(iload, layer.transformNodeOn) != IO_OK ||
                ReadValue(iload, layer.type) != IO_OK)
                res = IO_ERROR;
            break;
        case kLayerFileChunk: {
            int fileIndex = -1;
            USHORT changed = 0;
            if (iload->CurChunkLength() != kLayerFileBytes ||
                ReadValue(iload, fileIndex) != IO_OK || ReadValue(iload, changed) != IO_OK) {
                res = IO_ERROR;
                break;
            }
            // An index below -1, such as -7, becomes -1. Change bits outside CAT_LAYER_ALL are
            // dropped.
            layer.fileIndex = fileIndex >= -1 ? fileIndex : -1;
            layer.changed = changed & CAT_LAYER_ALL;
            break;
        }
        case kCATMotionChunk: {
            int branches = 0;
            // The values are read into a temporary, so a rejected sub-layer count, such as 2000,
            // leaves the layer's motion values and branch reserve as they were. The load goes on.
            CATLayer motion;
            if (iload->CurChunkLength() != kCATMotionBytes ||
                ReadValue(iload, motion.numSubLayers) != IO_OK ||
                ReadValue(iload, motion.walkMode) != IO_OK ||
                ReadValue(iload, motion.stepMasks) != IO_OK ||
                GetCount(iload, branches, L"a negative count of branch paths") != IO_OK) {
                res = IO_ERROR;
                break;
            }
            // The sub-layers are added to the rig one by one after a reload.
            if (motion.numSubLayers < 0 || motion.numSubLayers > kMaxSubLayers) {
                ReportSkipped(L"a CATMotion layer's sub-layer count");
                break;
            }
            layer.numSubLayers = motion.numSubLayers;
            layer.walkMode = motion.walkMode;
            layer.stepMasks = motion.stepMasks;
            layer.notWeldedBranches.reserve(static_cast<std::size_t>(branches));
            break;
        }
        case kBranchChunk: {
            NamePath path;
            res = LoadBranchPath(iload, path);
            if (res != IO_OK) break;
            // An emptied path is reported and not kept.
            if (path.Count() > 0)
                layer.notWeldedBranches.push_back(std::move(path));
            else
                ReportSkipped(L"a branch path that does not hold the names it counts");
            break;
        }
        default:
            break;
        }
        // On an error the chunk is left open and the error is returned.
        if (res != IO_OK) return res;
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    return res == IO_END ? IO_OK : res;
}

IOResult RefAnimCAT::LoadLimb(ILoad* iload, CATLimb& limb) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        // The flags chunk must be exactly two ints; any nonzero value counts as set. Other chunks
        // are skipped.
        if (iload->CurChunkID() == kLimbFlagsChunk) {
            int ik = 0;
            int up = 0;
            if (iload->CurChunkLength() != 8 || ReadValue(iload, ik) != IO_OK ||
                ReadValue(iload, up) != IO_OK)
                return IO_ERROR;
            limb.hasIKTarget = ik != 0 ? 1 : 0;
            limb.hasUpNode = up != 0 ? 1 : 0;
        }
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    return res == IO_END ? IO_OK : res;
}

IOResult RefAnimCAT::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            res = RefAnim::Load(iload);
            break;
        case kHeaderChunk:
            res = LoadHeader(iload);
            break;
        case kCountsChunk:
            if (iload->CurChunkLength() != 8 || ReadValue(iload, rigNodeCount) != IO_OK ||
                ReadValue(iload, boneCount) != IO_OK)
                res = IO_ERROR;
            break;
        // The path node slot starts null, so the layer and the slot vectors keep equal length.
        case kLayerChunk: {
            // A layer is appended with what it read; an error of its own still ends the load.
            CATLayer layer;
            res = LoadLayer(iload, layer);
            layers.push_back(std::make_unique<CATLayer>(std::move(layer)));
            pathNodes.push_back(nullptr);
            break;
        }
        case kLimbChunk: {
            CATLimb limb;
            res = LoadLimb(iload, limb);
            // A limb that failed to load is not kept, so limbs and limbControls stay the same
            // length.
            if (res == IO_OK) {
                limbs.push_back(std::make_unique<CATLimb>(limb));
                limbControls.push_back(nullptr);
            }
            break;
        }
        case kFileLayerNamesChunk:
            res = LoadFileLayerNames(iload);
            break;
        case kIKTargetChunk:
        case kUpNodeChunk: {
            WStr name;
            res = ReadString(iload, name);
            if (res == IO_OK) {
                WStr* entry = new WStr(name);
                (iload->CurChunkID() == kIKTargetChunk ? createdIKTargets : createdUpNodes)
                    .Append(1, &entry);
            }
            break;
        }
        default:
            break;
        }
        if (res != IO_OK) break;
        if ((res = iload->CloseChunk()) != IO_OK) break;
    }
    // Only a load that reaches the end queues the callback that takes the kept layers once every
    // object is back.
    if (res == IO_END) {
        iload->RegisterPostLoadCallback(new TakeKeptLayersAfterLoad(this));
        return IO_OK;
    }
    // Every layer and limb goes, including those read before the failure. Header values and
    // created names stay as read.
    ClearLimbs();
    ClearLayers();
    return res;
}

// ---- Debug text ------------------------------------------------------------------------------

WStr RefAnimCAT::GetDataText() {
    // The CATMotion values and branches are listed only for CATMotion layers. A limb without a
    // control is shown as Undefined.
    WStr text = RefAnim::GetDataText();
    text += L"\n\nCAT Layers: ";
    for (int i = 0; i < NumLayers(); ++i) {
        const CATLayer& l = Layer(i);
        text += Format(L"\n\nLayer #%d\n name:", i);
        text += l.name;
        text += Format(L"\n enabled:%d\n type:%d\n color:(%f,%f,%f)\n removeDisp%d\n "
                       L"transformNodeOn:%d",
                       l.enabled, static_cast<int>(l.type), l.color[0], l.color[1], l.color[2],
                       l.removeDisp, l.transformNodeOn);
        if (l.type != CATLayerCATMotion) continue;
        text += Format(L"\n numSubLayers:%d\n walkMode:%d\n PathNode:%d\n stepMasks:%d\n "
                       L"notWeldedBranches:\n",
                       l.numSubLayers, static_cast<int>(l.walkMode),
                       AddressNumber(LayerPathNode(i)), l.stepMasks);
        if (l.notWeldedBranches.empty()) text += L"  none\n";
        for (const NamePath& path : l.notWeldedBranches) {
            text += L"  ";
            for (int k = 0; k < path.Count(); ++k) {
                text += path[k];
                text += L", ";
            }
            text += L"\n";
        }
    }
    text += L"\n\nCAT Limbs: ";
    for (int j = 0; j < NumLimbs(); ++j) {
        const CATLimb& limb = Limb(j);
        ReferenceTarget* control = LimbControl(j);
        if (control) {
            text += Format(L"\nLimb #%d, control: %d, name: ", j, AddressNumber(control));
            text += CATLimbName(control);
            text += Format(L", hasIKTarget: %d, hasUpNode: %d", limb.hasIKTarget ? 1 : 0,
                           limb.hasUpNode ? 1 : 0);
        } else {
            text += Format(L"\nLimb #%d, control: Undefined, name: None, hasIKTarget: %d, "
                           L"hasUpNode: %d",
                           j, limb.hasIKTarget ? 1 : 0, limb.hasUpNode ? 1 : 0);
        }
    }
    text += L"\n\nCreated IKTargets: ";
    for (int k = 0; k < createdIKTargets.Count(); ++k) {
        text += L"\n";
        text += *createdIKTargets[k];
    }
    text += L"\n\nCreated UpNodes: ";
    for (int k = 0; k < createdUpNodes.Count(); ++k) {
        text += L"\n";
        text += *createdUpNodes[k];
    }
    text += L"\n\nOverridden Params: ";
    // "none, " for no bits set; otherwise the labels of the set bits.
    if (overriddenParams == 0) text += L"none, ";
    for (const auto& [bit, label] : kParamLabels)
        if (overriddenParams & bit) text += label;
    return text;
}

namespace {

class RefAnimCATClassDesc : public TorvanesClassDesc {
public:
    RefAnimCATClassDesc()
        : TorvanesClassDesc(L"RefAnimCAT", IDS_CLASS_REFANIMCAT, REFANIM_SUPERCLASS_ID,
                            RefAnimCAT::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCAT(); }
};

} // namespace

ClassDesc2* GetRefAnimCATDesc() {
    // One descriptor instance, made on the first call.
    static RefAnimCATClassDesc theDesc;
    return &theDesc;
}
