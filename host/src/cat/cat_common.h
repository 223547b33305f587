#pragma once
// What the classes of the CAT rig share: argument reading for their published functions, a
// controller base that holds one local transform (and, for a rig node's controller, the pose CAT
// keeps for the node), the walks that find a part's rig, and the rig's own list of its nodes.

#include <cstdint>
#include <vector>

#include "sdk/catrig.h"
#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/matrix3.h"
#include "sdk/refmessages.h"
#include "src/classes/answer_tweaks.h"

namespace host::cat {

// Argument i of a published function as a number (int, index, bool or float kinds), a float
// or a text (string, WStr or name kinds); false when missing or of another kind.
bool IntArg(FPParams* p, int i, int& v);
bool FloatArg(FPParams* p, int i, float& v);
bool TextArg(FPParams* p, int i, WStr& v);
bool NodeArg(FPParams* p, int i, INode*& v);
bool ColorArg(FPParams* p, int i, Color& v);

// The node whose transform controller is c, or null.
INode* NodeOfController(ReferenceTarget* c);
// The rig controller above a part of the rig (itself for a rig controller), found through the
// part's dependents; null when the part is not in a rig.
Control* RigAbove(ReferenceTarget* part);
// The CATParent node of a part's rig, or null.
INode* CATParentNodeOf(ReferenceTarget* part);
// The hubs of a rig, the root hub first, then depth first over the child links.
std::vector<Control*> RigHubs(Control* rig);
// The limbs of a rig in walk order (depth first over the hubs).
std::vector<Control*> RigLimbs(Control* rig);
// Whether the rig of a CATParent node is in Setup mode (CAT mode 0); a node without a rig
// counts as one in Setup mode.
bool InSetupMode(INode* catParent);

// The rig's own list of its nodes' controllers. The transform controllers that name a CATParent
// node as their rig's parent (bones, new CAT nodes, the marker) join that node's rig when they
// take it and leave when they let it go or go themselves; the rig's nodes are found from them,
// in the order they joined, without a look through the scene.
void JoinRig(ReferenceTarget* member, INode* catParent);
void LeaveRig(ReferenceTarget* member);
// The live members of the rig of a CATParent node.
std::vector<ReferenceTarget*> RigMembers(INode* catParent);
// A new helper node (a dummy) with a name; its transform controller is control when given.
INode* NewHelperNode(const WStr& name, Control* control = nullptr);

IOResult SaveText(ISave* isave, USHORT id, const WStr& text);
IOResult LoadText(ILoad* iload, WStr& text);

class PartControl;

// A rig node's controller whose animation CAT keeps in the rig's layers: its layer transform (a
// Transform_Layers controller it holds as a reference) has one PRS controller per layer of the
// rig. A move in Animation mode is a key,
// at the time of the move, on the controller of the rig's selected layer; the layers' values
// multiplied in order place the node on its setup pose. The layers follow the rig's: a layer
// inserted or removed inserts or removes its controller on every node of the rig.
class RigLayered {
public:
    virtual ~RigLayered() = default;
    // The layer transform; with make, made when missing and filled up to the rig's layers.
    Control* RigLayers(bool make);
    // Keys the rig's selected layer at t so that the rig layers' value becomes wanted; false
    // (nothing keyed) when the rig has no layers.
    bool KeyRigLayer(TimeValue t, const Matrix3& wanted);
    // The value at t of the node's controller of rig layer i (0-based), as a track view shows
    // it; false when the node holds no such layer.
    bool RigLayerValue(int i, TimeValue t, Matrix3& value);
    // Keys the node's controller of rig layer i at t, as an edit in a track view does.
    bool KeyRigLayerValue(int i, TimeValue t, const Matrix3& value);

protected:
    virtual Control* HeldRigLayers() = 0;
    virtual void HoldRigLayers(Control* layers) = 0;
    // The CATParent node of the node's rig, or null.
    virtual INode* RigLayersParent() = 0;
};

// The rig layers' value at t (the identity without layers).
Matrix3 RigLayersValue(Control* layers, TimeValue t);
// Makes or fills the layer transform of every node of the rig.
void FillRigNodeLayers(Control* rig);
// Inserts (or erases) the rig layer at index on every node of the rig that holds its layers.
void InsertRigNodeLayer(Control* rig, int index);
void EraseRigNodeLayer(Control* rig, int index);

// The controller transform interface (CATNodeControlFPInterface) of a rig node's controller:
// its setup matrix, get (8) and set (9).
class SetupMixin : public FPMixinInterface {
public:
    explicit SetupMixin(PartControl* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override;
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override;

private:
    PartControl* owner_;
};

// Appends the controller transform interface's functions and property to a descriptor.
void DescribeSetup(FPInterfaceDesc& d);
// The stand-in's own functions of a rig node's controller transform interface, on its rig
// layers at the current time: hostLayerValue (CATTM_FN_HOST_LAYER_VALUE: layer, 1-based) and
// hostKeyLayer (CATTM_FN_HOST_KEY_LAYER: layer, matrix); FPS_NO_SUCH_FUNCTION for other ids.
void DescribeRigLayerFunctions(FPInterfaceDesc& d);
FPStatus DispatchRigLayerFunction(RigLayered& owner, FunctionID fid, FPValue& result, FPParams* p);

// A transform controller part of the rig: one local transform (saved), no keys; the leaf and
// animation-copy answers as its table row says (tests may change them per instance).
//
// The controller of a rig node (a hub, an IK target, the marker, a new CAT node) keeps the
// node's pose as CAT keeps it: a move in Setup mode changes the controller's setup matrix, which
// the controller transform interface publishes (SetupTM); a move in Animation mode is a key on
// the selected layer's controller (RigLayered). The node's transform is the rig layers' value
// times the local transform (an offset that scenes of earlier versions keep, and that a move in
// Animation mode sets on a node of no rig layers) times the setup matrix. A rig node's moves and
// setup changes are undoable and send REFMSG_CHANGE.
class PartControl : public TweakableAnswers<Control>, public RigLayered {
public:
    PartControl(BOOL leaf = FALSE, BOOL canCopy = TRUE)
        : TweakableAnswers(leaf, canCopy), setupMixin_(this) {}
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }

    using TweakableAnswers<Control>::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override;

    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override;
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override;

    const Matrix3& SetupTM() const { return setup_; }
    void SetSetupTM(const Matrix3& m);
    // The descriptor of the controller transform interface of a rig node's class.
    virtual FPInterfaceDesc* SetupDesc() { return nullptr; }

    // A rig node's layer transform is its sub-animatable 0, "Layers".
    int NumSubs() override { return RigLayersRef() < 0 ? 0 : 1; }
    Animatable* SubAnim(int i) override {
        return i == 0 && RigLayersRef() >= 0 ? rigLayers_ : nullptr;
    }
    WStr SubAnimName(int i, bool) override {
        return i == 0 && RigLayersRef() >= 0 ? WStr(L"Layers") : WStr();
    }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? RigLayersRef() : -1; }

    // Subclasses save their own chunks after these and call LoadPart for each chunk id they do
    // not know.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

protected:
    // Whether the controller is a rig node's, and the CATParent node of its rig.
    virtual bool IsRigNode() { return false; }
    virtual INode* RigParentNode() { return nullptr; }
    // A rig node's class holds its layer transform as the reference RigLayersRef() and
    // sub-animatable 0 ("Layers"); -1: none.
    virtual int RigLayersRef() { return -1; }
    Control* HeldRigLayers() override { return rigLayers_; }
    void HoldRigLayers(Control* layers) override {
        if (RigLayersRef() < 0) return;
        ReplaceReference(RigLayersRef(), layers);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    // The reference (RigLayersRef) that subclasses' SetReference gives rigLayers_.
    Control* rigLayers_ = nullptr;
    INode* RigLayersParent() override { return IsRigNode() ? RigParentNode() : nullptr; }
    virtual IOResult SaveMore(ISave*) { return IO_OK; }
    virtual IOResult LoadChunk(ILoad*, USHORT) { return IO_OK; }
    // The rig layers' value at t (the identity for a node without them).
    Matrix3 LayersAt(TimeValue t, Interval& valid);
    void CopyPartTo(PartControl* copy) const {
        copy->local_ = local_;
        copy->setup_ = setup_;
        CopyAnswersTo(copy);
    }
    Matrix3 local_;

private:
    void PutLocal(const Matrix3& m);
    void PutSetup(const Matrix3& m);
    Matrix3 setup_;
    SetupMixin setupMixin_;
};

// The CAT control interface of hubs, limbs and node controllers: the rig's parent node (9)
// and the part's name (10).
class CATControlMixin : public FPMixinInterface {
public:
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override;

protected:
    virtual INode* ParentNode() = 0;
    virtual WStr PartName() = 0;
};

} // namespace host::cat
