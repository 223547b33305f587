// A rig node's animation in the rig's layers (RigLayered): the layer transform of the node's
// controller, kept in step with the rig's layers, its value, and the key a move in Animation mode
// sets on the selected layer's controller.

#include <algorithm>

#include "sdk/interface.h"
#include "src/cat/cat_parts.h"
#include "src/controllers/layer_control.h"

namespace host::cat {
namespace {

Control* LayerRootOf(INode* catParent) {
    Control* rig = GetCATRigControl(catParent);
    return rig ? dynamic_cast<Control*>(rig->SubAnim(2)) : nullptr;
}

Control* NewLayerController() {
    return static_cast<Control*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID)));
}

Control* LayerOf(Control* layers, int i) {
    return i >= 0 && i < layers->NumSubs() ? dynamic_cast<Control*>(layers->SubAnim(i)) : nullptr;
}

// The product of the layers' values from first to end (end excluded) at t.
Matrix3 Product(Control* layers, int first, int end, TimeValue t) {
    Matrix3 m;
    for (int i = first; i < end; ++i)
        if (Control* c = LayerOf(layers, i)) {
            Matrix3 v;
            Interval valid = FOREVER;
            c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
            m = m * v;
        }
    return m;
}

RigLayered* LayeredOf(INode* node) {
    return node ? dynamic_cast<RigLayered*>(node->GetTMController()) : nullptr;
}

} // namespace

Control* RigLayered::RigLayers(bool make) {
    Control* layers = HeldRigLayers();
    if (!make) return layers;
    const int count = NumLayers(LayerRootOf(RigLayersParent()));
    if (count <= 0) return layers;
    if (!layers) {
        layers = NewTransformLayers();
        HoldRigLayers(layers);
    }
    while (layers->NumSubs() < count)
        InsertControllerLayer(layers, layers->NumSubs(), NewLayerController());
    return layers;
}

bool RigLayered::KeyRigLayer(TimeValue t, const Matrix3& wanted) {
    Control* root = LayerRootOf(RigLayersParent());
    const int count = NumLayers(root);
    Control* layers = count > 0 ? RigLayers(true) : nullptr;
    if (!layers) return false;
    const int at = std::clamp(SelectedLayer(root), 0, count - 1);
    Control* layer = LayerOf(layers, at);
    if (!layer) return false;
    const Matrix3 before = Product(layers, 0, at, t);
    const Matrix3 after = Product(layers, at + 1, layers->NumSubs(), t);
    Matrix3 value = Inverse(before) * wanted * Inverse(after);
    // CAT keys a move in Animation mode whether the host animates or not.
    const bool animating = IsAnimating();
    SetAnimating(true);
    layer->SetValue(t, &value, 1, CTRL_ABSOLUTE);
    SetAnimating(animating);
    return true;
}

bool RigLayered::RigLayerValue(int i, TimeValue t, Matrix3& value) {
    Control* layers = RigLayers(false);
    Control* layer = layers ? LayerOf(layers, i) : nullptr;
    if (!layer) return false;
    Interval valid = FOREVER;
    layer->GetValue(t, &value, valid, CTRL_ABSOLUTE);
    return true;
}

bool RigLayered::KeyRigLayerValue(int i, TimeValue t, const Matrix3& value) {
    Control* layers = RigLayers(false);
    Control* layer = layers ? LayerOf(layers, i) : nullptr;
    if (!layer) return false;
    Matrix3 v = value;
    const bool animating = IsAnimating();
    SetAnimating(true);
    layer->SetValue(t, &v, 1, CTRL_ABSOLUTE);
    SetAnimating(animating);
    return true;
}

void DescribeRigLayerFunctions(FPInterfaceDesc& d) {
    d.AppendFunction(FPFunctionDef(CATTM_FN_HOST_LAYER_VALUE, L"hostLayerValue", TYPE_MATRIX3_BV,
                                   {{L"layer", TYPE_INDEX}}));
    d.AppendFunction(FPFunctionDef(CATTM_FN_HOST_KEY_LAYER, L"hostKeyLayer", TYPE_BOOL,
                                   {{L"layer", TYPE_INDEX}, {L"value", TYPE_MATRIX3_BV}}));
}

FPStatus DispatchRigLayerFunction(RigLayered& owner, FunctionID fid, FPValue& result,
                                  FPParams* p) {
    const TimeValue t = GetCOREInterface()->GetTime();
    if (fid == CATTM_FN_HOST_LAYER_VALUE) {
        Matrix3 value;
        int i = 0;
        if (!p || p->Count() != 1 || !IntArg(p, 0, i) || !owner.RigLayerValue(i, t, value))
            return FPS_FAIL;
        result = FPValue::Copy(TYPE_MATRIX3_BV, value);
        return FPS_OK;
    }
    if (fid == CATTM_FN_HOST_KEY_LAYER) {
        int i = 0;
        if (!p || p->Count() != 2 || !IntArg(p, 0, i) ||
            ((*p)[1].type != TYPE_MATRIX3_BV && (*p)[1].type != TYPE_MATRIX3) || !(*p)[1].m)
            return FPS_FAIL;
        result = FPValue::Bool(owner.KeyRigLayerValue(i, t, *(*p)[1].m) ? TRUE : FALSE);
        return FPS_OK;
    }
    return FPS_NO_SUCH_FUNCTION;
}

Matrix3 RigLayersValue(Control* layers, TimeValue t) {
    return layers ? Product(layers, 0, layers->NumSubs(), t) : Matrix3();
}

void FillRigNodeLayers(Control* rig) {
    for (INode* node : GetCATRigNodes(rig))
        if (RigLayered* layered = LayeredOf(node)) layered->RigLayers(true);
}

void InsertRigNodeLayer(Control* rig, int index) {
    for (INode* node : GetCATRigNodes(rig)) {
        RigLayered* layered = LayeredOf(node);
        Control* layers = layered ? layered->RigLayers(false) : nullptr;
        if (!layers) continue;
        if (index <= layers->NumSubs()) InsertControllerLayer(layers, index, NewLayerController());
    }
}

void EraseRigNodeLayer(Control* rig, int index) {
    for (INode* node : GetCATRigNodes(rig)) {
        RigLayered* layered = LayeredOf(node);
        Control* layers = layered ? layered->RigLayers(false) : nullptr;
        if (!layers) continue;
        if (index < layers->NumSubs()) EraseControllerLayer(layers, index);
    }
}

} // namespace host::cat
