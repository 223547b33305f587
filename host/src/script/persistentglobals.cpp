// `persistent global` variables travel with the scene: saving a scene keeps their values (plain
// values only, see valuetext.h: a variable holding anything else is reported and left out), and
// opening one declares them again with those values in place of the old scene's. A reset and a
// new scene forget them (see the callbacks global); a failed open keeps them.

#include "src/files/scenedata.h"
#include "src/script/userscriptglobals.h"
#include "src/script/valuetext.h"

namespace host::script {

namespace {

std::wstring SaveGlobals() {
    std::wstring text;
    for (const std::wstring& name : maxscript::PersistentGlobalNames()) {
        const maxscript::Value value = maxscript::GetGlobal(name).value_or(maxscript::Value());
        std::wstring item;
        EncodeString(name, item);
        if (!EncodeValue(value, item)) {
            maxscript::Listener().puts(L"-- The scene file cannot keep the persistent global " +
                                       name + L": " + value.Print() + L"\n");
            continue;
        }
        text += item;
    }
    return text;
}

void LoadGlobals(const std::wstring& text) {
    maxscript::ForgetPersistentGlobals();
    std::wstring_view rest(text);
    while (!rest.empty()) {
        auto name = DecodeString(rest);
        auto value = name ? DecodeValue(rest) : std::nullopt;
        if (!value || name->empty()) {
            maxscript::Listener().puts(
                L"-- The persistent globals of the scene file are damaged; the rest is skipped\n");
            return;
        }
        maxscript::SetPersistentGlobal(*name, std::move(*value));
    }
}

} // namespace

void InstallPersistentGlobals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    files::RegisterSceneDataSection({L"persistentGlobals", SaveGlobals, LoadGlobals});
}

} // namespace host::script
