#include "sdk/crt.h"

#include "sdk/paths.h"
#include "sdk/textconv.h"
#include "src/os/readaccess.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <string>

namespace {

void CopyPart(std::wstring_view part, wchar_t* out, int capacity) {
    if (!out) return;
    const std::size_t n = std::min(part.size(), static_cast<std::size_t>(capacity - 1));
    part.copy(out, n);
    out[n] = L'\0';
}

} // namespace

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    const std::wstring normal = host::NormalizePath(path ? path : L"");
    const std::wstring_view all(normal);
    const std::size_t slash = all.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring_view::npos ? 0 : slash + 1;
    const std::wstring_view name = all.substr(nameStart);
    const std::size_t dot = name.rfind(L'.');
    CopyPart(L"", drive, _MAX_DRIVE);
    CopyPart(all.substr(0, nameStart), dir, _MAX_DIR);
    CopyPart(name.substr(0, dot), fname, _MAX_FNAME);
    CopyPart(dot == std::wstring_view::npos ? L"" : name.substr(dot), ext, _MAX_EXT);
}

std::FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int /*shflag*/) {
    if (!path || !mode || (mode[0] != L'r' && mode[0] != L'w' && mode[0] != L'a')) {
        errno = EINVAL;
        return nullptr;
    }
    std::string posixMode(1, static_cast<char>(mode[0]));
    for (const wchar_t* m = mode + 1; *m && *m != L','; ++m)
        if (*m == L'+' || *m == L'b') posixMode += static_cast<char>(*m);
    const std::string native = host::ToNativePath(path);
    if (posixMode != "r" && posixMode != "rb") return std::fopen(native.c_str(), posixMode.c_str());
    // A file read only is opened as every read of the host opens it.
    const int fd = host::OpenForReading(native.c_str());
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, posixMode.c_str());
    if (!file) ::close(fd);
    return file;
}

long _wtol(const wchar_t* text) {
    if (!text) return 0;
    const long value = std::wcstol(text, nullptr, 10);
    return std::clamp<long>(value, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
}
