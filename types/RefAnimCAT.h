#pragma once
// The record of a CAT rig's controller: what the user changed locally on a referenced rig (its
// layers with their CATMotion settings, the IK targets and up nodes created on limbs, six rig
// parameters and the extra rig node), kept in the record and in the scene file.
//
// References (L layers, M limbs, the layout shifting with both counts): 0 the rig controller,
// 1 the rig's marker node, 2 + i the path node of layer i, 2 + L + j the controller of limb j.
// Every record is listed in CATRecordList from construction to destruction.

#include <memory>
#include <vector>

#include "core/stringtab.h"
#include "refanim/RefAnim.h"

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

// One layer of the rig. A branch path is a list of sub-animatable names from the layer's
// CATMotion data down to a branch whose leaves are not welded.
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
    // The path node is a reference of the record (see RefAnimCAT).
};

// One limb (arm or leg) of the rig; its controller is a reference of the record.
struct CATLimb {
    int hasIKTarget = 0;
    int hasUpNode = 0;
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
    RefTargetHandle Clone(RemapDir& remap) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetDataText() override;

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
    int holdRestoring = 0;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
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
};

// Every RefAnimCAT in construction order.
Tab<RefAnimCAT*>& CATRecordList();

// The key of a limb in the created-name lists: the hub's name, "Arm" or "Leg", the limb's name;
// empty when the limb controller lacks the limb or the CAT control interface.
WStr CATLimbName(ReferenceTarget* limbControl);

ClassDesc2* GetRefAnimCATDesc();
