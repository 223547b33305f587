// The rig controller (CATParentTrans) and the CATParent helper. The rig controller holds the
// root hub, its settings block, the layer root and the CATParent node's own transform controller,
// and answers the rig interface and (through its layer root) the layer-root interface; the
// helper answers both for its node's rig. The CATParent's place is no layered value: the rig
// controller keeps it in that transform controller (a PRS) as any node keeps its place.

#include <algorithm>
#include <cwctype>

#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/cat/cat_parts.h"
#include "src/classes/builtin_class.h"

namespace host::cat {
namespace {

// The descriptors these return are defined further down the file.
FPInterfaceDesc* RigDesc();
FPInterfaceDesc* HelperRigDesc();
FPInterfaceDesc* HelperRootDesc();

class RigControl;

// Dispatches the rig interface's function ids to its owning RigControl.
class RigMixin : public FPMixinInterface {
public:
    explicit RigMixin(RigControl* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return RigDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
    RigControl* owner_;
};

// Reference 0 is the root hub, 1 the settings block, 2 the layer root, 3 the CATParent's own
// transform controller; the same four are its sub-animatables in the same order.
class RigControl : public PartControl {
public:
    RigControl() : rig_(this) {}

    Class_ID ClassID() override { return CATPARENTTRANS_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATParentTrans"; }

    using PartControl::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_RIG_INTERFACE) return &rig_;
        // The layer-root interface belongs to the layer root, so it is null while reference 2 is
        // empty.
        if (id == CAT_LAYER_ROOT_INTERFACE) return root_ ? root_->GetInterface(id) : nullptr;
        return PartControl::GetInterface(id);
    }

    int NumRefs() override { return 4; }
    RefTargetHandle GetReference(int i) override {
        switch (i) {
        case 0:
            return hub_;
        case 1:
            return settings_;
        case 2:
            return root_;
        case 3:
            return transform_;
        default:
            return nullptr;
        }
    }
    int NumSubs() override { return 4; }
    // Sub-animatable i is reference i; SubNumToRefNum maps 0..3 to themselves and anything else to
    // -1.
    Animatable* SubAnim(int i) override { return GetReference(i); }
    WStr SubAnimName(int i, bool) override {
        static const wchar_t* const names[] = {L"Hub", L"Globals", L"Layers", L"Transform"};
        return i >= 0 && i < 4 ? WStr(names[i]) : WStr();
    }
    int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 4 ? subNum : -1; }

    // The CATParent's place is its transform controller's value; a rig from a file that has
    // none keeps its local transform until it is first moved.
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        // With a transform controller, reads go straight to it; without one, PartControl answers.
        if (transform_)
            transform_->GetValue(t, val, valid, method);
        else
            PartControl::GetValue(t, val, valid, method);
    }
    // The first write creates a default matrix controller seeded with local_ as an absolute value,
    // so the first move starts from where the rig already was; if none can be made, PartControl
    // takes the write.
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        if (!transform_) {
            Control* prs = NewDefaultController(SCLASS_CTRL_MATRIX3);
            if (!prs) {
                PartControl::SetValue(t, val, commit, method);
                return;
            }
            Matrix3 now = local_;
            prs->SetValue(t, &now, commit, CTRL_ABSOLUTE);
            // ReplaceReference runs SetReference, which sets transform_ before the write below
            // uses it.
            ReplaceReference(3, prs);
        }
        transform_->SetValue(t, val, commit, method);
    }
    int NumParamBlocks() override { return 1; }
    // The settings block is the only parameter block; GetParamBlockByID matches its own ID only.
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? settings_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        return settings_ && settings_->ID() == id ? settings_ : nullptr;
    }

    // Once the whole file is read, every node of the rig holds its rig layers (scenes of earlier
    // versions kept none).
    IOResult Load(ILoad* iload) override {
        // The fill is scheduled only after a successful load and runs once the whole file is read.
        const IOResult res = PartControl::Load(iload);
        if (res == IO_OK) iload->RegisterPostLoadCallback(new FillLayersAfterLoad(this));
        return res;
    }

    // AddEntry comes first so references back to this rig from within cloned children remap to the
    // copy; all four references are cloned, settings and transform included.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new RigControl;
        CopyPartTo(copy);
        remap.AddEntry(this, copy);
        for (int i = 0; i < NumRefs(); ++i)
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        BaseClone(this, copy, remap);
        return copy;
    }

    // ---- What the rig interface does
    INode* ParentNode() { return NodeOfController(this); }
    Control* Hub() { return hub_; }
    Control* Root() { return root_; }
    IParamBlock2* Settings() { return settings_; }
    void SetHub(Control* hub) { ReplaceReference(0, hub); }
    void SetRoot(Control* root) { ReplaceReference(2, root); }
    void SetTransform(Control* transform) { ReplaceReference(3, transform); }

    // The first rig node whose base object is a CAT node object, in GetCATRigNodes order; null
    // when there is none.
    INode* ExtraNode() {
        for (INode* node : GetCATRigNodes(this)) {
            Object* obj = node->GetObjectRef();
            if (obj && obj->FindBaseObject()->ClassID() == CAT_NODE_OBJECT_CLASS_ID) return node;
        }
        return nullptr;
    }
    // A new CAT node, named as CAT names it: first with a working name, then renamed.
    INode* CreateExtraNode() {
        // An existing extra node is returned as is, so repeated calls make no second one.
        if (INode* existing = ExtraNode()) return existing;
        INode* parent = ParentNode();
        if (!parent) return nullptr;
        // Example: a parent named "Rig" yields a node first called "Rig_new", renamed "RigExtra"
        // once it carries its controller.
        const std::wstring base = parent->GetName();
        // NewNodeControl joins the parent's rig, so once the node holds this controller, ExtraNode
        // finds it through the rig's members.
        Control* control = NewNodeControl(parent, WStr(L"Extra"));
        Interface* ip = GetCOREInterface();
        INode* node = ip->CreateObjectNode(NewNodeObject(control), (base + L"_new").c_str());
        if (!node) return nullptr;
        node->SetTMController(control);
        node->SetName((base + L"Extra").c_str());
        FillRigNodeLayers(this);
        return node;
    }

    // Writes the setting at time 0, then sends a non-zero markerMessage to the marker. Without a
    // settings block nothing happens.
    void SetSetting(ParamID id, int v, RefMessage markerMessage) {
        if (!settings_) return;
        settings_->SetValue(id, 0, v);
        if (markerMessage) NotifyMarker(this, markerMessage);
    }

protected:
    // Each reference is cast to its expected type; a target of another type leaves that slot null.
    void SetReference(int i, RefTargetHandle target) override {
        switch (i) {
        case 0:
            hub_ = dynamic_cast<Control*>(target);
            break;
        case 1:
            settings_ = dynamic_cast<IParamBlock2*>(target);
            break;
        case 2:
            root_ = dynamic_cast<Control*>(target);
            break;
        case 3:
            transform_ = dynamic_cast<Control*>(target);
            break;
        default:
            break;
        }
    }

private:
    // Keeps the rig's serial with the pointer, so if the rig is gone before the callback runs,
    // IsLive fails and nothing is filled; the callback deletes itself after its single run.
    class FillLayersAfterLoad : public PostLoadCallback {
    public:
        explicit FillLayersAfterLoad(RigControl* rig) : rig_(rig), serial_(rig->HostSerial()) {}
        void proc(ILoad*) override {
            if (IsLive(rig_, serial_)) FillRigNodeLayers(rig_);
            delete this;
        }

    private:
        RigControl* rig_;
        std::uint64_t serial_;
    };

    Control* hub_ = nullptr;
    IParamBlock2* settings_ = nullptr;
    Control* root_ = nullptr;
    Control* transform_ = nullptr;
    RigMixin rig_;
};

// True only for a one-character text among X, Y and Z in either case: "y" passes, "xy" and ""
// fail.
bool IsAxisText(const WStr& text) {
    return text.Length() == 1 && std::wcschr(L"XYZxyz", text.data()[0]) != nullptr;
}

// pb may be null; getters then return 0, 1.0, 0 and "X", matching the block's defaults, and
// setters skip the write but still report FPS_OK.
FPStatus RigMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    IParamBlock2* pb = owner_->Settings();
    int i = 0;
    float f = 0.0f;
    WStr text;
    switch (fid) {
    case CATRIG_FN_CREATE_EXTRA_NODE:
        owner_->CreateExtraNode();
        return FPS_OK;
    case CATRIG_FN_GET_CATMODE:
        result = FPValue::Int(pb ? pb->GetInt(CATRIG_PARAM_CATMODE) : 0);
        return FPS_OK;
    case CATRIG_FN_SET_CATMODE:
        if (!IntArg(p, 0, i)) return FPS_FAIL;
        // CATMode and ColourMode both notify the marker with CAT_MSG_COLOURS.
        owner_->SetSetting(CATRIG_PARAM_CATMODE, i, CAT_MSG_COLOURS);
        return FPS_OK;
    case CATRIG_FN_GET_UNITS:
        result = FPValue::Float(pb ? pb->GetFloat(CATRIG_PARAM_UNITS) : 1.0f);
        return FPS_OK;
    case CATRIG_FN_SET_UNITS:
        // The negated test rejects zero, negatives and NaN; units are written without notifying
        // the marker.
        if (!FloatArg(p, 0, f) || !(f > 0.0f)) return FPS_FAIL;
        if (pb) pb->SetValue(CATRIG_PARAM_UNITS, 0, f);
        return FPS_OK;
    case CATRIG_FN_GET_COLOURMODE:
        result = FPValue::Int(pb ? pb->GetInt(CATRIG_PARAM_COLOURMODE) : 0);
        return FPS_OK;
    case CATRIG_FN_SET_COLOURMODE:
        if (!IntArg(p, 0, i)) return FPS_FAIL;
        owner_->SetSetting(CATRIG_PARAM_COLOURMODE, i, CAT_MSG_COLOURS);
        return FPS_OK;
    case CATRIG_FN_GET_LENGTHAXIS: {
        const wchar_t* axis = pb ? pb->GetStr(CATRIG_PARAM_LENGTHAXIS) : nullptr;
        result = FPValue::TStr(WStr(axis ? axis : L"X"));
        return FPS_OK;
    }
    case CATRIG_FN_SET_LENGTHAXIS: {
        if (!TextArg(p, 0, text) || !IsAxisText(text)) return FPS_FAIL;
        // Stored upper-case: "y" is saved as "Y", so a set axis reads back upper-case.
        const wchar_t upper[2] = {static_cast<wchar_t>(std::towupper(text.data()[0])), 0};
        if (pb) pb->SetValue(CATRIG_PARAM_LENGTHAXIS, 0, upper);
        return FPS_OK;
    }
    case CATRIG_FN_GET_ROOTHUB:
        result = FPValue::RefTarg(owner_->Hub());
        return FPS_OK;
    case CATRIG_FN_GET_RIGNODES: {
        Tab<INode*> nodes;
        for (INode* n : GetCATRigNodes(owner_))
            nodes.Append(1, &n);
        // The nodes come back by value, in GetCATRigNodes order.
        result = FPValue::NodeTab(nodes, TYPE_INODE_TAB_BV);
        return FPS_OK;
    }
    case CATRIG_FN_GET_EXTRA_NODE:
        result = FPValue::Node(owner_->ExtraNode());
        return FPS_OK;
    case CATRIG_FN_BUILD_RIG:
        result = FPValue::Bool(BuildSmallCATRig(owner_->ParentNode()));
        return FPS_OK;
    case CATRIG_FN_ADD_BONE: {
        // An empty bone name fails before AddCATBone runs; a null result from it also fails.
        if (!TextArg(p, 0, text) || text.Length() == 0) return FPS_FAIL;
        INode* bone = AddCATBone(owner_->ParentNode(), text.data());
        if (!bone) return FPS_FAIL;
        result = FPValue::Node(bone);
        return FPS_OK;
    }
    case CATRIG_FN_GET_LAYER: {
        if (!IntArg(p, 0, i)) return FPS_FAIL;
        Control* layer = LayerAt(owner_->Root(), i);
        // An index LayerAt cannot resolve fails the call rather than returning a null layer.
        if (!layer) return FPS_FAIL;
        result = FPValue::RefTarg(layer);
        return FPS_OK;
    }
    case CATRIG_FN_ADD_HUB: {
        // Exactly two arguments: the parent hub as a reference target and the name. A target that
        // is not a Control reaches AddCATHub as null.
        const FPValue* hub = p && p->Count() == 2 ? &(*p)[0] : nullptr;
        if (!hub || FPBaseType(hub->type) != TYPE_REFTARG || !TextArg(p, 1, text)) return FPS_FAIL;
        Control* added =
            AddCATHub(owner_->ParentNode(), dynamic_cast<Control*>(hub->r), text.data());
        if (!added) return FPS_FAIL;
        result = FPValue::RefTarg(added);
        return FPS_OK;
    }
    case CATRIG_FN_ADD_LIMB: {
        // Exactly four arguments; the hub must be non-null and belong to this rig (RigAbove), so
        // this call cannot add a limb to another rig's hub. arm and footprints count as true when
        // non-zero.
        const FPValue* hub = p && p->Count() == 4 ? &(*p)[0] : nullptr;
        int arm = 0, footprints = 0;
        if (!hub || FPBaseType(hub->type) != TYPE_REFTARG || !hub->r || !TextArg(p, 1, text) ||
            !IntArg(p, 2, arm) || !IntArg(p, 3, footprints) || RigAbove(hub->r) != owner_)
            return FPS_FAIL;
        Control* added =
            AddCATLimb(dynamic_cast<Control*>(hub->r), text.data(), arm != 0, footprints != 0);
        if (!added) return FPS_FAIL;
        result = FPValue::RefTarg(added);
        return FPS_OK;
    }
    case CATRIG_FN_GET_LIMB: {
        if (!TextArg(p, 0, text)) return FPS_FAIL;
        // The first limb whose name matches exactly (case-sensitive) is returned; no match fails.
        for (Control* limb : RigLimbs(owner_))
            if (std::wstring(LimbName(limb).data()) == text.data()) {
                result = FPValue::RefTarg(limb);
                return FPS_OK;
            }
        return FPS_FAIL;
    }
    default:
        // Unknown ids report FPS_NO_SUCH_FUNCTION, apart from argument failures, which report
        // FPS_FAIL.
        return FPS_NO_SUCH_FUNCTION;
    }
}

// ---- The CATParent helper

// One interface of the node's rig controller, answered for the helper.
class ForwardMixin : public FPMixinInterface {
public:
    ForwardMixin(Object* owner, Interface_ID id, FPInterfaceDesc* (*desc)())
        : owner_(owner), id_(id), desc_(desc) {}
    FPInterfaceDesc* GetDesc() override { return desc_(); }
    // Arguments and result pass through unchanged; with no rig controller found, the call fails.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override {
        FPInterface* fpi = Target();
        if (!fpi) return FPS_FAIL;
        return fpi->_dispatch_fn(fid, t, result, p);
    }

private:
    // Walks the helper object's dependents, skipping non-nodes, and uses the first node whose
    // transform controller is a rig controller; an object shared by several nodes is answered by
    // the first such node found.
    FPInterface* Target() {
        DependentIterator it(owner_);
        while (ReferenceMaker* maker = it.Next()) {
            if (maker->SuperClassID() != SCLASS_NODE) continue;
            auto* node = static_cast<INode*>(maker);
            Control* rig = GetCATRigControl(node);
            if (rig) return dynamic_cast<FPInterface*>(rig->GetInterface(id_));
        }
        return nullptr;
    }
    Object* owner_;
    Interface_ID id_;
    FPInterfaceDesc* (*desc_)();
};

// The helper holds no references; it answers both CAT interfaces by forwarding to its node's rig
// controller.
class CATParentObject : public HelperObject {
public:
    CATParentObject()
        : rig_(this, CAT_RIG_INTERFACE, &HelperRigDesc),
          root_(this, CAT_LAYER_ROOT_INTERFACE, &HelperRootDesc) {}
    Class_ID ClassID() override { return CATPARENT_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATParent"; }
    void InitNodeName(WStr& name) override { name = WStr(L"CATParent"); }

    using HelperObject::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_RIG_INTERFACE) return &rig_;
        if (id == CAT_LAYER_ROOT_INTERFACE) return &root_;
        return HelperObject::GetInterface(id);
    }
    // The copy is a fresh helper whose forwarding mixins point at the copy, not at the original.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new CATParentObject;
        BaseClone(this, copy, remap);
        return copy;
    }

private:
    ForwardMixin rig_;
    ForwardMixin root_;
};

// A new rig gets its settings block, a layer root and a default matrix controller for its place;
// when loading none are made here, and a file without a transform leaves reference 3 empty until
// the first SetValue.
BuiltinClassDesc theRigClass(
    L"CATParentTrans", SCLASS_CTRL_MATRIX3, CATPARENTTRANS_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* rig = new RigControl;
        if (!loading) {
            MakeAutoParamBlocks(&theRigClass, rig);
            rig->SetRoot(NewLayerRoot());
            rig->SetTransform(NewDefaultController(SCLASS_CTRL_MATRIX3));
        }
        return static_cast<Animatable*>(rig);
    },
    L"CAT", 0);

BuiltinClassDesc theCATParentClass(L"CATParent", SCLASS_HELPER, CATPARENT_CLASS_ID,
                                   MakeFactory<CATParentObject>(), L"CAT", 1);

// Defaults match what the getters return without a block: CATMode 0, units 1, ColourMode 0,
// LengthAxis "X".
ParamBlockDesc2
    theRigSettings(0, L"CATParentParams", 0, &theRigClass, P_AUTO_CONSTRUCT, 1,
                   {
                       ParamDef(CATRIG_PARAM_CATMODE, L"CATMode", TYPE_INT).Default(0),
                       ParamDef(CATRIG_PARAM_UNITS, L"CATUnits", TYPE_FLOAT).Default(1.0f),
                       ParamDef(CATRIG_PARAM_COLOURMODE, L"ColourMode", TYPE_INT).Default(0),
                       ParamDef(CATRIG_PARAM_LENGTHAXIS, L"LengthAxis", TYPE_STRING).Default(L"X"),
                   });

// The same list describes the rig controller and the helper, since the helper forwards function
// ids unchanged. Properties pair each getter with its setter; FP_NO_FUNCTION marks the read-only
// ones.
void DescribeRig(FPInterfaceDesc& d) {
    d.AppendFunction(FPFunctionDef(CATRIG_FN_CREATE_EXTRA_NODE, L"hostCreateExtraNode", TYPE_VOID));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_CATMODE, L"getCATMode", TYPE_INT));
    d.AppendFunction(
        FPFunctionDef(CATRIG_FN_SET_CATMODE, L"setCATMode", TYPE_VOID, {{L"mode", TYPE_INT}}));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_UNITS, L"getCATUnits", TYPE_FLOAT));
    d.AppendFunction(
        FPFunctionDef(CATRIG_FN_SET_UNITS, L"setCATUnits", TYPE_VOID, {{L"units", TYPE_FLOAT}}));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_COLOURMODE, L"getColourMode", TYPE_INT));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_SET_COLOURMODE, L"setColourMode", TYPE_VOID,
                                   {{L"mode", TYPE_INT}}));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_LENGTHAXIS, L"getLengthAxis", TYPE_TSTR_BV));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_SET_LENGTHAXIS, L"setLengthAxis", TYPE_VOID,
                                   {{L"axis", TYPE_TSTR_BV}}));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_ROOTHUB, L"getRootHub", TYPE_REFTARG));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_RIGNODES, L"getCATRigNodes", TYPE_INODE_TAB_BV));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_GET_EXTRA_NODE, L"hostGetExtraNode", TYPE_INODE));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_BUILD_RIG, L"hostBuildRig", TYPE_BOOL));
    d.AppendFunction(
        FPFunctionDef(CATRIG_FN_ADD_BONE, L"hostAddBone", TYPE_INODE, {{L"name", TYPE_TSTR_BV}}));
    d.AppendFunction(
        FPFunctionDef(CATRIG_FN_GET_LAYER, L"hostLayer", TYPE_REFTARG, {{L"index", TYPE_INDEX}}));
    d.AppendFunction(
        FPFunctionDef(CATRIG_FN_GET_LIMB, L"hostLimb", TYPE_REFTARG, {{L"name", TYPE_TSTR_BV}}));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_ADD_HUB, L"hostAddHub", TYPE_REFTARG,
                                   {{L"parentHub", TYPE_REFTARG}, {L"name", TYPE_TSTR_BV}}));
    d.AppendFunction(FPFunctionDef(CATRIG_FN_ADD_LIMB, L"hostAddLimb", TYPE_REFTARG,
                                   {{L"hub", TYPE_REFTARG},
                                    {L"name", TYPE_TSTR_BV},
                                    {L"arm", TYPE_BOOL},
                                    {L"footprints", TYPE_BOOL}}));
    d.AppendProperty({CATRIG_FN_GET_CATMODE, CATRIG_FN_SET_CATMODE, L"CATMode", TYPE_INT});
    d.AppendProperty({CATRIG_FN_GET_UNITS, CATRIG_FN_SET_UNITS, L"CATUnits", TYPE_FLOAT});
    d.AppendProperty({CATRIG_FN_GET_COLOURMODE, CATRIG_FN_SET_COLOURMODE, L"ColourMode", TYPE_INT});
    d.AppendProperty(
        {CATRIG_FN_GET_LENGTHAXIS, CATRIG_FN_SET_LENGTHAXIS, L"LengthAxis", TYPE_TSTR_BV});
    d.AppendProperty({CATRIG_FN_GET_ROOTHUB, FP_NO_FUNCTION, L"RootHub", TYPE_REFTARG});
    d.AppendProperty({CATRIG_FN_GET_RIGNODES, FP_NO_FUNCTION, L"CATRigNodes", TYPE_INODE_TAB_BV});
    d.AppendProperty({CATRIG_FN_GET_EXTRA_NODE, FP_NO_FUNCTION, L"hostExtraNode", TYPE_INODE});
}

// Each interface id is described twice, once for the rig controller's class and once for the
// helper's, with the same functions.
FPInterfaceDesc theRigInterface(CAT_RIG_INTERFACE, L"CATParentFPInterface", 0, &theRigClass,
                                FP_MIXIN);
FPInterfaceDesc theRigRootInterface(CAT_LAYER_ROOT_INTERFACE, L"LayerRootFPInterface", 0,
                                    &theRigClass, FP_MIXIN);
FPInterfaceDesc theHelperRigInterface(CAT_RIG_INTERFACE, L"CATParentFPInterface", 0,
                                      &theCATParentClass, FP_MIXIN);
FPInterfaceDesc theHelperRootInterface(CAT_LAYER_ROOT_INTERFACE, L"LayerRootFPInterface", 0,
                                       &theCATParentClass, FP_MIXIN);

// Runs at static initialisation, after the four descriptors above, filling the rig and layer-root
// functions of both classes.
struct RigDescribed {
    RigDescribed() {
        DescribeRig(theRigInterface);
        DescribeLayerRoot(theRigRootInterface);
        DescribeRig(theHelperRigInterface);
        DescribeLayerRoot(theHelperRootInterface);
    }
} theRigDescribed;

FPInterfaceDesc* RigDesc() {
    return &theRigInterface;
}
FPInterfaceDesc* HelperRigDesc() {
    return &theHelperRigInterface;
}
FPInterfaceDesc* HelperRootDesc() {
    return &theHelperRootInterface;
}

} // namespace
} // namespace host::cat

namespace host {

// Both class id and super class must match; any other transform controller, or a null node, yields
// null.
Control* GetCATRigControl(INode* catParent) {
    Control* c = catParent ? catParent->GetTMController() : nullptr;
    return c && c->ClassID() == CATPARENTTRANS_CLASS_ID && c->SuperClassID() == SCLASS_CTRL_MATRIX3
               ? c
               : nullptr;
}

// Order is the CATParent node first, then hub nodes, the nodes of member controllers, then each
// limb's IK target and up node; nulls and repeats are dropped, so each node appears once. A rig
// with no node gives an empty list.
std::vector<INode*> GetCATRigNodes(Control* rig) {
    std::vector<INode*> nodes;
    INode* parent = cat::NodeOfController(rig);
    if (!parent) return nodes;
    nodes.push_back(parent);
    // A rig has tens of nodes: a look through the list is cheaper than a set.
    const auto add = [&](INode* node) {
        if (node && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    };
    for (Control* hub : cat::RigHubs(rig))
        add(cat::NodeOfController(hub));
    for (ReferenceTarget* member : cat::RigMembers(parent))
        add(cat::NodeOfController(member));
    for (Control* limb : cat::RigLimbs(rig)) {
        add(cat::LimbIKTarget(limb));
        add(cat::LimbUpNode(limb));
    }
    return nodes;
}

// Returns null when either instance cannot be made; otherwise the new helper node takes the rig
// controller as its transform controller.
INode* CreateCATParent(const wchar_t* name) {
    Interface* ip = GetCOREInterface();
    auto* obj = static_cast<Object*>(ip->CreateInstance(SCLASS_HELPER, CATPARENT_CLASS_ID));
    auto* rig = static_cast<Control*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, CATPARENTTRANS_CLASS_ID)));
    if (!obj || !rig) return nullptr;
    INode* node = ip->CreateObjectNode(obj, name);
    if (node) node->SetTMController(rig);
    return node;
}

} // namespace host
