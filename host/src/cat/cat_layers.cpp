// The layer root of a rig and its layers. The root holds its block (selected and solo layer,
// track display) as reference 0 and the layers as references 1..n, which are its
// sub-animatables 0..n-1. A layer holds its settings block as reference 0, its transform node
// (while "transform node on") as reference 3 and, for a CATMotion layer, the CATMotion data as
// reference and sub-animatable 4.

#include <cwctype>

#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "src/cat/cat_child_list.h"
#include "src/cat/cat_parts.h"
#include "src/classes/builtin_class.h"
#include "src/classes/slot_restore.h"

namespace host::cat {
namespace {

// Layer method value 3, the same code that LayerMethodText and ParseLayerMethod give to CATMotion.
constexpr int kCATMotion = 3;
// 4096 layers; only the published append and insert functions check this limit.
constexpr int kMaxLayers = 1 << 12;
constexpr USHORT kCountChunk = 0x0200;

// Declared here so the mixins can return descriptors that are defined further down.
FPInterfaceDesc* RootDesc();
FPInterfaceDesc* LayerInfoDesc();
FPInterfaceDesc* MotionDesc();

class LayerRoot;

class RootMixin : public FPMixinInterface {
public:
    explicit RootMixin(LayerRoot* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return RootDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
    LayerRoot* owner_;
};

// Layer i is child i of the list and is held at reference i + 1, behind the block at reference 0.
class LayerRoot : public ChildListControl {
public:
    LayerRoot() : ChildListControl(kCountChunk), mixin_(this) {}
    Class_ID ClassID() override { return CAT_LAYER_ROOT_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATLayerRoot"; }

    using PartControl::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_LAYER_ROOT_INTERFACE) return &mixin_;
        return PartControl::GetInterface(id);
    }

    int NumLayers() { return NumChildren(); }
    Control* Layer(int i) { return Child(i); }

    // The sub-animatable name is the layer's own name parameter, or empty when the layer or its
    // block is missing.
    WStr SubAnimName(int i, bool) override {
        Control* layer = Layer(i);
        IParamBlock2* pb = layer ? layer->GetParamBlock(0) : nullptr;
        const wchar_t* name = pb ? pb->GetStr(CATLAYER_PARAM_NAME) : nullptr;
        return WStr(name ? name : L"");
    }
    int NumParamBlocks() override { return 1; }

    int Append(const WStr& name, int method) { return Insert(name, NumLayers(), method); }
    // A new layer at index (0 to the count), which becomes the selected layer; -1 when none
    // could be made.
    int Insert(const WStr& name, int index, int method) {
        // An index equal to the count appends at the end.
        if (index < 0 || index > NumLayers()) return -1;
        Interface* ip = GetCOREInterface();
        auto* layer = static_cast<Control*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, CAT_LAYER_CLASS_ID)));
        if (!layer) return -1;
        IParamBlock2* pb = layer->GetParamBlock(0);
        pb->SetValue(CATLAYER_PARAM_NAME, 0, name.data());
        pb->SetValue(CATLAYER_PARAM_METHOD, 0, method);
        // A CATMotion layer gets its motion data at reference 4, made for the rig above this root.
        if (method == kCATMotion) layer->ReplaceReference(4, NewCATMotionData(RigAbove(this)));
        Control* rig = RigAbove(this);
        // Filling the nodes first makes every node hold controllers for the existing layers, so
        // the insert below lands at the same index on all of them.
        FillRigNodeLayers(rig);
        // Recorded at index + 1 because reference 0 is the block.
        InsertRecorded(this, index + 1, layer);
        InsertRigNodeLayer(rig, index);
        FillRigNodeLayers(rig); // the nodes that held no layers yet
        // The new layer becomes the selected one.
        if (IParamBlock2* block = Block()) block->SetValue(CATROOT_PARAM_SELECTED, 0, index);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return index;
    }
    // Out-of-range indices change nothing and return false.
    bool Remove(int index) {
        if (index < 0 || index >= NumLayers()) return false;
        Control* rig = RigAbove(this);
        // The nodes are filled before erasing so each node drops the layer at the same index as
        // the root.
        FillRigNodeLayers(rig);
        EraseRecorded(this, index + 1);
        EraseRigNodeLayer(rig, index);
        if (IParamBlock2* block = Block()) {
            const int selected = block->GetInt(CATROOT_PARAM_SELECTED);
            // Only an out-of-range selection is changed, clamped to the new last layer. For
            // example, with three layers and layer 2 selected, removing layer 2 leaves the
            // selection at 1; removing the only layer sets it to -1.
            if (selected >= NumLayers())
                block->SetValue(CATROOT_PARAM_SELECTED, 0, NumLayers() - 1);
            // The solo setting is cleared to -1 only when the removed layer was the solo one.
            if (block->GetInt(CATROOT_PARAM_SOLO) == index)
                block->SetValue(CATROOT_PARAM_SOLO, 0, -1);
        }
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return true;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LayerRoot;
        CloneChildrenInto(copy, remap);
        return copy;
    }

private:
    RootMixin mixin_;
};

FPStatus RootMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    // The block may be null; the getters then report -1 or 0, and the setters fail.
    IParamBlock2* pb = owner_->Block();
    int i = 0;
    WStr name, method;
    switch (fid) {
    case CATROOT_FN_APPEND_LAYER: {
        if (!TextArg(p, 0, name) || !TextArg(p, 1, method)) return FPS_FAIL;
        // The method text is parsed without regard to case or spaces; an unknown name fails.
        const int kind = ParseLayerMethod(method);
        if (kind < 0 || owner_->NumLayers() >= kMaxLayers) return FPS_FAIL;
        const int index = owner_->Append(name, kind);
        if (index < 0) return FPS_FAIL;
        result = FPValue::Index(index);
        return FPS_OK;
    }
    case CATROOT_FN_INSERT_LAYER: {
        if (!TextArg(p, 0, name) || !IntArg(p, 1, i) || !TextArg(p, 2, method)) return FPS_FAIL;
        const int kind = ParseLayerMethod(method);
        // Bad arguments fail the call, but a parsed call that cannot insert, because of the kind,
        // the 4096 limit or the index, still succeeds with false.
        const bool inserted =
            kind >= 0 && owner_->NumLayers() < kMaxLayers && owner_->Insert(name, i, kind) >= 0;
        result = FPValue::Bool(inserted ? TRUE : FALSE);
        return FPS_OK;
    }
    case CATROOT_FN_REMOVE_LAYER:
        // The index is 0-based and must name an existing layer.
        if (!IntArg(p, 0, i) || i < 0 || i >= owner_->NumLayers()) return FPS_FAIL;
        owner_->Remove(i);
        return FPS_OK;
    case CATROOT_FN_GET_SELECTED:
    case CATROOT_FN_GET_SOLO:
        result =
            FPValue::Index(pb ? pb->GetInt(fid == CATROOT_FN_GET_SELECTED ? CATROOT_PARAM_SELECTED
                                                                          : CATROOT_PARAM_SOLO)
                              : -1);
        return FPS_OK;
    case CATROOT_FN_SET_SELECTED:
    case CATROOT_FN_SET_SOLO:
        // -1, meaning no layer, is allowed; no upper bound is checked here.
        if (!IntArg(p, 0, i) || i < -1 || !pb) return FPS_FAIL;
        pb->SetValue(fid == CATROOT_FN_SET_SELECTED ? CATROOT_PARAM_SELECTED : CATROOT_PARAM_SOLO,
                     0, i);
        return FPS_OK;
    case CATROOT_FN_GET_TRACKDISPLAY:
        result = FPValue::Int(pb ? pb->GetInt(CATROOT_PARAM_TRACKDISPLAY) : 0);
        return FPS_OK;
    case CATROOT_FN_SET_TRACKDISPLAY:
        if (!IntArg(p, 0, i) || !pb) return FPS_FAIL;
        pb->SetValue(CATROOT_PARAM_TRACKDISPLAY, 0, i);
        // The track display change is also sent to the rig's marker nodes.
        NotifyMarker(RigAbove(owner_), CAT_MSG_TRACKDISPLAY);
        return FPS_OK;
    case CATROOT_FN_NUM_LAYERS:
        result = FPValue::Int(owner_->NumLayers());
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

// ---- Layers

class CATLayer;

class LayerInfoMixin : public FPMixinInterface {
public:
    explicit LayerInfoMixin(CATLayer* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return LayerInfoDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
    CATLayer* owner_;
};

class MotionMixin : public FPMixinInterface {
public:
    explicit MotionMixin(CATLayer* owner) : owner_(owner) {}
    FPInterfaceDesc* GetDesc() override { return MotionDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
    CATLayer* owner_;
};

// Holds its block at reference 0, its transform node at reference 3 and motion data at reference
// 4. References 1 and 2 are always null.
class CATLayer : public PartControl {
public:
    CATLayer() : info_(this), motion_(this) {}
    Class_ID ClassID() override { return CAT_LAYER_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATLayer"; }

    using PartControl::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &info_;
        // The CATMotion interface is given out only while the layer's method is CATMotion.
        if (id == CAT_MOTION_LAYER_INTERFACE && Method() == kCATMotion) return &motion_;
        return PartControl::GetInterface(id);
    }

    IParamBlock2* Block() { return block_; }
    // Without a block the method reads as 0, Absolute.
    int Method() { return block_ ? block_->GetInt(CATLAYER_PARAM_METHOD) : 0; }
    Control* Motion() { return motion_data_; }
    INode* TransformNode() { return node_; }
    // The flag is always stored. A node is made only when turning on without one, and deleted only
    // when turning off with one, so repeated calls do nothing more.
    void SetTransformNodeOn(bool on) {
        if (!block_) return;
        block_->SetValue(CATLAYER_PARAM_TRANSFORMNODEON, 0, on ? 1 : 0);
        if (on && !node_) {
            const wchar_t* name = block_->GetStr(CATLAYER_PARAM_NAME);
            // The node is named after the layer plus "Trans", so a layer named "Base" gets
            // "BaseTrans".
            ReplaceReference(
                3, NewHelperNode(WStr((std::wstring(name ? name : L"") + L"Trans").c_str())));
        } else if (!on && node_) {
            INode* node = node_;
            // The reference is dropped before the node is deleted, so the layer never holds a
            // deleted node.
            ReplaceReference(3, nullptr);
            GetCOREInterface()->DeleteNode(node, FALSE, FALSE);
        }
    }

    int NumRefs() override { return 5; }
    RefTargetHandle GetReference(int i) override {
        return i == 0   ? static_cast<RefTargetHandle>(block_)
               : i == 3 ? static_cast<RefTargetHandle>(node_)
               : i == 4 ? static_cast<RefTargetHandle>(motion_data_)
                        : nullptr;
    }
    int NumSubs() override { return 5; }
    // Sub-animatables 1 to 3 have names but no animatable; only the block and the motion data map
    // to references.
    Animatable* SubAnim(int i) override {
        return i == 0 ? static_cast<Animatable*>(block_) : i == 4 ? motion_data_ : nullptr;
    }
    WStr SubAnimName(int i, bool) override {
        static const wchar_t* const names[] = {L"Parameters", L"Weight", L"Timing",
                                               L"TransformNode", L"CATMotion"};
        return i >= 0 && i < 5 ? WStr(names[i]) : WStr();
    }
    int SubNumToRefNum(int subNum) override { return subNum == 0 || subNum == 4 ? subNum : -1; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block_ : nullptr; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new CATLayer;
        CopyPartTo(copy);
        // The mapping is added before cloning the references, so references back to this layer
        // resolve to the copy.
        remap.AddEntry(this, copy);
        copy->ReplaceReference(0, remap.CloneRef(block_));
        copy->ReplaceReference(4, remap.CloneRef(motion_data_));
        // The transform node is not cloned. The copy uses the node's clone when that node is being
        // cloned in the same operation, and otherwise shares the original node.
        if (node_) {
            ReferenceTarget* mapped = remap.FindMapping(node_);
            copy->ReplaceReference(3, mapped ? mapped : node_);
        }
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) block_ = dynamic_cast<IParamBlock2*>(target);
        if (i == 3)
            node_ = target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target)
                                                                    : nullptr;
        if (i == 4) motion_data_ = dynamic_cast<Control*>(target);
    }

private:
    IParamBlock2* block_ = nullptr;
    INode* node_ = nullptr;
    Control* motion_data_ = nullptr;
    LayerInfoMixin info_;
    MotionMixin motion_;
};

FPStatus LayerInfoMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    IParamBlock2* pb = owner_->Block();
    // Every function fails when the layer has no block.
    if (!pb) return FPS_FAIL;
    int i = 0;
    WStr text;
    Color c;
    const auto flag = [&](ParamID id) {
        result = FPValue::Bool(pb->GetInt(id) != 0);
        return FPS_OK;
    };
    // Any nonzero argument is stored as 1.
    const auto setFlag = [&](ParamID id) {
        if (!IntArg(p, 0, i)) return FPS_FAIL;
        pb->SetValue(id, 0, i != 0 ? 1 : 0);
        return FPS_OK;
    };
    switch (fid) {
    case CATLAYER_FN_GET_NAME: {
        const wchar_t* name = pb->GetStr(CATLAYER_PARAM_NAME);
        result = FPValue::TStr(WStr(name ? name : L""));
        return FPS_OK;
    }
    case CATLAYER_FN_SET_NAME:
        if (!TextArg(p, 0, text)) return FPS_FAIL;
        pb->SetValue(CATLAYER_PARAM_NAME, 0, text.data());
        return FPS_OK;
    case CATLAYER_FN_GET_COLOUR:
        result = FPValue::Copy(TYPE_COLOR_BV, pb->GetColor(CATLAYER_PARAM_COLOUR));
        return FPS_OK;
    case CATLAYER_FN_SET_COLOUR:
        if (!ColorArg(p, 0, c)) return FPS_FAIL;
        pb->SetValue(CATLAYER_PARAM_COLOUR, 0, c);
        return FPS_OK;
    case CATLAYER_FN_GET_METHOD:
        result = FPValue::TStr(WStr(LayerMethodText(owner_->Method())));
        return FPS_OK;
    case CATLAYER_FN_GET_ENABLED:
        return flag(CATLAYER_PARAM_ENABLED);
    case CATLAYER_FN_SET_ENABLED:
        return setFlag(CATLAYER_PARAM_ENABLED);
    case CATLAYER_FN_GET_TRANSFORMNODEON:
        return flag(CATLAYER_PARAM_TRANSFORMNODEON);
    case CATLAYER_FN_SET_TRANSFORMNODEON:
        // Unlike the other flags, this one goes through the layer so that the transform node is
        // made or deleted.
        if (!IntArg(p, 0, i)) return FPS_FAIL;
        owner_->SetTransformNodeOn(i != 0);
        return FPS_OK;
    case CATLAYER_FN_GET_REMOVEDISP:
        return flag(CATLAYER_PARAM_REMOVEDISP);
    case CATLAYER_FN_SET_REMOVEDISP:
        return setFlag(CATLAYER_PARAM_REMOVEDISP);
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

// Splits on '/' and keeps empty names: "a//b" gives {"a", "", "b"}, and empty text gives one empty
// name.
std::vector<std::wstring> SplitPath(const WStr& text) {
    std::vector<std::wstring> names;
    std::wstring current;
    for (const wchar_t* c = text.data(); *c; ++c) {
        if (*c == L'/') {
            names.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    names.push_back(current);
    return names;
}

FPStatus MotionMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    IParamBlock2* pb = owner_->Block();
    Control* data = owner_->Motion();
    // Every function fails without both the block and the motion data.
    if (!pb || !data) return FPS_FAIL;
    int i = 0;
    WStr text;
    switch (fid) {
    case CATMOTION_FN_LOAD_PRESET:
        if (!TextArg(p, 0, text)) return FPS_FAIL;
        result = FPValue::Bool(LoadBranchFile(data, text));
        return FPS_OK;
    case CATMOTION_FN_ADD_LAYER:
        AddSubLayer(data);
        return FPS_OK;
    case CATMOTION_FN_GET_STEPMASKS:
        result = FPValue::Bool(pb->GetInt(CATLAYER_PARAM_STEPMASKS) != 0);
        return FPS_OK;
    case CATMOTION_FN_SET_STEPMASKS:
        if (!IntArg(p, 0, i)) return FPS_FAIL;
        pb->SetValue(CATLAYER_PARAM_STEPMASKS, 0, i != 0 ? 1 : 0);
        return FPS_OK;
    case CATMOTION_FN_SET_WELDED:
        if (!TextArg(p, 0, text) || !IntArg(p, 1, i)) return FPS_FAIL;
        // Fails when SetBranchWelded returns false for the split path.
        if (!SetBranchWelded(data, SplitPath(text), i != 0)) return FPS_FAIL;
        return FPS_OK;
    case CATMOTION_FN_NUM_SUBLAYERS:
        result = FPValue::Int(NumSubLayers(data));
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

BuiltinClassDesc theRootClass(
    L"CATLayerRoot", SCLASS_CTRL_MATRIX3, CAT_LAYER_ROOT_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* root = new LayerRoot;
        // Param blocks are made only for a new instance, not for one being loaded.
        if (!loading) MakeAutoParamBlocks(&theRootClass, root);
        return static_cast<Animatable*>(root);
    },
    L"CAT", 0);
BuiltinClassDesc theLayerClass(
    L"CATLayer", SCLASS_CTRL_MATRIX3, CAT_LAYER_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* layer = new CATLayer;
        if (!loading) MakeAutoParamBlocks(&theLayerClass, layer);
        return static_cast<Animatable*>(layer);
    },
    L"CAT", 0);

// Selected and solo default to -1, no layer.
ParamBlockDesc2 theRootParams(
    0, L"LayerRootParams", 0, &theRootClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(CATROOT_PARAM_SELECTED, L"SelectedLayer", TYPE_INT).Default(-1),
        ParamDef(CATROOT_PARAM_SOLO, L"SoloLayer", TYPE_INT).Default(-1),
        ParamDef(CATROOT_PARAM_TRACKDISPLAY, L"TrackDisplayMethod", TYPE_INT).Default(0),
    });
// A new layer defaults to the name "Layer", method 0 (Absolute) and enabled.
ParamBlockDesc2 theLayerParams(
    0, L"LayerInfoParams", 0, &theLayerClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(CATLAYER_PARAM_NAME, L"LayerName", TYPE_STRING).Default(L"Layer"),
        ParamDef(CATLAYER_PARAM_METHOD, L"LayerMethod", TYPE_INT).Default(0),
        ParamDef(CATLAYER_PARAM_COLOUR, L"LayerColour", TYPE_RGBA).Default(Color(0.5f, 0.5f, 1.0f)),
        ParamDef(CATLAYER_PARAM_ENABLED, L"LayerEnabled", TYPE_INT).Default(1),
        ParamDef(CATLAYER_PARAM_TRANSFORMNODEON, L"TransformNodeOn", TYPE_INT).Default(0),
        ParamDef(CATLAYER_PARAM_REMOVEDISP, L"RemoveDisplacement", TYPE_INT).Default(0),
        ParamDef(CATLAYER_PARAM_STEPMASKS, L"FootStepMasks", TYPE_INT).Default(0),
    });

// Built with no functions; theDescribed fills it in. It is declared earlier in the same file, so
// it is constructed first.
FPInterfaceDesc theRootInterface(CAT_LAYER_ROOT_INTERFACE, L"LayerRootFPInterface", 0,
                                 &theRootClass, FP_MIXIN);
FPInterfaceDesc theLayerInfoInterface(
    CAT_CONTROL_INTERFACE, L"LayerInfoFPInterface", 0, &theLayerClass, FP_MIXIN,
    {FPFunctionDef(CATLAYER_FN_GET_NAME, L"getLayerName", TYPE_TSTR_BV),
     FPFunctionDef(CATLAYER_FN_SET_NAME, L"setLayerName", TYPE_VOID, {{L"name", TYPE_TSTR_BV}}),
     FPFunctionDef(CATLAYER_FN_GET_COLOUR, L"getLayerColour", TYPE_COLOR_BV),
     FPFunctionDef(CATLAYER_FN_SET_COLOUR, L"setLayerColour", TYPE_VOID,
                   {{L"colour", TYPE_COLOR_BV}}),
     FPFunctionDef(CATLAYER_FN_GET_METHOD, L"getLayerType", TYPE_TSTR_BV),
     FPFunctionDef(CATLAYER_FN_GET_ENABLED, L"getLayerEnabled", TYPE_BOOL),
     FPFunctionDef(CATLAYER_FN_SET_ENABLED, L"setLayerEnabled", TYPE_VOID, {{L"on", TYPE_BOOL}}),
     FPFunctionDef(CATLAYER_FN_GET_TRANSFORMNODEON, L"getTransformNodeOn", TYPE_BOOL),
     FPFunctionDef(CATLAYER_FN_SET_TRANSFORMNODEON, L"setTransformNodeOn", TYPE_VOID,
                   {{L"on", TYPE_BOOL}}),
     FPFunctionDef(CATLAYER_FN_GET_REMOVEDISP, L"getRemoveDisplacement", TYPE_BOOL),
     FPFunctionDef(CATLAYER_FN_SET_REMOVEDISP, L"setRemoveDisplacement", TYPE_VOID,
                   {{L"on", TYPE_BOOL}})},
    {FPPropertyDef{CATLAYER_FN_GET_NAME, CATLAYER_FN_SET_NAME, L"LayerName", TYPE_TSTR_BV},
     FPPropertyDef{CATLAYER_FN_GET_COLOUR, CATLAYER_FN_SET_COLOUR, L"LayerColour", TYPE_COLOR_BV},
     FPPropertyDef{CATLAYER_FN_GET_METHOD, FP_NO_FUNCTION, L"LayerType", TYPE_TSTR_BV},
     FPPropertyDef{CATLAYER_FN_GET_ENABLED, CATLAYER_FN_SET_ENABLED, L"LayerEnabled", TYPE_BOOL},
     FPPropertyDef{CATLAYER_FN_GET_TRANSFORMNODEON, CATLAYER_FN_SET_TRANSFORMNODEON,
                   L"TransformNodeOn", TYPE_BOOL},
     FPPropertyDef{CATLAYER_FN_GET_REMOVEDISP, CATLAYER_FN_SET_REMOVEDISP, L"RemoveDisplacement",
                   TYPE_BOOL}});
FPInterfaceDesc
    theMotionInterface(CAT_MOTION_LAYER_INTERFACE, L"CATMotion Functions", 0, &theLayerClass,
                       FP_MIXIN,
                       {FPFunctionDef(CATMOTION_FN_LOAD_PRESET, L"LoadPreset", TYPE_BOOL,
                                      {{L"file", TYPE_TSTR_BV}, {L"newlayer", TYPE_BOOL}}),
                        FPFunctionDef(CATMOTION_FN_ADD_LAYER, L"AddLayer", TYPE_VOID),
                        FPFunctionDef(CATMOTION_FN_GET_STEPMASKS, L"getFootStepMasks", TYPE_BOOL),
                        FPFunctionDef(CATMOTION_FN_SET_STEPMASKS, L"setFootStepMasks", TYPE_VOID,
                                      {{L"on", TYPE_BOOL}}),
                        FPFunctionDef(CATMOTION_FN_SET_WELDED, L"hostSetBranchWelded", TYPE_VOID,
                                      {{L"path", TYPE_TSTR_BV}, {L"welded", TYPE_BOOL}}),
                        FPFunctionDef(CATMOTION_FN_NUM_SUBLAYERS, L"hostNumSubLayers", TYPE_INT)},
                       {FPPropertyDef{CATMOTION_FN_GET_STEPMASKS, CATMOTION_FN_SET_STEPMASKS,
                                      L"FootStepMasks", TYPE_BOOL}});

struct Described {
    Described() { DescribeLayerRoot(theRootInterface); }
} theDescribed;

FPInterfaceDesc* RootDesc() {
    return &theRootInterface;
}
FPInterfaceDesc* LayerInfoDesc() {
    return &theLayerInfoInterface;
}
FPInterfaceDesc* MotionDesc() {
    return &theMotionInterface;
}

} // namespace

void DescribeLayerRoot(FPInterfaceDesc& d) {
    d.AppendFunction(FPFunctionDef(CATROOT_FN_APPEND_LAYER, L"AppendLayer", TYPE_INDEX,
                                   {{L"name", TYPE_TSTR_BV}, {L"method", TYPE_NAME}}));
    d.AppendFunction(
        FPFunctionDef(CATROOT_FN_INSERT_LAYER, L"InsertLayer", TYPE_BOOL,
                      {{L"name", TYPE_TSTR_BV}, {L"index", TYPE_INDEX}, {L"method", TYPE_NAME}}));
    d.AppendFunction(FPFunctionDef(CATROOT_FN_REMOVE_LAYER, L"RemoveLayer", TYPE_VOID,
                                   {{L"index", TYPE_INDEX}}));
    d.AppendFunction(FPFunctionDef(CATROOT_FN_GET_SELECTED, L"getSelectedLayer", TYPE_INDEX));
    d.AppendFunction(FPFunctionDef(CATROOT_FN_SET_SELECTED, L"setSelectedLayer", TYPE_VOID,
                                   {{L"index", TYPE_INDEX}}));
    d.AppendFunction(FPFunctionDef(CATROOT_FN_GET_SOLO, L"getSoloLayer", TYPE_INDEX));
    d.AppendFunction(
        FPFunctionDef(CATROOT_FN_SET_SOLO, L"setSoloLayer", TYPE_VOID, {{L"index", TYPE_INDEX}}));
    d.AppendFunction(
        FPFunctionDef(CATROOT_FN_GET_TRACKDISPLAY, L"getTrackDisplayMethod", TYPE_INT));
    d.AppendFunction(FPFunctionDef(CATROOT_FN_SET_TRACKDISPLAY, L"setTrackDisplayMethod", TYPE_VOID,
                                   {{L"method", TYPE_INT}}));
    d.AppendFunction(FPFunctionDef(CATROOT_FN_NUM_LAYERS, L"hostNumLayers", TYPE_INT));
    d.AppendProperty(
        {CATROOT_FN_GET_SELECTED, CATROOT_FN_SET_SELECTED, L"SelectedLayer", TYPE_INDEX});
    d.AppendProperty({CATROOT_FN_GET_SOLO, CATROOT_FN_SET_SOLO, L"SoloLayer", TYPE_INDEX});
    d.AppendProperty({CATROOT_FN_GET_TRACKDISPLAY, CATROOT_FN_SET_TRACKDISPLAY,
                      L"TrackDisplayMethod", TYPE_INT});
}

Control* NewLayerRoot() {
    return static_cast<Control*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_MATRIX3, CAT_LAYER_ROOT_CLASS_ID)));
}

// Any value other than 1 to 3, including 0, reads as Absolute.
const wchar_t* LayerMethodText(int method) {
    switch (method) {
    case 1:
        return L"Relative Local";
    case 2:
        return L"Relative World";
    case 3:
        return L"CATMotion";
    default:
        return L"Absolute";
    }
}

// Spaces are dropped and letters lowercased, so "Relative Local" becomes "relativelocal" and gives
// 1; every text from LayerMethodText parses back to its value.
int ParseLayerMethod(const WStr& text) {
    std::wstring key;
    for (const wchar_t* c = text.data(); *c; ++c)
        if (*c != L' ') key += static_cast<wchar_t>(std::towlower(*c));
    if (key == L"absolute") return 0;
    if (key == L"relativelocal") return 1;
    if (key == L"relativeworld") return 2;
    if (key == L"catmotion") return 3;
    return -1;
}

int AppendLayer(Control* root, const WStr& name, int method) {
    auto* r = dynamic_cast<LayerRoot*>(root);
    // -1 for a null control, one that is not a layer root, or a method outside 0 to 3; the 4096
    // limit is not checked here.
    return r && method >= 0 && method <= 3 ? r->Append(name, method) : -1;
}

Control* LayerAt(Control* root, int index) {
    auto* r = dynamic_cast<LayerRoot*>(root);
    return r ? r->Layer(index) : nullptr;
}

int NumLayers(Control* root) {
    auto* r = dynamic_cast<LayerRoot*>(root);
    return r ? r->NumLayers() : 0;
}

int SelectedLayer(Control* root) {
    auto* r = dynamic_cast<LayerRoot*>(root);
    IParamBlock2* block = r ? r->Block() : nullptr;
    // -1 when there is no root or no block.
    return block ? block->GetInt(CATROOT_PARAM_SELECTED) : -1;
}

void NotifyMarker(Control* rig, RefMessage message) {
    if (!rig) return;
    for (INode* node : GetCATRigNodes(rig)) {
        Control* c = node->GetTMController();
        // Only nodes whose controller passes MarkerParent get the message, and it is sent from the
        // node to its dependents.
        if (c && MarkerParent(c)) node->NotifyDependents(FOREVER, PART_ALL, message);
    }
}

} // namespace host::cat
