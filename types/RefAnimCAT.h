#pragma once
// The record of a CAT rig's controller: what the user changed locally on a referenced rig (its
// layers with their CATMotion settings, the IK targets and up nodes created on limbs, six rig
// parameters and the extra rig node), kept in the record and in the scene file.
//
// The layers are kept as entries: each stored layer knows its place in the file's list as last
// loaded, or that the user added it, and which of its values the user changed; a file layer no
// entry stands for is one the user removed. A reload finds the file's layers again by name and
// place, and puts only the user's changes into them, so the file's new layers and its changes to
// values the user left arrive.
//
// References (L layers, M limbs, the layout shifting with both counts): 0 the rig controller,
// 1 the rig's marker node, 2 + i the path node of layer i, 2 + L + j the controller of limb j.
// Every record is listed in CATRecordList from construction to destruction.
//
// The nodes of a locally created IK target or up node belong to the reference: the target and
// the footprint nodes that come with it get node records, so that they leave with the
// reference at an unload and are made once at the next load; the footprints also go when the
// user deletes the target. The record asks for the rig's nodes once per capture and override,
// and waits for the load's after-override pass once per load.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/stringtab.h"
#include "refanim/RefAnim.h"
#include "sdk/notify.h"
#include "sdk/sceneevents.h"
#include "types/CATLayerRecords.h"

class CATNodeCallback;
struct CATRenameWatch;

// Layer methods as the record stores them.
enum CATLayerType : BYTE {
    CATLayerAbsolute = 0,
    CATLayerRelativeLocal = 1,
    CATLayerRelativeWorld = 2,
    CATLayerCATMotion = 3,
};

// The method text a layer answers ("Relative Local") as a type; any other text is Absolute.
BYTE CATLayerTypeFromText(const WStr& text);
// The method text a new layer is added with ("RelativeLocal"); unknown types are "Absolute".
WStr CATLayerMethodText(int type);

// Bits of CATLayer::changed: the values of a layer of the file that the user changed.
constexpr USHORT CAT_LAYER_NAME = 1;
constexpr USHORT CAT_LAYER_ENABLED = 2;
constexpr USHORT CAT_LAYER_COLOR = 4;
constexpr USHORT CAT_LAYER_REMOVEDISP = 8;
constexpr USHORT CAT_LAYER_TRANSFORMNODE = 16;
// The CATMotion values: sub-layers, walk mode, step masks, branches and path node.
constexpr USHORT CAT_LAYER_MOTION = 32;
constexpr USHORT CAT_LAYER_ALL = 63;

// One layer of the rig. A branch path is a list of sub-animatable names from the layer's
// CATMotion data down to a branch whose leaves are not welded. A layer of the file knows its
// place in the file's list as last loaded (fileIndex) and which of its values the user changed;
// a layer the user added has fileIndex -1 and puts back all of its values.
struct CATLayer {
    WStr name;
    int enabled = 0;
    BYTE type = CATLayerAbsolute;
    float color[3] = {0.0f, 0.0f, 0.0f};
    int removeDisp = 0;
    int transformNodeOn = 0;
    int numSubLayers = 0;
    std::vector<NamePath> notWeldedBranches;
    BYTE walkMode = 0;
    int stepMasks = 0;
    int fileIndex = -1;
    USHORT changed = 0;
    // The path node is a reference of the record (see RefAnimCAT).
};

// One limb (arm or leg) of the rig; its controller is a reference of the record. The footprint
// nodes of a locally created IK target are noted while it lives (by node and the host's serial;
// not saved).
struct CATLimb {
    int hasIKTarget = 0;
    int hasUpNode = 0;
    std::vector<std::pair<INode*, std::uint64_t>> createdFootprints;
};

// Bits of overriddenParams.
constexpr USHORT CAT_PARAM_LAYERS = 1;
constexpr USHORT CAT_PARAM_COLORING = 2;
constexpr USHORT CAT_PARAM_CATMODE = 4;
constexpr USHORT CAT_PARAM_UNITS = 8;
constexpr USHORT CAT_PARAM_TRACKDISPLAY = 16;
constexpr USHORT CAT_PARAM_LENGTHAXIS = 32;
constexpr USHORT CAT_PARAM_AUXNODE = 64;

class RefAnimCAT : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3002b, 0};

    // Scene-file chunks after the base chunks (REFANIM_BASE_CHUNK).
    static constexpr USHORT kHeaderChunk = 0x2a;
    static constexpr USHORT kLayerChunk = 0x2b;
    static constexpr USHORT kLimbChunk = 0x2c;
    static constexpr USHORT kIKTargetChunk = 0x2d;
    static constexpr USHORT kUpNodeChunk = 0x2e;
    static constexpr USHORT kLayerNameChunk = 0x2f;
    static constexpr USHORT kLayerValuesChunk = 0x30;
    static constexpr USHORT kCATMotionChunk = 0x31;
    static constexpr USHORT kBranchChunk = 0x32;
    static constexpr USHORT kBranchNamesChunk = 0x33;
    static constexpr USHORT kBranchNameChunk = 0x34;
    static constexpr USHORT kLimbFlagsChunk = 0x35;
    static constexpr USHORT kCountsChunk = 0x36;
    // Within a layer: its place in the file's list and its changed values (read when present).
    static constexpr USHORT kLayerFileChunk = 0x37;
    // The names of the file's layers as last loaded, one chunk 0x39 each (read when present; a
    // record without it rebuilds the whole layer list after a reload, as older scenes did).
    static constexpr USHORT kFileLayerNamesChunk = 0x38;
    static constexpr USHORT kFileLayerNameChunk = 0x39;
    static constexpr ULONG kLayerFileBytes = 6;
    static constexpr ULONG kHeaderBytes = 38;
    static constexpr ULONG kLayerValuesBytes = 25;
    static constexpr ULONG kCATMotionBytes = 13;

    RefAnimCAT();
    ~RefAnimCAT() override;

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;

    BOOL MayTransferReference(int i) override;
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    void AfterOverride() override;
    // After an Overwrite the file holds the created IK targets and up nodes: they are no longer
    // made at a load.
    void AdoptWrittenState() override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    // The layer stack (sub-animatable 2) is the record's own: no record is made below it.
    BOOL CanOverride(int subIndex) override;
    WStr GetDataText() override;

    // ---- Capture and change detection ------------------------------------------------------
    // Each capture reads one rig value into its field and marks nothing; a missing interface
    // gives 0 (1.0 for the units; the aux-node flag then stays as it is).
    void CaptureRigColoringMode();
    void CaptureCATMode();
    void CaptureCATUnits();
    void CaptureTrackDisplay();
    void CaptureLengthAxis();
    void CaptureHasAuxNode();
    void UpdateLiveLayerCount();
    // A capture plus the change rule: a value whose bit is clear and that changed marks the
    // record Modified and sets the bit.
    void CheckRigColoringMode();
    void CheckCATMode();
    void CheckTrackDisplay();
    // Captures the layers of the rig anew (the path nodes become references), each with its
    // place in the file's list and the values the user changed.
    void CollectLayers(Animatable* rig);
    // Takes the rig's layers as the file's: their names, values and live layers.
    void TakeFileLayers(Animatable* rig);
    // A record read from a scene knows the file's layer names, not their values. While the rig
    // it looks at is the one the scene kept (a reference kept in the scene: one live layer per
    // stored layer), each live layer is the stored layer at its place, and the file's values are
    // the live ones where the user left them and the file's name; a value the user had changed
    // stays changed until a load brings the file's own. Nothing is done otherwise. A record read
    // from a scene does it once the load ends, before any edit of the user's moves the layers.
    void TakeKeptLayers(Animatable* rig);
    // Captures the layers; the layers are an override while they differ from the file's.
    void CheckLayers();
    // Whether the stored layers differ from the file's: a layer added or removed, a value
    // changed, another selected or solo layer.
    bool LayersDifferFromFile() const;
    // The branch paths of a CATMotion layer whose leaves are not welded.
    void CollectNotWeldedBranches(Animatable* layer, std::vector<NamePath>& out);
    // After a structure change of the rig: notes a changed layer count on a CATMotion rig.
    void CheckCATMotionLayers();
    // Captures the limbs of the rig anew (the limb controllers become references).
    void CollectLimbs(Animatable* rig);
    // Follows an IK target or up node created or deleted on limb j. A created IK target's
    // footprints get node records; when the target goes while no operation runs, they go too.
    void CheckLimbTargets(int j);
    // Notes the footprints of limb j's IK target when it is a locally created one.
    void NoteCreatedFootprints(int j);
    // Reference 1 becomes the rig's marker node (the first node of a marker controller among
    // the rig's nodes); nothing changes without a rig interface.
    void SetRigMarkerNode(FPInterface* rig, const Tab<INode*>& nodes);
    // Counts the rig's nodes and CAT bones, the structure the bone guard holds (both 0 without
    // a rig interface).
    void CaptureRigStructure(FPInterface* rig, const Tab<INode*>& nodes);

    // ---- The bone-structure guard, node events and footprints ------------------------------
    // Refuses a change of the rig's bone count that is no undo or redo of the host's.
    void RefuseBoneChange();
    // During an unload every footprint node holds an identity placeholder controller.
    void SetFootprintPlaceholders();
    ReferenceTarget* GetRigMarkerNode() { return rigMarkerNode; }
    int NumRenameWatches() const { return static_cast<int>(renameWatches.size()); }

    // ---- Override after a reload -----------------------------------------------------------
    // Re-creates the locally created IK targets and up nodes on every limb of their name.
    void ApplyLimbTargets(Animatable* rig);
    // Puts the stored layers into the reloaded rig's: the file's layers the user removed go,
    // the values the user changed are written, the user's layers are inserted before the
    // file's layer they stood before; the file's new layers stay.
    void ApplyLayers(Animatable* rig);
    // Drops the records below the rig's layer stack that scenes of earlier versions hold: the
    // stack is this record's own.
    void DropRecordsBelowLayers(Animatable* rig);
    // Takes the reloaded rig's layers as the file's and notes where each stored layer stands
    // among them (the stored layers are the file's as last loaded, in place).
    void PlaceLayersAsFile(Animatable* rig);
    // Moves owner's records of the rig layers at levels, once per load, from the stored layer
    // they stood for to its place after this load's override (nothing before it).
    void MoveLayerRecords(RefBase* owner, const std::vector<CATLayerLevel>& levels);
    // The record of the rig whose parent node is catParent in helper: the record of the node's
    // own record, or, while the node has none, the one whose owner bears its name.
    static RefAnimCAT* OfRig(INode* catParent, TorvanesHelper* helper);
    // Marks the record Modified (without undo) so that a load keeps it: the rig nodes hold the
    // user's animation in the rig's layers, whose records the record places.
    void KeepForLayerRecords();
    // Rebuilds the rig's layers from the stored ones (a record without the file's layer names).
    void RebuildLayers(Animatable* rig);
    int NumFileLayers() const { return static_cast<int>(fileLayerNames.size()); }
    const WStr& FileLayerName(int i) const { return fileLayerNames[static_cast<std::size_t>(i)]; }
    // Hands the branch paths to a CATMotion layer through a branch file.
    void ApplyNotWeldedBranches(Animatable* layer, const std::vector<NamePath>& branches);

    // ---- The stored data ----------------------------------------------------------------------
    // Layers and limbs keep their reference slots in step with the lists.
    int NumLayers() const { return static_cast<int>(layers.size()); }
    CATLayer& Layer(int i) { return *layers[static_cast<std::size_t>(i)]; }
    INode* LayerPathNode(int i);
    void SetLayerPathNode(int i, INode* node);
    void AppendLayer(const CATLayer& layer, INode* pathNode);
    int NumLimbs() const { return static_cast<int>(limbs.size()); }
    CATLimb& Limb(int j) { return *limbs[static_cast<std::size_t>(j)]; }
    ReferenceTarget* LimbControl(int j);
    void AppendLimb(const CATLimb& limb, ReferenceTarget* control);
    // Gives the layers of the node's layer transform controller (reference 0 of its transform
    // controller) records of the node's record, under "TM", "LayerTrans", "L" (3, 2, r + 1).
    void AddLayerTransRecords(INode* node);

    // Drops every layer and limb with their references.
    void ClearLayers();
    void ClearLimbs();

    USHORT overriddenParams = 0;
    int layerIndexA = 0;
    int layerIndexB = 0;
    BYTE rigColoringMode = 0;
    BYTE CATMode = 0;
    float CATUnits = 1.0f;
    BYTE TrackDisplay = 0;
    BYTE LengthAxis = 0;
    int liveLayerCount = 0;
    int catMotionCountChanged = 0;
    int hasCATMotionLayer = 0;
    WStrTab createdIKTargets;
    WStrTab createdUpNodes;
    int hasAuxNode = 0;
    int rigNodeCount = 0;
    int boneCount = 0;
    int overrideDone = 0;
    // Whether the last node created or deleted since the record was made came from an undo or
    // redo (the watch all records share keeps it).
    int holdRestoring = 0;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    friend struct CATRenameWatch;
    friend class CATNodeCallback;
    // The handlers of the watch all records share (param unused): a node created, a node
    // deleted; each notes the hold's state in every record.
    static void WatchNewBoneNode(void* param, NotifyInfo* info);
    static void NoteHoldRestoring(void* param, NotifyInfo* info);
    static void NoteHoldState(int restoring);
    // Ends the record's rename watches.
    void UnregisterNodeEvents();
    // Marks the record Modified (with undo) unless it is.
    void MarkRigModified();
    void SetParamBit(USHORT bit, bool on);
    // Waits for the after-override pass of the load under way, unless it waits already.
    void WaitForAfterOverride();
    // Deletes the noted footprints of limb j's created IK target (undoably while holding).
    void DeleteCreatedFootprints(int j);
    // The change rule of one value: compares before and after the capture.
    template <class T> void CheckValue(T& field, USHORT bit, void (RefAnimCAT::*capture)());
    FPInterface* Rig();
    FPInterface* LayerRoot();
    Animatable* LayerRootAnim();

    IOResult SaveLayer(ISave* isave, int i);
    IOResult LoadLayer(ILoad* iload, CATLayer& layer);
    IOResult LoadLimb(ILoad* iload, CATLimb& limb);
    IOResult LoadHeader(ILoad* iload);
    // Takes the limbs' references off, last first (the list keeps its entries).
    void DropLimbRefs();
    // Puts controls (one per limb) on the limbs' slots behind the present layers.
    void PutLimbRefs(const std::vector<ReferenceTarget*>& controls);

    ReferenceTarget* rigMarkerNode = nullptr;
    std::vector<std::unique_ptr<CATLayer>> layers;
    std::vector<ReferenceTarget*> pathNodes; // one per layer
    std::vector<std::unique_ptr<CATLimb>> limbs;
    std::vector<ReferenceTarget*> limbControls; // one per limb
    std::vector<std::unique_ptr<CATRenameWatch>> renameWatches;
    // Where the record stands in its helper's after-override list, -1 before it waits.
    int waitingAt = -1;
    // Where each stored layer stands after this load's override (-1: gone), once the override
    // placed the layers; the records whose rig layer records moved since (by the host's serial).
    std::vector<int> layerPlaces;
    bool layersPlaced = false;
    std::vector<std::pair<RefBase*, std::uint64_t>> movedOwners;
    void ForgetLayerPlaces();

    // The file's layers as last loaded: names (saved), and this session's values, path nodes
    // and selected and solo layers, against which a layer's values count as the user's.
    std::vector<WStr> fileLayerNames;
    bool fileLayersKnown = false;
    std::vector<CATLayer> fileLayerValues;
    // Per file layer, the values whose file value this session has not seen (they count as
    // changed); empty when every one is known.
    std::vector<USHORT> fileValuesUnknown;
    std::vector<std::pair<INode*, std::uint64_t>> filePathNodes;
    int fileIndexA = 0;
    int fileIndexB = 0;
    // The live layers that are the file's, by the host's serial, with their place in its list.
    struct LiveFileLayer {
        Animatable* layer;
        std::uint64_t serial;
        int fileIndex;
    };
    std::vector<LiveFileLayer> liveFileLayers;
    // Where each layer of the file's list as last loaded (before, with the values known of it)
    // stands in the file's list that TakeFileLayers took since: its name first, in order, then
    // its method and the values known of it; a layer the file renamed or moved by its name and
    // place. -1 for a layer gone, and for one that nothing tells apart from another of its name
    // (named once in the listener when the user changed it or removed it).
    std::vector<int> PlaceFileLayers(const std::vector<WStr>& before,
                                     const std::vector<CATLayer>& beforeValues,
                                     const std::vector<USHORT>& beforeUnknown);
    // The values known of each layer of the file's list as last loaded, with the bits that are
    // not: this session's values where it loaded the file, else the stored layers' own values
    // the user left.
    void KnownFileLayerValues(std::vector<CATLayer>& values, std::vector<USHORT>& unknown) const;
    // Tells the user that the changes to the layer named name were not applied.
    void ReportUnplacedLayer(const WStr& name);
    // The place in the file's list of a live layer; -1 for a layer the user added.
    int FileIndexOf(Animatable* layer, int position) const;
    // Which values of a captured layer differ from its file layer's.
    USHORT ChangesFromFile(const CATLayer& layer, INode* pathNode) const;
    // Writes the values of bits of a stored layer into the live layer at position.
    void ApplyLayerValues(Animatable* root, int position, int k, USHORT bits);
    IOResult LoadFileLayerNames(ILoad* iload);
    // A live layer's values into out; false (out left alone) without the CAT control interface.
    bool ReadLiveLayer(Animatable* layer, CATLayer& out, INode*& pathNode);
};

// Every RefAnimCAT in construction order.
Tab<RefAnimCAT*>& CATRecordList();

// The key of a limb in the created-name lists: the hub's name, "Arm" or "Leg", the limb's name;
// empty when the limb controller lacks the limb or the CAT control interface.
WStr CATLimbName(ReferenceTarget* limbControl);

// The limb controllers under a hub and its child hubs, depth first (null entries kept).
void CollectLimbControls(Animatable* hub, Tab<ReferenceTarget*>& out);

// The footprint nodes of the rig's limbs that carry footprints, each once.
void CollectFootprintNodes(FPInterface* rig, Tab<INode*>& out);
// The footprint nodes that an IK target's controller lists, each once (appended to out).
void CollectTargetFootprints(INode* target, Tab<INode*>& out);
// Whether a layer of an IK target's layer transform controller lists footprint nodes.
bool ListsFootprints(ReferenceTarget* layer);

ClassDesc2* GetRefAnimCATDesc();
