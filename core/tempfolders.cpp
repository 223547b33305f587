#include "core/tempfolders.h"

#include <string>
#include <vector>

#include "core/pathutil.h"
#include "sdk/interface.h"
#include "sdk/tempdir.h"

WStr GetTempFolder() {
    std::vector<wchar_t> buffer(261);
    DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) {
        // The platform's folder may be longer than the host's usual limit.
        buffer.resize(length);
        length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length >= buffer.size()) return WStr();
    }
    return WStr(std::wstring(buffer.data(), length));
}

WStr GetHostDirWithSlash() {
    return JoinPath(WStr(GetCOREInterface()->GetDir(APP_TEMP_DIR)), WStr());
}

bool IsInTempFolder(const WStr& path) {
    // An unknown folder (empty) contains nothing: every path would start with it.
    for (const WStr& folder : {GetTempFolder(), GetHostDirWithSlash()})
        if (!folder.isNull() && StartsWith(path, folder)) return true;
    return false;
}
