// The command panel and the prompt line from scripts: `getCommandPanelTaskMode()`,
// `setCommandPanelTaskMode #modify`, `max modify mode`, `modPanel.getCurrentObject()`,
// `modPanel.setCurrentObject obj`, `pushPrompt`, `popPrompt`, `replacePrompt`,
// `displayTempPrompt`, `removeTempPrompt`, `redrawViews()`, and the stand-in's
// `hostPromptLine()`.

#include <array>

#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"
#include "src/script/extraglobals.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// Mode names by task mode, from TASK_MODE_CREATE on.
constexpr std::array<const wchar_t*, 6> kModes{L"create", L"modify",  L"hierarchy",
                                               L"motion", L"display", L"utility"};

int ModeOf(const std::wstring& name) {
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (SameName(name, kModes[i])) return TASK_MODE_CREATE + static_cast<int>(i);
    return 0;
}

Value SetTaskMode(const Args& args) {
    args.ExpectCount(0, 1);
    const Value mode = args.Count() == 1 ? args[0] : args.keywords.Get(L"mode");
    if (!mode.IsName()) maxscript::ThrowConversionError(mode, L"Name");
    const int m = ModeOf(mode.AsName());
    if (!m) maxscript::ThrowRuntimeError(L"Unknown command panel mode: #" + mode.AsName());
    GetCOREInterface()->SetCommandPanelTaskMode(m);
    return Value::Ok();
}

BaseObject* ToEditable(const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Object or modifier");
    if (!t) return nullptr;
    // A node stands for the top of its stack, as when it is picked in the viewports.
    if (t->SuperClassID() == SCLASS_NODE) {
        Object* top = static_cast<INode*>(t)->GetObjOrWSMRef();
        if (top && top->SuperClassID() == SCLASS_DERIVED_OBJECT) {
            auto* derived = static_cast<IDerivedObject*>(top);
            if (derived->NumModifiers() > 0) return derived->GetModifier(0);
        }
        return top ? top->FindBaseObject() : nullptr;
    }
    const SClass_ID s = t->SuperClassID();
    if (s == SCLASS_OSMODIFIER || s == SCLASS_WSMODIFIER || dynamic_cast<Object*>(t))
        return static_cast<BaseObject*>(t);
    maxscript::ThrowConversionError(v, L"Object or modifier");
}

void InstallPromptFunctions() {
    SetSceneFunction(L"pushPrompt", [](const Args& args) {
        args.ExpectCount(1);
        ::PushPrompt(args[0].ToString().c_str());
        return Value::Ok();
    });
    SetSceneFunction(L"popPrompt", [](const Args& args) {
        args.ExpectCount(0);
        ::PopPrompt();
        return Value::Ok();
    });
    SetSceneFunction(L"replacePrompt", [](const Args& args) {
        args.ExpectCount(1);
        ::ReplacePrompt(args[0].ToString().c_str());
        return Value::Ok();
    });
    SetSceneFunction(L"displayTempPrompt", [](const Args& args) {
        args.ExpectCount(2);
        ::DisplayTempPrompt(args[0].ToString().c_str(), args[1].ToInteger());
        return Value::Ok();
    });
    SetSceneFunction(L"removeTempPrompt", [](const Args& args) {
        args.ExpectCount(0);
        ::RemoveTempPrompt();
        return Value::Ok();
    });
    // The stand-in's own: what the prompt line shows now.
    SetSceneFunction(L"hostPromptLine", [](const Args& args) {
        args.ExpectCount(0);
        return Value::String(host::test::PromptLine());
    });
}

} // namespace

void InstallPanelGlobals() {
    SetSceneFunction(L"getCommandPanelTaskMode", [](const Args& args) {
        args.ExpectCount(0);
        const int mode = GetCOREInterface()->GetCommandPanelTaskMode();
        return Value::Name(kModes.at(static_cast<std::size_t>(mode - TASK_MODE_CREATE)));
    });
    SetSceneFunction(L"setCommandPanelTaskMode", SetTaskMode);
    for (const wchar_t* mode : kModes)
        RegisterMaxCommand(mode, [](const std::vector<std::wstring>& words) {
            if (words.size() != 2 || !SameName(words[1], L"mode"))
                maxscript::ThrowRuntimeError(L"Unknown max command: max " + words[0]);
            GetCOREInterface()->SetCommandPanelTaskMode(ModeOf(words[0]));
        });
    auto modPanel = MakeInterfaceObject(L"modPanel");
    modPanel
        ->Method(
            L"getCurrentObject", 0,
            [](const auto&, const auto&) { return Wrap(GetCOREInterface()->GetCurEditObject()); })
        .Method(L"setCurrentObject", 1, [](const std::vector<Value>& a, const auto&) {
            GetCOREInterface()->SetCurEditObject(ToEditable(a[0]));
            return Value::Ok();
        });
    SetSceneGlobal(L"modPanel", Value::Object(modPanel));
    SetSceneFunction(L"redrawViews", [](const Args& args) {
        args.ExpectCount(0);
        GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
        return Value::Ok();
    });
    InstallPromptFunctions();
}

} // namespace host::script
