#include "core/pathutil.h"

#include "sdk/textconv.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Index of the last separator, or npos.
std::size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

// The path as the file system takes it: wide on Windows, UTF-8 with "/" elsewhere (the C++
// library's wide conversion depends on the locale and fails on "é" in the "C" locale).
fs::path FileSystemPath(const WStr& path) {
#ifdef _WIN32
    return fs::path(path.str());
#else
    std::wstring slashed = path.str();
    for (wchar_t& c : slashed)
        if (c == L'\\') c = L'/';
    return fs::path(host::ToUtf8(slashed));
#endif
}

WStr FromFileSystemPath(const fs::path& path) {
#ifdef _WIN32
    return WStr(path.wstring());
#else
    return WStr(host::FromUtf8(path.string()));
#endif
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

bool IsRelativePath(const WStr& path) {
    const std::wstring& p = path.str();
    if (p.empty()) return true;
    if (IsPathSeparator(p.front())) return false;
    return !(p.size() >= 2 && p[1] == L':');
}

WStr GetFileNameOfPath(const WStr& path) {
    const std::size_t sep = LastSeparator(path.str());
    return sep == std::wstring::npos ? path : WStr(path.str().substr(sep + 1));
}

WStr LexicallyNormalPath(const WStr& path) {
    if (path.isNull()) return path;
    return FromFileSystemPath(FileSystemPath(path).lexically_normal());
}

bool IsExistingFile(const WStr& path) {
    if (path.isNull()) return false;
    std::error_code ec;
    return fs::is_regular_file(FileSystemPath(path), ec);
}

bool IsSameFile(const WStr& a, const WStr& b) {
    if (a.isNull() || b.isNull()) return false;
    if (a == b) return true;
    const fs::path pa = FileSystemPath(a);
    const fs::path pb = FileSystemPath(b);
    std::error_code ec;
    const bool same = fs::equivalent(pa, pb, ec);
    if (!ec) return same;
    // One of them does not exist (yet): the places they name, through the links that do. A
    // relative name is taken from the working folder, as the file system takes it (without an
    // existing folder in it, weakly_canonical would leave it relative).
    std::error_code ea;
    std::error_code eb;
    const fs::path fa = fs::absolute(pa, ea);
    const fs::path fb = fs::absolute(pb, eb);
    if (ea || eb) return false;
    const fs::path ca = fs::weakly_canonical(fa, ea);
    const fs::path cb = fs::weakly_canonical(fb, eb);
    if (ea || eb) return false;
#ifdef _WIN32
    return _wcsicmp(ca.c_str(), cb.c_str()) == 0;
#else
    return ca == cb;
#endif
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
