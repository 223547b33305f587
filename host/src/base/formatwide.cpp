// Wide formatting with the host's rules: the argument of %s / %c in a wide format is wide,
// that of %S / %hs / %C / %hc narrow. Each conversion is parsed, its argument fetched with the
// right type and formatted on its own, so narrow text can be decoded as UTF-8 on the way.

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "sdk/textconv.h"
#include "sdk/wstr.h"

namespace host {

namespace {

enum class Length { None, Char, Short, Long, LongLong, LongDouble, Size, Max, PtrDiff, Ptr };

struct Conversion {
    std::wstring flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conv = 0;
};

std::wstring Printf(const Conversion& cv, const wchar_t* lengthMod, wchar_t conv, auto value) {
    std::wstring f = L"%" + cv.flags;
    if (cv.width >= 0) f += std::to_wstring(cv.width);
    if (cv.precision >= 0) f += L"." + std::to_wstring(cv.precision);
    f += lengthMod;
    f += conv;
    std::vector<wchar_t> buf(64 + static_cast<std::size_t>(std::max(cv.width, 0)) +
                             static_cast<std::size_t>(std::max(cv.precision, 0)));
    for (;;) {
        int n = std::swprintf(buf.data(), buf.size(), f.c_str(), value);
        if (n >= 0) return std::wstring(buf.data(), static_cast<std::size_t>(n));
        if (buf.size() > (1u << 24)) return std::wstring();
        buf.resize(buf.size() * 4);
    }
}

// Applies precision (longest prefix) and width (space padding) to text.
std::wstring Pad(const Conversion& cv, std::wstring text, bool isString) {
    if (isString && cv.precision >= 0 && text.size() > static_cast<std::size_t>(cv.precision))
        text.resize(static_cast<std::size_t>(cv.precision));
    if (cv.width > 0 && text.size() < static_cast<std::size_t>(cv.width)) {
        std::wstring fill(static_cast<std::size_t>(cv.width) - text.size(), L' ');
        text = cv.flags.find(L'-') != std::wstring::npos ? text + fill : fill + text;
    }
    return text;
}

long long SignedArg(Length len, va_list& ap) {
    switch (len) {
    case Length::Long:
        return va_arg(ap, long);
    case Length::LongLong:
        return va_arg(ap, long long);
    case Length::Size:
    case Length::PtrDiff:
    case Length::Ptr:
        return va_arg(ap, std::intptr_t);
    case Length::Max:
        return va_arg(ap, std::intmax_t);
    case Length::Char:
        return static_cast<signed char>(va_arg(ap, int));
    case Length::Short:
        return static_cast<short>(va_arg(ap, int));
    default:
        return va_arg(ap, int);
    }
}

unsigned long long UnsignedArg(Length len, va_list& ap) {
    switch (len) {
    case Length::Long:
        return va_arg(ap, unsigned long);
    case Length::LongLong:
        return va_arg(ap, unsigned long long);
    case Length::Size:
    case Length::PtrDiff:
    case Length::Ptr:
        return va_arg(ap, std::uintptr_t);
    case Length::Max:
        return va_arg(ap, std::uintmax_t);
    case Length::Char:
        return static_cast<unsigned char>(va_arg(ap, unsigned int));
    case Length::Short:
        return static_cast<unsigned short>(va_arg(ap, unsigned int));
    default:
        return va_arg(ap, unsigned int);
    }
}

int ReadNumber(const wchar_t*& p) {
    int n = 0;
    while (*p >= L'0' && *p <= L'9')
        n = n * 10 + (*p++ - L'0');
    return n;
}

Length ReadLength(const wchar_t*& p, bool& narrow, bool& wide) {
    auto starts = [&](const wchar_t* s) { return std::wcsncmp(p, s, std::wcslen(s)) == 0; };
    if (starts(L"I64")) return p += 3, Length::LongLong;
    if (starts(L"I32")) return p += 3, Length::None;
    if (starts(L"hh")) return p += 2, Length::Char;
    if (starts(L"ll")) return p += 2, Length::LongLong;
    switch (*p) {
    case L'I':
        ++p;
        return Length::Ptr;
    case L'h':
        ++p;
        narrow = true;
        return Length::Short;
    case L'l':
        ++p;
        wide = true;
        return Length::Long;
    case L'w':
        ++p;
        wide = true;
        return Length::None;
    case L'L':
        ++p;
        return Length::LongDouble;
    case L'z':
        ++p;
        return Length::Size;
    case L'j':
        ++p;
        return Length::Max;
    case L't':
        ++p;
        return Length::PtrDiff;
    default:
        return Length::None;
    }
}

} // namespace

std::wstring FormatWide(const wchar_t* fmt, va_list args) {
    std::wstring out;
    if (!fmt) return out;
    va_list ap;
    va_copy(ap, args);
    const wchar_t* p = fmt;
    while (*p) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        const wchar_t* start = p++;
        if (*p == L'%') {
            out += L'%';
            ++p;
            continue;
        }
        Conversion cv;
        while (*p && std::wcschr(L"-+ #0", *p))
            cv.flags += *p++;
        if (*p == L'*') {
            ++p;
            cv.width = va_arg(ap, int);
            if (cv.width < 0) {
                cv.flags += L'-';
                cv.width = -cv.width;
            }
        } else if (*p >= L'0' && *p <= L'9') {
            cv.width = ReadNumber(p);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                ++p;
                cv.precision = va_arg(ap, int);
                if (cv.precision < 0) cv.precision = -1;
            } else {
                cv.precision = ReadNumber(p);
            }
        }
        bool narrow = false, wide = false;
        cv.length = ReadLength(p, narrow, wide);
        wchar_t conv = *p;
        if (!conv) {
            out.append(start, p);
            break;
        }
        ++p;
        switch (conv) {
        case L'd':
        case L'i':
            out += Printf(cv, L"ll", L'd', SignedArg(cv.length, ap));
            break;
        case L'u':
        case L'o':
        case L'x':
        case L'X':
            out += Printf(cv, L"ll", conv, UnsignedArg(cv.length, ap));
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (cv.length == Length::LongDouble)
                out += Printf(cv, L"L", conv, va_arg(ap, long double));
            else
                out += Printf(cv, L"", conv, va_arg(ap, double));
            break;
        case L'c':
        case L'C': {
            bool isNarrow = conv == L'c' ? narrow : !wide;
            wchar_t c = isNarrow ? static_cast<wchar_t>(static_cast<unsigned char>(va_arg(ap, int)))
                                 : static_cast<wchar_t>(va_arg(ap, wint_t));
            out += Pad(cv, std::wstring(1, c), false);
            break;
        }
        case L's':
        case L'S': {
            bool isNarrow = conv == L's' ? narrow : !wide;
            std::wstring text;
            if (isNarrow) {
                const char* s = va_arg(ap, const char*);
                text = s ? FromUtf8(s) : L"(null)";
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                text = s ? s : L"(null)";
            }
            out += Pad(cv, std::move(text), true);
            break;
        }
        case L'p': {
            Conversion hex;
            hex.flags = L"0";
            hex.width = static_cast<int>(2 * sizeof(void*));
            out += Pad(cv,
                       Printf(hex, L"ll", L'X',
                              static_cast<unsigned long long>(
                                  reinterpret_cast<std::uintptr_t>(va_arg(ap, void*)))),
                       false);
            break;
        }
        case L'n':
            // Writing through a caller's pointer is refused; the argument is consumed.
            (void)va_arg(ap, void*);
            break;
        default:
            out.append(start, p);
            break;
        }
    }
    va_end(ap);
    return out;
}

} // namespace host
