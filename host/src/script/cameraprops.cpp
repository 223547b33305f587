// Cameras, target nodes and viewports from scripts: the GenCamera settings by their script
// names, a node's `target` (the look-at controller's target node: `targetCamera
// target:(targetObject pos:...)`), and the `viewport` global (`activeViewport`, `setCamera`,
// `getCamera`).

#include "maxscript/scriptindex.h"
#include "sdk/gencamera.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/lookat.h"
#include "sdk/viewports.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

const GenCameraSlot* SlotNamed(const std::wstring& name) {
    for (const GenCameraSlot& s : kGenCameraSlots)
        if (SameName(name, s.scriptName)) return &s;
    return nullptr;
}

Provider CameraSettingsProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        GenCamera* camera = AsGenCamera(t);
        const GenCameraSlot* slot = SlotNamed(name);
        if (!camera || !slot) return std::nullopt;
        return Value::Bool(camera->GetCameraSetting(slot->bit) != 0);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        GenCamera* camera = AsGenCamera(t);
        const GenCameraSlot* slot = SlotNamed(name);
        if (!camera || !slot) return false;
        camera->SetCameraSetting(slot->bit, v.ToBool() ? 1 : 0, 1);
        return true;
    };
    return p;
}

// A node's target: what its look-at controller aims at. Setting it is setting `lookat`.
Provider NodeTargetProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (!SameName(name, L"target")) return std::nullopt;
        // Every node has one; only a look-at controller's node has a node there.
        ILookAtControl* lookAt = GetLookAtInterface(static_cast<INode*>(t)->GetTMController());
        INode* target = lookAt ? lookAt->GetTarget() : nullptr;
        return target ? Wrap(target) : Value::Undefined();
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        return SameName(name, L"target") && ProvidedSet(t, L"lookat", v);
    };
    return p;
}

ViewExp* ActiveView() {
    return GetCOREInterface7()->getViewExp(GetActiveViewport());
}

Value SetCamera(const std::vector<Value>& args, const maxscript::Keywords&) {
    INode* node = RequireNode(args[0]);
    Object* obj = node->GetObjectRef() ? node->GetObjectRef()->FindBaseObject() : nullptr;
    const SClass_ID sc = obj ? obj->SuperClassID() : 0;
    if (sc == SCLASS_CAMERA)
        ActiveView()->SetViewCamera(node);
    else if (sc == SCLASS_LIGHT)
        ActiveView()->SetViewSpot(node);
    else
        maxscript::ThrowRuntimeError(L"viewport.setCamera needs a camera or a light: " +
                                     args[0].Print());
    return Value::Bool(true);
}

Value GetCamera(const std::vector<Value>&, const maxscript::Keywords&) {
    ViewExp* view = ActiveView();
    INode* node = view->GetViewCamera() ? view->GetViewCamera() : view->GetViewSpot();
    return node ? Wrap(node) : Value::Undefined();
}

} // namespace

void InstallCameraScripting() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterProvider(SCLASS_CAMERA, CameraSettingsProvider());
        RegisterProvider(SCLASS_NODE, NodeTargetProvider());
    }
    auto viewport = MakeInterfaceObject(L"viewport");
    viewport->Method(L"setCamera", 1, SetCamera).Method(L"getCamera", 0, GetCamera);
    viewport->Property(
        L"activeViewport", [] { return Value::Integer(GetActiveViewport() + 1); },
        [](const Value& v) {
            if (!SetActiveViewport(maxscript::ToIndex(v)))
                maxscript::ThrowRuntimeError(L"activeViewport must be 1 to 4: " + v.Print());
        });
    SetSceneGlobal(L"viewport", Value::Object(viewport));
}

} // namespace host::script
