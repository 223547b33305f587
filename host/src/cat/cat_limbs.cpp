// Hubs, limbs and what hangs off a limb. A hub is the transform controller of its hub node;
// its block lists its limbs (parameter 11) and its child links (parameter 9, each link's block
// naming a child hub in parameter 2). A limb keeps its name, IK target and up node, whether it
// is an arm and whether it carries footprints in its block; parameter 1 answers the hub whose
// block lists the limb (read through the block, not held, so hub and limb do not hold each
// other). Changing a limb's IK target or up node changes its block, so the limb sends 80; when
// the node is deleted the limb lets it go (undoably) and sends 80 as well.
//
// An IK target's transform controller (CATIKTargetTrans) holds a Transform_Layers controller as
// reference and sub-animatable 0, with two layers: one of the excluded class and the footstep
// controller, whose block parameter 12 lists the footprint nodes. It answers the CAT control
// interface (its rig's parent node found through its limb) and keeps its node's pose as the
// rig's other node controllers do, as does a hub.

#include <utility>
#include <vector>

#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/cat/cat_parts.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/layer_control.h"

namespace host::cat {
namespace {

// Defines the controller classes for a CAT rig's hubs, hub links, limbs, IK targets and footstep
// holders, registers each one with its parameter block and function-publishing descriptors, and
// provides free functions that build and query them. Hub, HubLink, Limb and Footsteps derive from
// BlockPart, which keeps one parameter block as reference 0 and clones it through the remap. Hub
// and IKTargetControl also keep the rig layers as reference 1. A limb stores its IK target and up
// node as node parameters. CreateIKTarget builds the target's layer stack, optional footprints and
// rig layers before it writes the node into the limb's block, and a scene-wide pre-delete callback
// clears those parameters when the node goes away.
constexpr Class_ID kTransformLayers{0x18d026a1, 0x347d1cf3};
constexpr Class_ID kExcludedLayer{0x6e341cba, 0x6f9c52ca};
// The number of footprint helpers CreateIKTarget makes when the limb's footprints flag is set.
// With 3 they are named base+"Footprint1" through "Footprint3" and placed at x = 0, 10 and 20.
constexpr int kFootprints = 3;

// These getters are declared early because the mixins and classes below return the descriptors
// from GetDesc and SetupDesc, while the descriptor statics are defined near the end of the
// namespace.
FPInterfaceDesc* HubControlDesc();
FPInterfaceDesc* HubSetupDesc();
FPInterfaceDesc* LimbControlDesc();
FPInterfaceDesc* LimbDesc();
FPInterfaceDesc* IKTargetControlDesc();
FPInterfaceDesc* IKTargetSetupDesc();

// A part with one block as reference 0 (not a sub-animatable).
class BlockPart : public PartControl {
public:
    IParamBlock2* Block() { return block_; }
    // Subclasses that add references, such as Hub, override NumRefs and GetReference and fall back
    // to these for index 0.
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block_ : nullptr; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block_ : nullptr; }

protected:
    // The remap entry is added before the block is cloned, so any reference back to this part met
    // while cloning resolves to the copy. BaseClone runs last, and callers add any further
    // references to the returned copy afterwards.
    template <class T> RefTargetHandle CloneBlockPart(RemapDir& remap) {
        auto* copy = new T;
        CopyPartTo(copy);
        remap.AddEntry(this, copy);
        copy->ReplaceReference(0, remap.CloneRef(block_));
        BaseClone(this, copy, remap);
        return copy;
    }
    void SetReference(int i, RefTargetHandle target) override {
        // A target that is not an IParamBlock2 leaves block_ null. Block() callers such as
        // Limb::Flag then fall back to 0.
        if (i == 0) block_ = dynamic_cast<IParamBlock2*>(target);
    }

private:
    IParamBlock2* block_ = nullptr;
};

class Hub;
class HubControlMixin : public CATControlMixin {
public:
    // owner_ is the hub that holds this mixin as a member, so the mixin never outlives it.
    explicit HubControlMixin(Hub* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return HubControlDesc(); }

protected:
    INode* ParentNode() override;
    WStr PartName() override;

private:
    Hub* owner_;
};

// A hub's rig layers are its reference 1.
class Hub : public BlockPart {
public:
    Hub() : control_(this) {}
    Class_ID ClassID() override { return CAT_HUB_CONTROL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"HubTrans"; }
    using BlockPart::GetInterface;
    // The embedded mixin answers the CAT control interface, and every other id goes to BlockPart.
    // The using declaration keeps the base's other GetInterface overloads visible.
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &control_;
        return BlockPart::GetInterface(id);
    }
    FPInterfaceDesc* SetupDesc() override { return HubSetupDesc(); }
    // Reference 0 is the block, served by BlockPart. Reference 1 is the rig layers, which are not
    // listed as a sub-animatable here.
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 1 ? rigLayers_ : BlockPart::GetReference(i);
    }
    // The rig layers are cloned after CloneBlockPart, through the same remap, so layers the block
    // also reaches map to a single copy.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = static_cast<Hub*>(CloneBlockPart<Hub>(remap));
        copy->ReplaceReference(1, remap.CloneRef(rigLayers_));
        return copy;
    }

protected:
    // These hooks tell PartControl that the hub keeps a rig pose, that its rig parent comes from
    // CATParentNodeOf, and that its layers sit at reference 1.
    bool IsRigNode() override { return true; }
    INode* RigParentNode() override { return CATParentNodeOf(this); }
    int RigLayersRef() override { return 1; }
    // Index 1 is the rig layers; every other index, including 0, goes to BlockPart.
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 1)
            rigLayers_ = dynamic_cast<Control*>(target);
        else
            BlockPart::SetReference(i, target);
    }

private:
    HubControlMixin control_;
};

INode* HubControlMixin::ParentNode() {
    // Uses the same lookup as Hub::RigParentNode, so the interface and the pose code agree on the
    // rig parent.
    return CATParentNodeOf(owner_);
}
WStr HubControlMixin::PartName() {
    // The name is read from the hub's block and is empty when it has no block or name.
    return HubName(owner_);
}

// A link carries only its block, whose Hub parameter names the child hub.
class HubLink : public BlockPart {
public:
    Class_ID ClassID() override { return CAT_HUB_LINK_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATHubLink"; }
    RefTargetHandle Clone(RemapDir& remap) override { return CloneBlockPart<HubLink>(remap); }
};

class Limb;
class LimbControlMixin : public CATControlMixin {
public:
    explicit LimbControlMixin(Limb* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return LimbControlDesc(); }

protected:
    INode* ParentNode() override;
    WStr PartName() override;

private:
    Limb* owner_;
};

// Routes the limb interface's function ids to the free functions below, passing the owning limb.
class LimbMixin : public FPMixinInterface {
public:
    explicit LimbMixin(Limb* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return LimbDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
    Limb* owner_;
};

// Declared before Limb so that Limb's constructor can call it.
void WatchTargetDeletions();

class Limb : public BlockPart {
public:
    // Every limb construction calls WatchTargetDeletions, but the callback is registered only on
    // the first call, so any number of limbs share one callback.
    Limb() : control_(this), limb_(this) { WatchTargetDeletions(); }
    Class_ID ClassID() override { return CAT_LIMB_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"LimbData"; }
    using BlockPart::GetInterface;
    // Same pattern as Hub, with the limb interface added; ids not matched here go to BlockPart.
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &control_;
        if (id == CAT_LIMB_INTERFACE) return &limb_;
        return BlockPart::GetInterface(id);
    }
    RefTargetHandle Clone(RemapDir& remap) override { return CloneBlockPart<Limb>(remap); }

    // The hub whose block lists this limb.
    ReferenceTarget* HubOf() {
        // Each parameter block that references this limb reports its owner, and the first owner
        // whose class is the hub's is returned. A limb listed by no hub gives null; one listed by
        // two hubs gives whichever the iterator reaches first.
        DependentIterator it(this);
        while (ReferenceMaker* maker = it.Next()) {
            auto* pb = dynamic_cast<IParamBlock2*>(maker);
            ReferenceMaker* owner = pb ? pb->GetOwner() : nullptr;
            if (owner && owner->ClassID() == CAT_HUB_CONTROL_CLASS_ID)
                return dynamic_cast<ReferenceTarget*>(owner);
        }
        return nullptr;
    }
    // Reads 0 when there is no block, so a blockless limb reports no footprints and not an arm.
    int Flag(ParamID id) { return Block() ? Block()->GetInt(id) : 0; }

private:
    LimbControlMixin control_;
    LimbMixin limb_;
};

INode* LimbControlMixin::ParentNode() {
    // Looks up the limb's rig parent the same way the hub does.
    return CATParentNodeOf(owner_);
}

WStr LimbControlMixin::PartName() {
    return LimbName(owner_);
}

// A node about to be deleted that a limb holds as its IK target or up node: the limb lets it go
// through its block, which records the undo and sends the change (80). The limbs are found
// among the node's dependents, so a deletion costs the same however many rigs the scene holds.
void LetGoOfDeletedTarget(void*, NotifyInfo* info) {
    // callParam carries the node being deleted; a missing info or node does nothing.
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!node) return;
    // Matches are collected first and cleared after the walk. Setting a parameter to null drops
    // the block's reference to the node, which would change the dependents list while
    // DependentIterator is still walking it.
    std::vector<std::pair<IParamBlock2*, ParamID>> holders;
    DependentIterator it(node);
    while (ReferenceMaker* maker = it.Next()) {
        auto* pb = dynamic_cast<IParamBlock2*>(maker);
        ReferenceMaker* owner = pb ? pb->GetOwner() : nullptr;
        // Only blocks owned by a limb count; every other dependent of the node is skipped.
        if (!owner || owner->ClassID() != CAT_LIMB_CLASS_ID) continue;
        // Both parameters are checked. A limb holding the node as both IK target and up node adds
        // two entries, and both are cleared.
        for (ParamID id : {CATLIMB_PARAM_IKTARGET, CATLIMB_PARAM_UPNODE})
            if (pb->GetINode(id) == node) holders.emplace_back(pb, id);
    }
    for (const auto& [pb, id] : holders)
        pb->SetValue(id, 0, static_cast<INode*>(nullptr));
}

void WatchTargetDeletions() {
    // A function-local static is initialized once, so RegisterNotification runs once per process
    // however many limbs are built; its result is unused.
    static const bool watching =
        RegisterNotification(&LetGoOfDeletedTarget, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE) != 0;
    (void)watching;
}

// Supplies the transient Hub parameter each time it is read, by recomputing it from HubOf. Other
// ids leave v untouched, and an owner that is not a Limb reads null.
class HubAccessor : public PBAccessor {
public:
    void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue, Interval&) override {
        auto* limb = dynamic_cast<Limb*>(owner);
        if (id == CATLIMB_PARAM_HUB) v.r = limb ? limb->HubOf() : nullptr;
    }
} theHubAccessor;

// Time and parameters are ignored; each case calls a free function on the owning limb. Unknown ids
// return FPS_NO_SUCH_FUNCTION.
FPStatus LimbMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
    switch (fid) {
    case CATLIMB_FN_CREATE_IKTARGET:
        result = FPValue::Node(CreateIKTarget(owner_));
        return FPS_OK;
    case CATLIMB_FN_CREATE_UPNODE:
        result = FPValue::Node(CreateUpNode(owner_));
        return FPS_OK;
    case CATLIMB_FN_GET_IKTARGET:
        result = FPValue::Node(LimbIKTarget(owner_));
        return FPS_OK;
    case CATLIMB_FN_GET_UPNODE:
        result = FPValue::Node(LimbUpNode(owner_));
        return FPS_OK;
    case CATLIMB_FN_HAS_FOOTPRINTS:
        // Any non-zero flag counts as true.
        result = FPValue::Bool(owner_->Flag(CATLIMB_PARAM_FOOTPRINTS) != 0);
        return FPS_OK;
    case CATLIMB_FN_IS_ARM:
        result = FPValue::Bool(owner_->Flag(CATLIMB_PARAM_ISARM) != 0);
        return FPS_OK;
    case CATLIMB_FN_IS_LEG:
        // IsLeg is the negation of IsArm, so a limb without a block reports itself as a leg.
        result = FPValue::Bool(owner_->Flag(CATLIMB_PARAM_ISARM) == 0);
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

class IKTargetControl;
class IKTargetControlMixin : public CATControlMixin {
public:
    explicit IKTargetControlMixin(IKTargetControl* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return IKTargetControlDesc(); }

protected:
    INode* ParentNode() override;
    // The name is the fixed "IKTarget" whatever limb holds the target.
    WStr PartName() override { return WStr(L"IKTarget"); }

private:
    IKTargetControl* owner_;
};

// Derives from PartControl directly rather than BlockPart: it has no block, only two controller
// references.
class IKTargetControl : public PartControl {
public:
    IKTargetControl() : control_(this) {}
    Class_ID ClassID() override { return CAT_IKTARGET_CONTROL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"IKTargetTrans"; }
    using PartControl::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &control_;
        return PartControl::GetInterface(id);
    }
    FPInterfaceDesc* SetupDesc() override { return IKTargetSetupDesc(); }
    // The CATParent node of the rig whose limb holds this controller's node as its IK target.
    INode* RigParentNode() override {
        // The controller's node is found first. Its dependents are then scanned for a limb block
        // whose IK target parameter is that node; holding it only as an up node does not count.
        // The result is null when the node is missing or no limb targets it.
        INode* node = NodeOfController(this);
        if (!node) return nullptr;
        DependentIterator it(node);
        while (ReferenceMaker* maker = it.Next()) {
            auto* pb = dynamic_cast<IParamBlock2*>(maker);
            ReferenceMaker* owner = pb ? pb->GetOwner() : nullptr;
            if (owner && owner->ClassID() == CAT_LIMB_CLASS_ID &&
                pb->GetINode(CATLIMB_PARAM_IKTARGET) == node)
                return CATParentNodeOf(dynamic_cast<ReferenceTarget*>(owner));
        }
        return nullptr;
    }
    // References and sub-animatables share the same numbering: 0 is its own layers and 1 is the
    // rig layers. This is why SubNumToRefNum maps 0 and 1 to themselves and anything else to -1.
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? layers_ : i == 1 ? rigLayers_ : nullptr;
    }
    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override { return i == 0 ? layers_ : i == 1 ? rigLayers_ : nullptr; }
    WStr SubAnimName(int i, bool) override {
        return i == 0 ? WStr(L"Layers") : i == 1 ? WStr(L"RigLayers") : WStr();
    }
    int SubNumToRefNum(int subNum) override { return subNum == 0 || subNum == 1 ? subNum : -1; }
    // Follows the same order as CloneBlockPart: register the copy in the remap, then clone both
    // layer references, then BaseClone.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new IKTargetControl;
        CopyPartTo(copy);
        remap.AddEntry(this, copy);
        copy->ReplaceReference(0, remap.CloneRef(layers_));
        copy->ReplaceReference(1, remap.CloneRef(rigLayers_));
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    bool IsRigNode() override { return true; }
    // Its own layers (the footsteps) are reference 0, the rig's reference 1.
    int RigLayersRef() override { return 1; }
    void SetReference(int i, RefTargetHandle target) override {
        // A target that is not a Control leaves the slot null.
        if (i == 0) layers_ = dynamic_cast<Control*>(target);
        if (i == 1) rigLayers_ = dynamic_cast<Control*>(target);
    }

private:
    Control* layers_ = nullptr;
    IKTargetControlMixin control_;
};

INode* IKTargetControlMixin::ParentNode() {
    // Delegates to the owner so the control interface and the rig-pose code report the same
    // CATParent.
    return owner_->RigParentNode();
}

// Its block lists the footprint nodes that CreateIKTarget fills in.
class Footsteps : public BlockPart {
public:
    Class_ID ClassID() override { return CAT_FOOTSTEPS_CONTROL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"FootstepTrans"; }
    RefTargetHandle Clone(RemapDir& remap) override { return CloneBlockPart<Footsteps>(remap); }
};

// Each created part gets its auto-constructed block from the class descriptor unless it is being
// loaded, in which case the block arrives from the file through SetReference. The descriptor is
// fetched through cd when a part is created, not when the factory is made.
template <class T> BuiltinClassDesc::Factory BlockFactory(BuiltinClassDesc* (*cd)()) {
    return [cd](BOOL loading) -> void* {
        auto* part = new T;
        if (!loading) MakeAutoParamBlocks(cd(), part);
        return static_cast<Animatable*>(part);
    };
}

// Declared so the factories below can name the descriptors before their definitions.
BuiltinClassDesc* HubClass();
BuiltinClassDesc* LinkClass();
BuiltinClassDesc* LimbClass();
BuiltinClassDesc* FootstepsClass();

BuiltinClassDesc theHubClass(L"HubTrans", SCLASS_CTRL_MATRIX3, CAT_HUB_CONTROL_CLASS_ID,
                             BlockFactory<Hub>(&HubClass), L"CAT", 0);
BuiltinClassDesc theLinkClass(L"CATHubLink", SCLASS_CTRL_MATRIX3, CAT_HUB_LINK_CLASS_ID,
                              BlockFactory<HubLink>(&LinkClass), L"CAT", 0);
BuiltinClassDesc theLimbClass(L"LimbData", SCLASS_CTRL_MATRIX3, CAT_LIMB_CLASS_ID,
                              BlockFactory<Limb>(&LimbClass), L"CAT", 0);
// Built with MakeFactory rather than BlockFactory because the IK target controller has no
// parameter block.
BuiltinClassDesc theIKTargetClass(L"IKTargetTrans", SCLASS_CTRL_MATRIX3,
                                  CAT_IKTARGET_CONTROL_CLASS_ID, MakeFactory<IKTargetControl>(),
                                  L"CAT", 0);
BuiltinClassDesc theFootstepsClass(L"FootstepTrans", SCLASS_CTRL_MATRIX3,
                                   CAT_FOOTSTEPS_CONTROL_CLASS_ID,
                                   BlockFactory<Footsteps>(&FootstepsClass), L"CAT", 0);

BuiltinClassDesc* HubClass() {
    return &theHubClass;
}
BuiltinClassDesc* LinkClass() {
    return &theLinkClass;
}
BuiltinClassDesc* LimbClass() {
    return &theLimbClass;
}
BuiltinClassDesc* FootstepsClass() {
    return &theFootstepsClass;
}

// Children and Limbs are tables of reference targets; AddLimbToHub grows Limbs one entry at a
// time.
ParamBlockDesc2
    theHubParams(0, L"HubParams", 0, &theHubClass, P_AUTO_CONSTRUCT, 0,
                 {
                     ParamDef(CATHUB_PARAM_NAME, L"Name", TYPE_STRING).Default(L"Hub"),
                     ParamDef(CATHUB_PARAM_CHILDREN, L"Children", TYPE_REFTARG | TYPE_TAB),
                     ParamDef(CATHUB_PARAM_LIMBS, L"Limbs", TYPE_REFTARG | TYPE_TAB),
                 });
ParamBlockDesc2 theLinkParams(0, L"LinkParams", 0, &theLinkClass, P_AUTO_CONSTRUCT, 0,
                              {
                                  ParamDef(CATHUBLINK_PARAM_HUB, L"Hub", TYPE_REFTARG),
                              });
// Hub is transient and read through theHubAccessor, so it is not saved and is recomputed on each
// read. With IsArm and Footprints defaulting to 0, a new limb is a leg without footprints unless
// NewLimb sets the flags.
ParamBlockDesc2 theLimbParams(
    0, L"LimbParams", 0, &theLimbClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(CATLIMB_PARAM_NAME, L"Name", TYPE_STRING).Default(L"Limb"),
        ParamDef(CATLIMB_PARAM_HUB, L"Hub", TYPE_REFTARG, P_TRANSIENT).Accessor(&theHubAccessor),
        ParamDef(CATLIMB_PARAM_IKTARGET, L"IKTarget", TYPE_INODE),
        ParamDef(CATLIMB_PARAM_UPNODE, L"UpNode", TYPE_INODE),
        ParamDef(CATLIMB_PARAM_ISARM, L"IsArm", TYPE_INT).Default(0),
        ParamDef(CATLIMB_PARAM_FOOTPRINTS, L"Footprints", TYPE_INT).Default(0),
    });
ParamBlockDesc2
    theFootstepsParams(0, L"FootstepParams", 0, &theFootstepsClass, P_AUTO_CONSTRUCT, 0,
                       {
                           ParamDef(CATFOOTSTEPS_PARAM_NODES, L"Footprints", TYPE_INODE | TYPE_TAB),
                       });

// The three CAT control descriptors share an id and functions, each bound to its own class. The
// properties reuse the getter ids with FP_NO_FUNCTION as setter, so they are read-only.
FPInterfaceDesc theHubControlInterface(
    CAT_CONTROL_INTERFACE, L"CATControlFPInterface", 0, &theHubClass, FP_MIXIN,
    {FPFunctionDef(CATCONTROL_FN_GET_CATPARENT, L"getCATParent", TYPE_INODE),
     FPFunctionDef(CATCONTROL_FN_GET_NAME, L"getCATName", TYPE_TSTR_BV)},
    {FPPropertyDef{CATCONTROL_FN_GET_CATPARENT, FP_NO_FUNCTION, L"CATParent", TYPE_INODE},
     FPPropertyDef{CATCONTROL_FN_GET_NAME, FP_NO_FUNCTION, L"CATName", TYPE_TSTR_BV}});
FPInterfaceDesc theLimbControlInterface(
    CAT_CONTROL_INTERFACE, L"CATControlFPInterface", 0, &theLimbClass, FP_MIXIN,
    {FPFunctionDef(CATCONTROL_FN_GET_CATPARENT, L"getCATParent", TYPE_INODE),
     FPFunctionDef(CATCONTROL_FN_GET_NAME, L"getCATName", TYPE_TSTR_BV)},
    {FPPropertyDef{CATCONTROL_FN_GET_CATPARENT, FP_NO_FUNCTION, L"CATParent", TYPE_INODE},
     FPPropertyDef{CATCONTROL_FN_GET_NAME, FP_NO_FUNCTION, L"CATName", TYPE_TSTR_BV}});
// Only the getters are exposed as read-only properties; the two create functions are callable as
// functions only.
FPInterfaceDesc theLimbInterface(
    CAT_LIMB_INTERFACE, L"LimbFPInterface", 0, &theLimbClass, FP_MIXIN,
    {FPFunctionDef(CATLIMB_FN_CREATE_IKTARGET, L"CreateIKTarget", TYPE_INODE),
     FPFunctionDef(CATLIMB_FN_CREATE_UPNODE, L"CreateUpNode", TYPE_INODE),
     FPFunctionDef(CATLIMB_FN_GET_IKTARGET, L"getIKTarget", TYPE_INODE),
     FPFunctionDef(CATLIMB_FN_GET_UPNODE, L"getUpNode", TYPE_INODE),
     FPFunctionDef(CATLIMB_FN_HAS_FOOTPRINTS, L"hostHasFootprints", TYPE_BOOL),
     FPFunctionDef(CATLIMB_FN_IS_ARM, L"getIsArm", TYPE_BOOL),
     FPFunctionDef(CATLIMB_FN_IS_LEG, L"getIsLeg", TYPE_BOOL)},
    {FPPropertyDef{CATLIMB_FN_GET_IKTARGET, FP_NO_FUNCTION, L"IKTarget", TYPE_INODE},
     FPPropertyDef{CATLIMB_FN_GET_UPNODE, FP_NO_FUNCTION, L"UpNode", TYPE_INODE},
     FPPropertyDef{CATLIMB_FN_IS_ARM, FP_NO_FUNCTION, L"IsArm", TYPE_BOOL},
     FPPropertyDef{CATLIMB_FN_IS_LEG, FP_NO_FUNCTION, L"IsLeg", TYPE_BOOL},
     FPPropertyDef{CATLIMB_FN_HAS_FOOTPRINTS, FP_NO_FUNCTION, L"hostHasFootprints", TYPE_BOOL}});

FPInterfaceDesc theIKTargetControlInterface(
    CAT_CONTROL_INTERFACE, L"CATControlFPInterface", 0, &theIKTargetClass, FP_MIXIN,
    {FPFunctionDef(CATCONTROL_FN_GET_CATPARENT, L"getCATParent", TYPE_INODE),
     FPFunctionDef(CATCONTROL_FN_GET_NAME, L"getCATName", TYPE_TSTR_BV)},
    {FPPropertyDef{CATCONTROL_FN_GET_CATPARENT, FP_NO_FUNCTION, L"CATParent", TYPE_INODE},
     FPPropertyDef{CATCONTROL_FN_GET_NAME, FP_NO_FUNCTION, L"CATName", TYPE_TSTR_BV}});
// The setup interfaces are declared without functions here; theSetupDescribed fills them in
// through DescribeSetup.
FPInterfaceDesc theHubSetupInterface(CAT_CONTROLLER_TM_INTERFACE, L"CATNodeControlFPInterface", 0,
                                     &theHubClass, FP_MIXIN);
FPInterfaceDesc theIKTargetSetupInterface(CAT_CONTROLLER_TM_INTERFACE, L"CATNodeControlFPInterface",
                                          0, &theIKTargetClass, FP_MIXIN);

struct SetupDescribed {
    // Runs during static initialization, after the two setup descriptors above, because statics
    // within one translation unit initialize in order of definition.
    SetupDescribed() {
        DescribeSetup(theHubSetupInterface);
        DescribeSetup(theIKTargetSetupInterface);
    }
} theSetupDescribed;

FPInterfaceDesc* HubControlDesc() {
    return &theHubControlInterface;
}
FPInterfaceDesc* HubSetupDesc() {
    return &theHubSetupInterface;
}
FPInterfaceDesc* IKTargetControlDesc() {
    return &theIKTargetControlInterface;
}
FPInterfaceDesc* IKTargetSetupDesc() {
    return &theIKTargetSetupInterface;
}
FPInterfaceDesc* LimbControlDesc() {
    return &theLimbControlInterface;
}
FPInterfaceDesc* LimbDesc() {
    return &theLimbInterface;
}

Limb* AsLimb(Control* c) {
    // Gives null for any controller that is not a Limb; the public functions below rely on this to
    // reject other controllers.
    return dynamic_cast<Limb*>(c);
}

Control* NewControl(const Class_ID& id) {
    // Creates a matrix3 controller of the given class through the core interface, casting through
    // Animatable.
    return static_cast<Control*>(
        static_cast<Animatable*>(GetCOREInterface()->CreateInstance(SCLASS_CTRL_MATRIX3, id)));
}

std::wstring RigPrefix(Control* limb) {
    // Node names are prefixed with the rig parent's name. For rig "Rig1" and limb "LLeg" the
    // target becomes "Rig1LLegIKTarget"; with no rig parent the prefix is empty.
    INode* parent = CATParentNodeOf(limb);
    return parent ? parent->GetName() : L"";
}

} // namespace

Control* NewHub(const WStr& name) {
    Control* hub = NewControl(CAT_HUB_CONTROL_CLASS_ID);
    // Sets the name at time 0 in block 0 and returns the new hub.
    hub->GetParamBlock(0)->SetValue(CATHUB_PARAM_NAME, 0, name.data());
    return hub;
}

Control* NewLimb(const WStr& name, bool arm, bool footprints) {
    Control* limb = NewControl(CAT_LIMB_CLASS_ID);
    IParamBlock2* pb = limb->GetParamBlock(0);
    pb->SetValue(CATLIMB_PARAM_NAME, 0, name.data());
    // The flags are stored as 0 or 1, which Limb::Flag and the interface read back.
    pb->SetValue(CATLIMB_PARAM_ISARM, 0, arm ? 1 : 0);
    pb->SetValue(CATLIMB_PARAM_FOOTPRINTS, 0, footprints ? 1 : 0);
    return limb;
}

void AddLimbToHub(Control* hub, Control* limb) {
    // A null hub or a missing block does nothing.
    IParamBlock2* pb = hub ? hub->GetParamBlock(0) : nullptr;
    if (!pb) return;
    const int n = pb->Count(CATHUB_PARAM_LIMBS);
    // The table grows by one and the limb goes into the new last slot n. There is no duplicate
    // check, so adding the same limb twice lists it twice.
    pb->SetCount(CATHUB_PARAM_LIMBS, n + 1);
    pb->SetValue(CATHUB_PARAM_LIMBS, 0, static_cast<ReferenceTarget*>(limb), n);
}

WStr HubName(ReferenceTarget* hub) {
    // Gives an empty string when the hub, its block or its name is missing.
    IParamBlock2* pb = hub ? hub->GetParamBlock(0) : nullptr;
    const wchar_t* name = pb ? pb->GetStr(CATHUB_PARAM_NAME) : nullptr;
    return WStr(name ? name : L"");
}

WStr LimbName(ReferenceTarget* limb) {
    IParamBlock2* pb = limb ? limb->GetParamBlock(0) : nullptr;
    const wchar_t* name = pb ? pb->GetStr(CATLIMB_PARAM_NAME) : nullptr;
    return WStr(name ? name : L"");
}

INode* LimbIKTarget(Control* limb) {
    // Null for a controller that is not a limb or has no block; LimbUpNode below behaves the same
    // way.
    Limb* l = AsLimb(limb);
    return l && l->Block() ? l->Block()->GetINode(CATLIMB_PARAM_IKTARGET) : nullptr;
}

INode* LimbUpNode(Control* limb) {
    Limb* l = AsLimb(limb);
    return l && l->Block() ? l->Block()->GetINode(CATLIMB_PARAM_UPNODE) : nullptr;
}

INode* CreateIKTarget(Control* limb) {
    Limb* l = AsLimb(limb);
    if (!l || !l->Block()) return nullptr;
    // Returns an existing target unchanged, so calling this again builds nothing new.
    if (INode* existing = LimbIKTarget(limb)) return existing;
    const std::wstring base = RigPrefix(limb) + LimbName(limb).data();
    Control* layers = NewControl(kTransformLayers);
    Interface* ip = GetCOREInterface();
    auto* excluded = static_cast<Control*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, kExcludedLayer)));
    Control* steps = NewControl(CAT_FOOTSTEPS_CONTROL_CLASS_ID);
    // Layers are appended at the current NumSubs: first the excluded-class layer, if that class
    // could be created, then the footstep controller.
    if (excluded) layers->AssignController(excluded, layers->NumSubs());
    layers->AssignController(steps, layers->NumSubs());
    // With footprints set, three helpers are placed at (0,5,0), (10,5,0) and (20,5,0) at time 0. A
    // helper that fails to create is still written into the table as null.
    if (l->Flag(CATLIMB_PARAM_FOOTPRINTS)) {
        IParamBlock2* pb = steps->GetParamBlock(0);
        pb->SetCount(CATFOOTSTEPS_PARAM_NODES, kFootprints);
        for (int i = 0; i < kFootprints; ++i) {
            INode* print =
                NewHelperNode(WStr((base + L"Footprint" + std::to_wstring(i + 1)).c_str()));
            Matrix3 tm;
            tm.SetTrans(Point3(10.0f * float(i), 5.0f, 0.0f));
            if (print) print->SetNodeTM(0, tm);
            pb->SetValue(CATFOOTSTEPS_PARAM_NODES, 0, print, i);
        }
    }
    // The rig's layers come with the target, before the limb names it.
    auto* control = static_cast<IKTargetControl*>(NewControl(CAT_IKTARGET_CONTROL_CLASS_ID));
    control->ReplaceReference(0, layers);
    Control* rig = RigAbove(limb);
    // The rig's layer count is read from the rig controller's sub-animatable 2, and the target
    // gets one PRS layer for each rig layer. With no rig, or zero layers, reference 1 stays empty.
    const int rigLayers = rig ? NumLayers(dynamic_cast<Control*>(rig->SubAnim(2))) : 0;
    if (rigLayers > 0) {
        Control* own = NewTransformLayers();
        for (int i = 0; i < rigLayers; ++i)
            own->AssignController(NewControl(PRS_CONTROL_CLASS_ID), own->NumSubs());
        control->ReplaceReference(1, own);
    }
    INode* target = NewHelperNode(WStr((base + L"IKTarget").c_str()), control);
    // The limb's block is written last, so the change the limb sends refers to a target whose
    // controller and layers are already complete.
    l->Block()->SetValue(CATLIMB_PARAM_IKTARGET, 0, target);
    return target;
}

INode* CreateUpNode(Control* limb) {
    Limb* l = AsLimb(limb);
    if (!l || !l->Block()) return nullptr;
    // Returns an existing up node unchanged. Otherwise it makes a plain helper named
    // prefix+limb+"UpNode" and stores it at time 0.
    if (INode* existing = LimbUpNode(limb)) return existing;
    INode* up = NewHelperNode(WStr((RigPrefix(limb) + LimbName(limb).data() + L"UpNode").c_str()));
    l->Block()->SetValue(CATLIMB_PARAM_UPNODE, 0, up);
    return up;
}

} // namespace host::cat
