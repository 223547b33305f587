#include "core/pathutil.h"

#include "sdk/textconv.h"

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

WStr FileUrl(const WStr& path) {
    std::wstring slashed = path.str();
    for (wchar_t& c : slashed)
        if (c == L'\\') c = L'/';
    if (slashed.empty() || slashed.front() != L'/') slashed.insert(slashed.begin(), L'/');
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring url = L"file://";
    for (const unsigned char byte : host::ToUtf8(slashed)) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' || byte == '/' || byte == ':';
        if (plain) {
            url += static_cast<wchar_t>(byte);
        } else {
            url += L'%';
            url += static_cast<wchar_t>(kHex[byte >> 4]);
            url += static_cast<wchar_t>(kHex[byte & 0x0F]);
        }
    }
    return WStr(url);
}
