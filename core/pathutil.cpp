#include "core/pathutil.h"

#include <string>

namespace {

// Index of the last separator, or npos.
std::size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

} // namespace

WStr JoinPath(const WStr& folder, const WStr& name) {
    const std::wstring& f = folder.str();
    const std::wstring& n = name.str();
    if (f.empty()) return name;
    if (IsPathSeparator(f.back()) || (!n.empty() && IsPathSeparator(n.front()))) return WStr(f + n);
    return WStr(f + kPathSeparator + n);
}

WStr GetFolderOfPath(const WStr& path) {
    const std::size_t sep = LastSeparator(path.str());
    if (sep == std::wstring::npos) return path;
    return WStr(path.str().substr(0, sep));
}

WStr GetFileBaseName(const WStr& path) {
    const std::wstring& p = path.str();
    const std::size_t sep = LastSeparator(p);
    const std::size_t start = sep == std::wstring::npos ? 0 : sep + 1;
    const std::size_t dot = p.find(L'.', start);
    return WStr(p.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
}

bool StartsWith(const WStr& s, const WStr& prefix) {
    return s.str().starts_with(prefix.str());
}
