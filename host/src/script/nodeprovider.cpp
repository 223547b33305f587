// Node properties in scripts.

#include <functional>
#include <map>

#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "src/script/matrixvalue.h"
#include "src/script/modifierarray.h"
#include "src/script/registry.h"
#include "src/script/scenecontexts.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

struct ProvidedProperty {
    const wchar_t* name;
    std::function<Value(INode*)> get;
    std::function<void(INode*, const Value&)> set; // empty: read-only
};

// In the current coordinate system (`in coordsys parent`, ...); world space by default.
Value GetPosition(INode* node) {
    TimeValue t = GetCOREInterface()->GetTime();
    return ToValue(node->GetNodeTM(t).GetTrans() * Inverse(CoordSysTM(node, t)));
}

// Only the position track changes (in animate mode only it gets a key), as when the user moves
// the node; without a position track the whole transform is set.
void SetPosition(INode* node, const Value& v) {
    TimeValue t = GetCOREInterface()->GetTime();
    Matrix3 tm = node->GetNodeTM(t);
    tm.SetTrans(ToPoint3(v) * CoordSysTM(node, t));
    Control* tmc = node->GetTMController();
    Control* position = tmc ? tmc->GetPositionController() : nullptr;
    if (!position) return node->SetNodeTM(t, tm);
    Point3 local = (tm * Inverse(node->GetParentTM(t))).GetTrans();
    position->SetValue(t, &local);
}

void SetParent(INode* node, const Value& v) {
    INode* parent = UnwrapNode(v);
    if (!parent) parent = GetCOREInterface()->GetRootNode();
    for (INode* p = parent; p; p = p->GetParentNode())
        if (p == node) maxscript::ThrowRuntimeError(L"Cannot link a node to itself or its child");
    parent->AttachChild(node, TRUE);
}

void SetLayer(INode* node, const Value& v) {
    ILayer* layer = nullptr;
    if (v.IsString() || v.IsName())
        layer = GetCOREInterface13()->GetLayerManager()->GetLayer(WStr(v.ToString()));
    else if (ReferenceTarget* t = Unwrap(v, L"layer"); t && t->SuperClassID() == SCLASS_LAYER)
        layer = static_cast<ILayer*>(t);
    if (!layer) maxscript::ThrowConversionError(v, L"layer");
    layer->AddToLayer(node);
}

void SetMaterial(INode* node, const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"material");
    if (t && t->SuperClassID() != SCLASS_MATERIAL) maxscript::ThrowConversionError(v, L"material");
    node->SetMtl(static_cast<Mtl*>(t));
}

// The node's transform controller; only a transform (matrix-3) controller can take its place.
void SetController(INode* node, const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Matrix3Controller");
    if (!t || t->SuperClassID() != SCLASS_CTRL_MATRIX3)
        maxscript::ThrowConversionError(v, L"Matrix3Controller");
    node->SetTMController(static_cast<Control*>(t));
}

const std::vector<ProvidedProperty>& NodeProperties() {
    static const std::vector<ProvidedProperty> props = {
        {L"name", [](INode* n) { return Value::String(n->GetName()); },
         [](INode* n, const Value& v) { n->SetName(v.ToString().c_str()); }},
        {L"handle", [](INode* n) { return Value::Integer(static_cast<int>(n->GetHandle())); },
         nullptr},
        {L"parent",
         [](INode* n) {
             INode* p = n->GetParentNode();
             return p && !p->IsRootNode() ? Wrap(p) : Value();
         },
         SetParent},
        {L"children",
         [](INode* n) {
             std::vector<INode*> kids;
             for (int i = 0; i < n->NumberOfChildren(); ++i)
                 kids.push_back(n->GetChildNode(i));
             return NodesToArray(kids);
         },
         nullptr},
        {L"material", [](INode* n) { return Wrap(n->GetMtl()); }, SetMaterial},
        {L"controller", [](INode* n) { return Wrap(n->GetTMController()); }, SetController},
        {L"position", GetPosition, SetPosition},
        {L"pos", GetPosition, SetPosition},
        {L"wirecolor", [](INode* n) { return FromColorRef(n->GetWireColor()); },
         [](INode* n, const Value& v) { n->SetWireColor(ToColorRef(v)); }},
        {L"isHidden", [](INode* n) { return Value::Bool(n->IsHidden() != 0); },
         [](INode* n, const Value& v) { n->Hide(v.ToBool()); }},
        {L"hidden", [](INode* n) { return Value::Bool(n->IsHidden() != 0); },
         [](INode* n, const Value& v) { n->Hide(v.ToBool()); }},
        {L"isFrozen", [](INode* n) { return Value::Bool(n->IsFrozen() != 0); },
         [](INode* n, const Value& v) { n->Freeze(v.ToBool()); }},
        {L"frozen", [](INode* n) { return Value::Bool(n->IsFrozen() != 0); },
         [](INode* n, const Value& v) { n->Freeze(v.ToBool()); }},
        {L"isSelected", [](INode* n) { return Value::Bool(n->Selected() != 0); },
         [](INode* n, const Value& v) {
             INodeTab one;
             one.AppendNode(n);
             GetCOREInterface()->SelectNodeTab(one, v.ToBool());
         }},
        {L"layer", [](INode* n) { return Wrap(n->GetLayer()); }, SetLayer},
        {L"baseObject",
         [](INode* n) {
             Object* obj = n->GetObjectRef();
             return Wrap(obj ? obj->FindBaseObject() : nullptr);
         },
         nullptr},
        {L"modifiers", MakeModifierArray, nullptr},
        {L"transform",
         [](INode* n) { return MakeMatrixValue(n->GetNodeTM(GetCOREInterface()->GetTime())); },
         [](INode* n, const Value& v) {
             const Matrix3* m = MatrixOf(v);
             if (!m) maxscript::ThrowConversionError(v, L"Matrix3");
             Matrix3 tm = *m;
             n->SetNodeTM(GetCOREInterface()->GetTime(), tm);
         }},
    };
    return props;
}

const ProvidedProperty* FindProperty(const std::wstring& name) {
    for (const ProvidedProperty& p : NodeProperties())
        if (SameName(name, p.name)) return &p;
    return nullptr;
}

} // namespace

void InstallNodeProvider() {
    Provider provider;
    provider.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        const ProvidedProperty* p = FindProperty(name);
        if (!p) return std::nullopt;
        return p->get(static_cast<INode*>(t));
    };
    provider.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        const ProvidedProperty* p = FindProperty(name);
        if (!p) return false;
        if (!p->set) maxscript::ThrowRuntimeError(L"Cannot set read-only property: " + name);
        p->set(static_cast<INode*>(t), v);
        return true;
    };
    RegisterProvider(SCLASS_NODE, std::move(provider));

    // What the node does not know itself may be its base object's (`$box.length`).
    Provider viaObject;
    auto baseOf = [](ReferenceTarget* t) -> ReferenceTarget* {
        Object* obj = static_cast<INode*>(t)->GetObjectRef();
        return obj ? obj->FindBaseObject() : nullptr;
    };
    viaObject.get = [baseOf](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        ReferenceTarget* base = baseOf(t);
        return base ? ProvidedGet(base, name) : std::nullopt;
    };
    viaObject.set = [baseOf](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        ReferenceTarget* base = baseOf(t);
        return base && ProvidedSet(base, name, v);
    };
    viaObject.call = [baseOf](ReferenceTarget* t, const std::wstring& name,
                              const std::vector<Value>& positional,
                              const maxscript::Keywords& keywords) -> std::optional<Value> {
        ReferenceTarget* base = baseOf(t);
        if (!base) return std::nullopt;
        for (const Provider* p : ProvidersFor(base))
            if (p->call)
                if (auto v = p->call(base, name, positional, keywords)) return v;
        return std::nullopt;
    };
    RegisterProvider(SCLASS_NODE, std::move(viaObject));
}

} // namespace host::script
