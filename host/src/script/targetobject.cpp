// The script value of a reference target: a handle that keeps the target from being auto-deleted
// and reports targets deleted otherwise.

#include <cwchar>

#include "sdk/classdesc.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "src/refs/scriptholds.h"
#include "src/scene/scenenode.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Value;

namespace {

// Wraps a reference target for scripts as a TargetObject, which keeps a script hold on the
// target's host serial for as long as it lives. Every access goes through TryTarget or Target, so
// a deleted, parked or removed target reads as Deleted or throws this error. Property, index and
// method requests go to the Providers registered for the target, and the first answer wins. Wrap,
// Unwrap, UnwrapNode and RequireNode convert between script values and targets, and the class-name
// functions give the names scripts see.
constexpr const wchar_t* kDeletedError = L"Attempt to access deleted scene object";

// The class a node shows to scripts: its base object's.
ReferenceTarget* ClassSource(ReferenceTarget* target) {
    // A node without an object, or whose object has no base, shows its own class.
    if (target->SuperClassID() != SCLASS_NODE) return target;
    Object* obj = static_cast<INode*>(target)->GetObjectRef();
    Object* base = obj ? obj->FindBaseObject() : nullptr;
    return base ? static_cast<ReferenceTarget*>(base) : target;
}

} // namespace

TargetObject::TargetObject(ReferenceTarget* target)
    : target_(target), serial_(target->HostSerial()) {
    // The serial, not the pointer, identifies the target, so a later object at the same address is
    // not taken for this one.
    AddScriptHold(serial_);
}

// Letting go deletes nothing at once: like the host's garbage collection, a target that nothing
// else holds goes with the scene.
TargetObject::~TargetObject() {
    RemoveScriptHold(serial_);
}

ReferenceTarget* TargetObject::TryTarget() const {
    // Checked on every use, since the target can be deleted while scripts still hold the value.
    if (!IsLive(target_, serial_) || target_->IsParked()) return nullptr;
    if (target_->SuperClassID() == SCLASS_NODE) {
        auto* node = AsSceneNode(static_cast<INode*>(target_));
        // An ordinary node taken out of the scene counts as deleted; other node kinds need not be
        // in the scene.
        if (node->GetKind() == SceneNode::Kind::Ordinary && !node->InScene()) return nullptr;
    }
    return target_;
}

ReferenceTarget* TargetObject::Target() const {
    ReferenceTarget* t = TryTarget();
    if (!t) maxscript::ThrowRuntimeError(kDeletedError);
    return t;
}

std::wstring TargetObject::ClassName() const {
    ReferenceTarget* t = TryTarget();
    // Example: a node holding a box reports the box's class name.
    return t ? ScriptClassName(ClassSource(t)) : std::wstring(L"Deleted");
}

std::wstring TargetObject::SuperClassName() const {
    ReferenceTarget* t = TryTarget();
    return t ? ScriptSuperClassName(ClassSource(t)->SuperClassID()) : std::wstring(L"Deleted");
}

std::wstring TargetObject::PrintForm() const {
    ReferenceTarget* t = TryTarget();
    if (!t) return L"<Deleted scene object>";
    if (t->SuperClassID() == SCLASS_NODE) {
        auto* node = static_cast<INode*>(t);
        // The position at the scene's time, each component with six decimals.
        Point3 p = node->GetNodeTM(GetCOREInterface()->GetTime()).GetTrans();
        wchar_t at[160];
        std::swprintf(at, sizeof at / sizeof at[0], L" @ [%f,%f,%f]", static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z));
        return L"$" + ClassName() + L":" + node->GetName() + at;
    }
    auto name = ProvidedGet(t, L"name");
    // A provided name, such as a custom attribute's, gives "Class:name".
    if (name && name->IsString()) return ClassName() + L":" + name->AsString();
    // Targets whose superclass has no script name print as "ReferenceTarget:Class".
    if (ScriptSuperClassName(t->SuperClassID()) == L"MAXWrapper")
        return L"ReferenceTarget:" + ClassName();
    return ClassName();
}

Value TargetObject::GetProperty(const std::wstring& name) {
    ReferenceTarget* t = Target();
    if (auto v = ProvidedGet(t, name)) return *v;
    maxscript::ThrowUnknownProperty(name, Value::Object(shared_from_this()));
}

void TargetObject::SetProperty(const std::wstring& name, const Value& value) {
    ReferenceTarget* t = Target();
    if (!ProvidedSet(t, name, value))
        maxscript::ThrowUnknownProperty(name, Value::Object(shared_from_this()));
}

Value TargetObject::GetIndexed(const Value& index) {
    ReferenceTarget* t = Target();
    // Providers are asked in ProvidersFor order; the first value answered wins, and otherwise
    // HostObject's default applies.
    for (const Provider* p : ProvidersFor(t))
        if (p->getIndexed)
            if (auto v = p->getIndexed(t, index)) return *v;
    return HostObject::GetIndexed(index);
}

void TargetObject::SetIndexed(const Value& index, const Value& value) {
    ReferenceTarget* t = Target();
    for (const Provider* p : ProvidersFor(t))
        if (p->setIndexed && p->setIndexed(t, index, value)) return;
    HostObject::SetIndexed(index, value);
}

Value TargetObject::CallMethod(const std::wstring& name, const std::vector<Value>& positional,
                               const maxscript::Keywords& keywords) {
    ReferenceTarget* t = Target();
    for (const Provider* p : ProvidersFor(t))
        if (p->call)
            if (auto v = p->call(t, name, positional, keywords)) return *v;
    maxscript::ThrowUnknownProperty(name, Value::Object(shared_from_this()));
}

bool TargetObject::SameObject(const maxscript::HostObject& other) const {
    auto* o = dynamic_cast<const TargetObject*>(&other);
    // Two wrappers of the same live target compare equal even though they are distinct objects.
    return o && o->target_ == target_ && o->serial_ == serial_;
}

Value Wrap(ReferenceTarget* target) {
    // Null becomes undefined, the value Unwrap turns back into null.
    if (!target) return Value();
    return Value::Object(std::make_shared<TargetObject>(target));
}

ReferenceTarget* Unwrap(const Value& value, const wchar_t* what) {
    if (value.IsUndefined()) return nullptr;
    if (value.IsObject())
        if (auto* t = dynamic_cast<TargetObject*>(value.AsObject().get())) return t->Target();
    maxscript::ThrowConversionError(value, what);
}

INode* UnwrapNode(const Value& value) {
    ReferenceTarget* t = Unwrap(value, L"node");
    // Undefined passes as null; RequireNode adds the non-null check.
    if (t && t->SuperClassID() != SCLASS_NODE) maxscript::ThrowConversionError(value, L"node");
    return static_cast<INode*>(t);
}

INode* RequireNode(const Value& value) {
    INode* node = UnwrapNode(value);
    if (!node) maxscript::ThrowConversionError(value, L"node");
    return node;
}

std::wstring ScriptClassName(ReferenceTarget* target) {
    // The registered class descriptor's name comes first; the target's own class name is the
    // fallback.
    if (ClassDesc* cd = FindClass(target->SuperClassID(), target->ClassID()))
        if (const wchar_t* name = cd->ClassName()) return name;
    WStr name;
    target->GetClassName(name, false);
    return name.str();
}

std::wstring ScriptSuperClassName(SClass_ID sclass) {
    switch (sclass) {
    case SCLASS_NODE:
        return L"node";
    case SCLASS_GEOMOBJECT:
        return L"GeometryClass";
    case SCLASS_CAMERA:
        return L"camera";
    case SCLASS_LIGHT:
        return L"light";
    case SCLASS_SHAPE:
        return L"shape";
    case SCLASS_HELPER:
        return L"helper";
    case SCLASS_OSMODIFIER:
        return L"modifier";
    case SCLASS_WSMODIFIER:
        return L"SpacewarpModifier";
    case SCLASS_MATERIAL:
        return L"material";
    case SCLASS_TEXMAP:
        return L"textureMap";
    case SCLASS_CTRL_FLOAT:
        return L"FloatController";
    case SCLASS_CTRL_POINT3:
        return L"Point3Controller";
    case SCLASS_CTRL_MATRIX3:
        return L"Matrix3Controller";
    case SCLASS_CTRL_POSITION:
        return L"PositionController";
    case SCLASS_CTRL_ROTATION:
        return L"RotationController";
    case SCLASS_CTRL_SCALE:
        return L"ScaleController";
    case SCLASS_CTRL_POINT4:
        return L"Point4Controller";
    default:
        // Any superclass not listed reads as MAXWrapper, which PrintForm uses for its
        // ReferenceTarget form.
        return L"MAXWrapper";
    }
}

} // namespace host::script
