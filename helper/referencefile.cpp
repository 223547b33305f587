#include "helper/referencefile.h"

#include "core/pathutil.h"
#include "core/scriptliteral.h"
#include "core/settings.h"
#include "helper/loadreference.h"
#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"

WStr UnreadFileText(const WStr& name, bool missing) {
    return WStr(L"Torvanes: the file ") + name + L" could not be merged" +
           (missing ? L": not found" : L"");
}

void ReportUnreadFile(const WStr& name, bool missing) {
    const WStr text = UnreadFileText(name, missing);
    the_listener->edit_stream->printf(L"%s\n", text.data());
    the_listener->edit_stream->flush();
    GetCOREInterface()->PushPrompt(text.data());
}

bool ReadsAsScene(const WStr& path) {
    if (path.isNull()) return false;
    // The host's own reader decides; a file it cannot read is a quiet script error.
    const WStr script =
        WStr(L"getMAXFileObjectNames ") + MaxScriptStringLiteral(path) + L" quiet:true";
    return RunMAXScript(script.data(), TRUE, nullptr, FALSE);
}

WStr ResolveReferencedFileFrom(const MaxSDK::AssetManagement::AssetUser& asset,
                               const WStr& holderPath) {
    const WStr& name = asset.GetFileName();
    if (name.isNull()) return WStr();
    if (!holderPath.isNull()) {
        const bool relative = IsRelativePath(name);
        if (relative || !IsExistingFile(name)) {
            const WStr beside = LexicallyNormalPath(
                JoinPath(GetFolderOfPath(holderPath), relative ? name : GetFileNameOfPath(name)));
            if (IsExistingFile(beside)) return beside;
        }
    }
    return asset.GetFullFilePath();
}

WStr ResolveReferencedFile(const MaxSDK::AssetManagement::AssetUser& asset) {
    const WStrTab& stack = LoadingFilesStack();
    const WStr* holder = stack.Count() > 0 ? stack[stack.Count() - 1] : nullptr;
    return ResolveReferencedFileFrom(asset, holder ? *holder : WStr());
}
