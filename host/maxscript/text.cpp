#include "maxscript/text.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace maxscript::detail {

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || i + extra >= text.size()) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

std::wstring Fold(std::wstring_view name) {
    std::wstring out(name);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

namespace {

// Rewrites a Windows wide format into the C library's: %s -> %ls, %S/%hs -> %s, %c -> %lc,
// %C/%hc -> %c. Everything else passes unchanged.
std::wstring ToLibcFormat(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        bool narrow = false, wide = false;
        if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) {
            narrow = true;
            ++p;
        } else if (*p == L'l' && (p[1] == L's' || p[1] == L'c')) {
            wide = true;
            ++p;
        } else if (*p == L'w' && (p[1] == L's' || p[1] == L'c')) {
            wide = true;
            ++p;
        }
        switch (*p) {
        case L's':
        case L'c':
            out += narrow ? L"" : L"l";
            out += *p;
            break;
        case L'S':
        case L'C':
            out += wide ? L"l" : L"";
            out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*p)));
            break;
        case L'\0':
            return out;
        default:
            out += *p;
        }
    }
    return out;
}

} // namespace

std::wstring FormatWide(const wchar_t* format, va_list args) {
    if (!format) return {};
    std::wstring libcFormat = ToLibcFormat(format);
    std::vector<wchar_t> buffer(256);
    // vswprintf cannot report the needed size: grow until the text fits (bounded).
    while (buffer.size() <= (std::size_t{1} << 20)) {
        va_list copy;
        va_copy(copy, args);
        errno = 0;
        int n = std::vswprintf(buffer.data(), buffer.size(), libcFormat.c_str(), copy);
        va_end(copy);
        if (n >= 0 && static_cast<std::size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), static_cast<std::size_t>(n));
        if (errno == EILSEQ) break;
        buffer.resize(buffer.size() * 4);
    }
    return L"<format error>";
}

} // namespace maxscript::detail
