#include "sdk/paths.h"

#include "sdk/textconv.h"

#include <sys/stat.h>

namespace host {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

bool StatPath(std::wstring_view path, struct stat& st) {
    if (path.empty()) return false;
    return ::stat(ToNativePath(path).c_str(), &st) == 0;
}

} // namespace

std::wstring NormalizePath(std::wstring_view path) {
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (!IsSeparator(c)) {
            out += c;
        } else if (out.empty() || out.back() != L'/') {
            out += L'/';
        }
    }
    return out;
}

std::string ToNativePath(std::wstring_view path) {
    return ToUtf8(NormalizePath(path));
}

std::wstring PathJoin(std::wstring_view a, std::wstring_view b) {
    std::wstring joined(a);
    if (!a.empty() && !b.empty() && !IsSeparator(a.back()) && !IsSeparator(b.front()))
        joined += L'/';
    joined += b;
    return NormalizePath(joined);
}

bool FileExists(std::wstring_view path) {
    struct stat st {};
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::wstring_view path) {
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

} // namespace host
