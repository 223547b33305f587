// The scene's save state and render from scripts: `getSaveRequired()`, `setSaveRequired`,
// `checkForSave()`, `render()` and `max quick render`.

#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/ui.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::Value;

namespace {

// The question asked before the scene is replaced. Cancel is the default answer, so that an
// unattended run neither saves nor replaces the scene.
constexpr const wchar_t* kCheckForSaveText =
    L"The scene has been modified.\nDo you want to save your changes?";
constexpr const wchar_t* kCheckForSaveCaption = L"maxhost";

Value CheckForSave(const Args& args) {
    args.ExpectCount(0);
    Interface* ip = GetCOREInterface();
    if (!ip->IsSceneSaveRequired()) return Value::Bool(true);
    const int answer = MessageBoxW(ip->GetMAXHWnd(), kCheckForSaveText, kCheckForSaveCaption,
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer == IDNO) return Value::Bool(true);
    if (answer != IDYES) return Value::Bool(false);
    // Yes saves to the scene's own file; a scene without one cannot be saved from here.
    const WStr path = ip->GetCurFilePath();
    if (path.isNull() || path.Length() == 0) return Value::Bool(false);
    return Value::Bool(ip->SaveToFile(path.data()) != FALSE);
}

// A render as far as the scene's listeners go: pre-render, then post-render.
void Render() {
    host::test::Render();
}

} // namespace

void InstallSceneFlagGlobals() {
    SetSceneFunction(L"getSaveRequired", [](const Args& args) {
        args.ExpectCount(0);
        return Value::Bool(GetCOREInterface()->IsSceneSaveRequired() != FALSE);
    });
    SetSceneFunction(L"setSaveRequired", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsBool()) maxscript::ThrowConversionError(args[0], L"BooleanClass");
        GetCOREInterface()->SetSaveRequiredFlag(args[0].AsBool() ? TRUE : FALSE);
        return Value::Ok();
    });
    SetSceneFunction(L"checkForSave", CheckForSave);
    // Keywords (vfb:, outputFile:, ...) are accepted and change nothing: nothing is drawn.
    SetSceneFunction(L"render", [](const Args& args) {
        args.ExpectCount(0);
        Render();
        return Value::Ok();
    });
    RegisterMaxCommand(L"quick", [](const std::vector<std::wstring>& words) {
        if (words.size() != 2 || !maxscript::SameName(words[1], L"render"))
            maxscript::ThrowRuntimeError(L"Unknown max command: max quick");
        Render();
    });
}

} // namespace host::script
