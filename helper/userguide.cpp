#include "helper/userguide.h"

#include "core/module.h"
#include "core/pathutil.h"
#include "sdk/plugin.h"

#include <vector>

namespace {

// The plug-in's library file; empty when the host knows none. A path that does not fit the
// buffer is asked for again with a larger one.
WStr LibraryFile() {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(hInstance, buffer.data(), size);
        if (length == 0) return WStr();
        if (length < size) return WStr(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

WStr UserGuidePath() {
    const WStr library = LibraryFile();
    if (library.isNull()) return WStr();
    return JoinPath(GetFolderOfPath(library), WStr(kUserGuideFileName));
}

WStr UserGuideAddress() {
    const WStr path = UserGuidePath();
    return path.isNull() ? WStr() : FileUrl(path);
}
