#include "src/objects/nodemodelling.h"

#include <utility>
#include <vector>

#include "sdk/box3.h"
#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/modellingclasses.h"
#include "sdk/modifier.h"

namespace host::ui {
namespace {

constexpr Class_ID kSplineShapeClassId(0x0a, 0);

WStr ClassNameOf(Animatable* anim) {
    WStr name;
    if (auto* target = dynamic_cast<ReferenceTarget*>(anim)) target->GetClassName(name, false);
    return name;
}

// The object-space modifiers of the node's stack, from the top down.
std::vector<Modifier*> ObjectSpaceModifiers(INode* node) {
    std::vector<Modifier*> mods;
    for (int i = NumWorldSpaceModifiers(node); i < NumStackModifiers(node); ++i)
        mods.push_back(GetStackModifier(node, i));
    return mods;
}

Object* BaseObject(INode* node) {
    Object* obj = node->GetObjectRef();
    return obj ? obj->FindBaseObject() : nullptr;
}

bool Collapsible(Object* base) {
    return base &&
           (base->SuperClassID() == SCLASS_GEOMOBJECT || base->SuperClassID() == SCLASS_SHAPE);
}

Object* NewObject(SClass_ID sclass, Class_ID id) {
    return static_cast<Object*>(
        static_cast<Animatable*>(GetCOREInterface()->CreateInstance(sclass, id)));
}

// The node's object-space part becomes newBase under the modifiers kept (top down).
void Rebuild(INode* node, Object* newBase, const std::vector<Modifier*>& kept) {
    if (kept.empty()) return node->SetObjectRef(newBase);
    IDerivedObject* derived = CreateDerivedObject(newBase);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        derived->AddModifier(*it, nullptr, 0);
    node->SetObjectRef(derived);
}

// What collapsing gives, as the host's collapse does.
Object* CollapsedObject(Object* base, const std::vector<Modifier*>& collapsed) {
    bool poly = base->ClassID() == EDITABLE_POLY_CLASS_ID;
    bool mesh = false;
    for (Modifier* mod : collapsed) {
        const WStr name = ClassNameOf(mod);
        poly = poly || name == WStr(L"Edit_Poly");
        mesh = mesh || mod->ClassID() == EXTRUDE_CLASS_ID || mod->ClassID() == LATHE_CLASS_ID;
    }
    if (base->SuperClassID() == SCLASS_SHAPE && !mesh && !poly)
        return NewObject(SCLASS_SHAPE, kSplineShapeClassId);
    return NewObject(SCLASS_GEOMOBJECT, poly ? EDITABLE_POLY_CLASS_ID : EDITABLE_MESH_CLASS_ID);
}

// Calls edit with the children's world transforms put back afterwards.
template <class Edit> void KeepingChildren(INode* node, TimeValue t, Edit edit) {
    std::vector<std::pair<INode*, Matrix3>> children;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        children.emplace_back(node->GetChildNode(i), node->GetChildNode(i)->GetNodeTM(t));
    edit();
    for (auto& [child, tm] : children)
        child->SetNodeTM(t, tm);
}

} // namespace

int NumWorldSpaceModifiers(INode* node) {
    int n = 0;
    while (n < NumStackModifiers(node) &&
           GetStackModifier(node, n)->SuperClassID() == SCLASS_WSMODIFIER)
        ++n;
    return n;
}

bool CollapseStack(INode* node, int from) {
    if (!node || node->IsRootNode()) return false;
    Object* base = BaseObject(node);
    if (!Collapsible(base)) return false;
    const int numWorld = NumWorldSpaceModifiers(node);
    std::vector<Modifier*> mods = ObjectSpaceModifiers(node);
    const int at = from - numWorld;
    if (at < 0 || at > static_cast<int>(mods.size())) return false;
    std::vector<Modifier*> kept(mods.begin(), mods.begin() + at);
    std::vector<Modifier*> collapsed(mods.begin() + at, mods.end());
    if (collapsed.empty()) return true;
    Object* result = CollapsedObject(base, collapsed);
    if (!result) return false;
    Rebuild(node, result, kept);
    return true;
}

bool ConvertTo(INode* node, EditableKind kind) {
    if (!node || node->IsRootNode()) return false;
    Object* base = BaseObject(node);
    if (!Collapsible(base)) return false;
    const Class_ID id =
        kind == EditableKind::Poly ? EDITABLE_POLY_CLASS_ID : EDITABLE_MESH_CLASS_ID;
    if (base->ClassID() == id && ObjectSpaceModifiers(node).empty()) return true;
    Object* result = NewObject(SCLASS_GEOMOBJECT, id);
    if (!result) return false;
    Rebuild(node, result, {});
    return true;
}

void MovePivot(INode* node, const Point3& worldPivot) {
    const TimeValue t = GetCOREInterface()->GetTime();
    KeepingChildren(node, t, [&] {
        const Matrix3 objectTM = node->GetObjectTM(t);
        Matrix3 moved = node->GetNodeTM(t);
        moved.SetTrans(worldPivot);
        node->SetNodeTM(t, moved);
        // The offset's translation is its last part: the object stays where it was.
        node->SetObjOffsetPos((objectTM * Inverse(node->GetNodeTM(t))).GetTrans());
    });
}

void CenterPivot(INode* node) {
    const TimeValue t = GetCOREInterface()->GetTime();
    Box3 box;
    box.Init();
    if (Object* obj = node->GetObjectRef()) obj->GetLocalBoundBox(t, node, box);
    const Point3 centre = box.IsEmpty() ? Point3(0, 0, 0) : box.Center();
    MovePivot(node, centre * node->GetObjectTM(t));
}

bool ResetXForm(INode* node) {
    if (!node || node->IsRootNode() || !Collapsible(BaseObject(node))) return false;
    const TimeValue t = GetCOREInterface()->GetTime();
    KeepingChildren(node, t, [&] {
        Matrix3 reset = TransMatrix(node->GetNodeTM(t).GetTrans());
        node->SetNodeTM(t, reset);
    });
    auto* xform = static_cast<Modifier*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_OSMODIFIER, XFORM_CLASS_ID)));
    return xform && AddModifier(node, xform, NumWorldSpaceModifiers(node));
}

} // namespace host::ui
