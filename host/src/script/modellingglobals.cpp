// Modelling from scripts around referenced nodes: the node properties isNodeHidden, pivot and
// a settable baseObject, the functions ResetXForm, CenterPivot, collapseStack, convertToMesh,
// convertToPoly, convertTo and clearUndoBuffer, maxOps.CollapseNode and maxOps.CollapseNodeTo,
// and BoneSys.createBone. Names and arguments are the host's.

#include "src/script/modellingglobals.h"

#include <cmath>

#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/modellingclasses.h"
#include "src/objects/nodemodelling.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

TimeValue SliderTime() {
    return GetCOREInterface()->GetTime();
}

// ---- Node properties ---------------------------------------------------------------------------

// Hidden itself or by its layer.
bool IsNodeHidden(INode* node) {
    ILayer* layer = node->GetLayer();
    return node->IsHidden() || (layer && layer->IsHidden());
}

// The object at the bottom of the node's pipeline becomes obj; the modifiers stay over it.
void SetBaseObject(INode* node, const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"object");
    if (!t || !IsObjectSuperclass(t->SuperClassID())) maxscript::ThrowConversionError(v, L"object");
    auto* obj = static_cast<Object*>(t);
    IDerivedObject* lowest = nullptr;
    for (Object* o = node->GetObjectRef(); o && o->SuperClassID() == SCLASS_DERIVED_OBJECT;
         o = static_cast<IDerivedObject*>(o)->GetObjRef())
        lowest = static_cast<IDerivedObject*>(o);
    if (lowest)
        lowest->ReferenceObject(obj);
    else
        node->SetObjectRef(obj);
}

Provider NodeModellingProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* node = static_cast<INode*>(t);
        if (SameName(name, L"isNodeHidden")) return Value::Bool(IsNodeHidden(node));
        if (SameName(name, L"pivot")) return ToValue(node->GetNodeTM(SliderTime()).GetTrans());
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* node = static_cast<INode*>(t);
        if (SameName(name, L"isNodeHidden"))
            maxscript::ThrowRuntimeError(L"Cannot set read-only property: " + name);
        if (SameName(name, L"pivot")) {
            host::ui::MovePivot(node, ToPoint3(v));
        } else if (SameName(name, L"baseObject")) {
            SetBaseObject(node, v);
        } else {
            return false;
        }
        return true;
    };
    return p;
}

// ---- Functions ---------------------------------------------------------------------------------

// A mapped function: a single node answers fn's value, a collection applies fn to each node and
// answers OK.
Value Mapped(const Value& arg, const std::function<Value(INode*)>& fn) {
    if (arg.IsUndefined()) maxscript::ThrowConversionError(arg, L"node");
    if (!arg.IsArray() && arg.IsObject() && dynamic_cast<TargetObject*>(arg.AsObject().get()))
        return fn(UnwrapNode(arg));
    for (INode* node : ToNodes(arg))
        fn(node);
    return Value::Ok();
}

// The node when done, undefined when its object cannot be converted.
Value ConvertedNode(INode* node, host::ui::EditableKind kind) {
    return host::ui::ConvertTo(node, kind) ? Wrap(node) : Value();
}

// The kind a class value of convertTo stands for.
std::optional<host::ui::EditableKind> KindOfClass(const Value& cls) {
    if (!cls.IsObject()) return std::nullopt;
    const std::wstring name = cls.AsObject()->PrintForm();
    if (SameName(name, L"Editable_Mesh") || SameName(name, L"TriMeshGeometry"))
        return host::ui::EditableKind::Mesh;
    if (SameName(name, L"Editable_Poly") || SameName(name, L"PolyMeshObject"))
        return host::ui::EditableKind::Poly;
    return std::nullopt;
}

Value ConvertToFn(const Args& args) {
    args.ExpectCount(2);
    const auto kind = KindOfClass(args[1]);
    return Mapped(args[0],
                  [&kind](INode* node) { return kind ? ConvertedNode(node, *kind) : Value(); });
}

// maxOps.CollapseNodeTo <node> <index> <noWarning>: the index counts the stack from the top,
// from 1; that modifier and those below it are collapsed.
Value CollapseNodeTo(const std::vector<Value>& args, const maxscript::Keywords&) {
    INode* node = RequireNode(args[0]);
    const int index = args[1].ToInteger();
    if (index < 1 || index > host::ui::NumStackModifiers(node)) return Value::Bool(false);
    return Value::Bool(host::ui::CollapseStack(node, index - 1));
}

// BoneSys.createBone <start> <end> <zAxis>: a new bone node at start whose x axis points to end
// and whose length is the distance; zAxis is made perpendicular to it.
Value CreateBone(const std::vector<Value>& args, const maxscript::Keywords&) {
    const Point3 start = ToPoint3(args[0]);
    const Point3 end = ToPoint3(args[1]);
    const Point3 along = end - start;
    const float length = Length(along);
    if (length <= 0.0f) maxscript::ThrowRuntimeError(L"createBone: start and end are the same");
    const Point3 x = along / length;
    Point3 z = ToPoint3(args[2]);
    z = z - x * DotProd(z, x);
    if (Length(z) <= 1e-6f) maxscript::ThrowRuntimeError(L"createBone: zAxis is along the bone");
    z = Normalize(z);
    const Point3 y = CrossProd(z, x);

    auto* bone = static_cast<Object*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_GEOMOBJECT, BONE_GEOMETRY_CLASS_ID)));
    if (!bone) maxscript::ThrowRuntimeError(L"createBone: no bone class");
    maxscript::Keywords none;
    Value node = CreateNodeWithKeywords(bone, none);
    INode* n = UnwrapNode(node);
    Matrix3 tm;
    tm.SetRow(0, x);
    tm.SetRow(1, y);
    tm.SetRow(2, z);
    tm.SetRow(3, start);
    n->SetNodeTM(SliderTime(), tm);
    node.AsObject()->SetProperty(L"length", Value::Float(length));
    return node;
}

} // namespace

void InstallModellingProviders() {
    RegisterProvider(SCLASS_NODE, NodeModellingProvider());
}

void InstallModellingGlobals() {
    SetSceneFunction(L"ResetXForm", [](const Args& args) {
        args.ExpectCount(1);
        return Mapped(args[0], [](INode* node) {
            host::ui::ResetXForm(node);
            return Value::Ok();
        });
    });
    SetSceneFunction(L"CenterPivot", [](const Args& args) {
        args.ExpectCount(1);
        return Mapped(args[0], [](INode* node) {
            host::ui::CenterPivot(node);
            return Value::Ok();
        });
    });
    SetSceneFunction(L"collapseStack", [](const Args& args) {
        args.ExpectCount(1);
        return Mapped(args[0], [](INode* node) {
            host::ui::CollapseStack(node, host::ui::NumWorldSpaceModifiers(node));
            return Value::Ok();
        });
    });
    SetSceneFunction(L"convertToMesh", [](const Args& args) {
        args.ExpectCount(1);
        return Mapped(
            args[0], [](INode* node) { return ConvertedNode(node, host::ui::EditableKind::Mesh); });
    });
    SetSceneFunction(L"convertToPoly", [](const Args& args) {
        args.ExpectCount(1);
        return Mapped(
            args[0], [](INode* node) { return ConvertedNode(node, host::ui::EditableKind::Poly); });
    });
    SetSceneFunction(L"convertTo", ConvertToFn);
    SetSceneFunction(L"clearUndoBuffer", [](const Args& args) {
        args.ExpectCount(0);
        host::ClearUndoBuffer();
        return Value::Ok();
    });

    // The classes convertTo names by their second names.
    RegisterScriptClass(L"Editable_Mesh", SCLASS_GEOMOBJECT, EDITABLE_MESH_CLASS_ID);
    RegisterScriptClass(L"Editable_Poly", SCLASS_GEOMOBJECT, EDITABLE_POLY_CLASS_ID);
    SetSceneGlobal(L"TriMeshGeometry", ScriptClassValue(SCLASS_GEOMOBJECT, EDITABLE_MESH_CLASS_ID));
    SetSceneGlobal(L"PolyMeshObject", ScriptClassValue(SCLASS_GEOMOBJECT, EDITABLE_POLY_CLASS_ID));

    if (auto maxOps = FindSceneGlobal(L"maxOps"))
        if (auto* ops = dynamic_cast<InterfaceObject*>(maxOps->AsObject().get()))
            ops->Method(L"CollapseNode", 2,
                        [](const std::vector<Value>& args, const maxscript::Keywords&) {
                            INode* node = RequireNode(args[0]);
                            return Value::Bool(host::ui::CollapseStack(
                                node, host::ui::NumWorldSpaceModifiers(node)));
                        })
                .Method(L"CollapseNodeTo", 3, CollapseNodeTo);

    auto boneSys = MakeInterfaceObject(L"BoneSys");
    boneSys->Method(L"createBone", 3, CreateBone);
    SetSceneGlobal(L"BoneSys", Value::Object(boneSys));
}

} // namespace host::script
