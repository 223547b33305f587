// The look-at controller from scripts, as in the host: a node's `lookat` (its look-at
// controller's target; setting a node gives the node a look-at controller when its transform
// controller is none), and the controller's `axis` (0..2) and `flip`.

#include "sdk/classdesc.h"
#include "sdk/inode.h"
#include "sdk/lookat.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

ILookAtControl* LookAtOf(INode* node) {
    return GetLookAtInterface(node->GetTMController());
}

// The node's look-at controller; a new one takes the place of another transform controller,
// keeping the node where it is.
ILookAtControl* GiveLookAt(INode* node) {
    if (ILookAtControl* existing = LookAtOf(node)) return existing;
    auto* lookAt = static_cast<Control*>(
        static_cast<Animatable*>(CreateInstance(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID)));
    if (Control* old = node->GetTMController()) lookAt->Copy(old);
    node->SetTMController(lookAt);
    return GetLookAtInterface(lookAt);
}

void SetLookAt(INode* node, const Value& v) {
    INode* target = UnwrapNode(v);
    if (!target) {
        if (ILookAtControl* lookAt = LookAtOf(node)) lookAt->SetTarget(nullptr);
        return;
    }
    for (INode* n = target; n; n = n->GetParentNode())
        if (n == node) maxscript::ThrowRuntimeError(L"A node cannot look at itself or its child");
    GiveLookAt(node)->SetTarget(target);
}

Provider NodeLookAtProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (!SameName(name, L"lookat")) return std::nullopt;
        ILookAtControl* lookAt = LookAtOf(static_cast<INode*>(t));
        return lookAt && lookAt->GetTarget() ? Wrap(lookAt->GetTarget()) : Value();
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        if (!SameName(name, L"lookat")) return false;
        SetLookAt(static_cast<INode*>(t), v);
        return true;
    };
    return p;
}

Provider LookAtSettingsProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        ILookAtControl* lookAt = GetLookAtInterface(t);
        if (!lookAt) return std::nullopt;
        if (SameName(name, L"axis")) return Value::Integer(lookAt->GetAxis());
        if (SameName(name, L"flip")) return Value::Bool(lookAt->GetFlip() != 0);
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        ILookAtControl* lookAt = GetLookAtInterface(t);
        if (!lookAt) return false;
        if (SameName(name, L"axis")) {
            if (!lookAt->SetAxis(v.ToInteger()))
                maxscript::ThrowRuntimeError(L"Value out of range for axis: 0 to 2");
            return true;
        }
        if (SameName(name, L"flip")) {
            lookAt->SetFlip(v.ToBool() ? TRUE : FALSE);
            return true;
        }
        return false;
    };
    return p;
}

} // namespace

void InstallLookAtProperties() {
    RegisterProvider(SCLASS_NODE, NodeLookAtProvider());
    RegisterProvider(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID, LookAtSettingsProvider());
}

} // namespace host::script
