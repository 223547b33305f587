#include "sdk/wstr.h"

#include <cwctype>

int WStr::printf(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = vprintf(fmt, args);
    va_end(args);
    return n;
}

int WStr::vprintf(const wchar_t* fmt, va_list args) {
    s_ = host::FormatWide(fmt, args);
    return Length();
}

WStr WStr::Substr(int start, int nchars) const {
    if (start < 0) {
        nchars += start;
        start = 0;
    }
    if (nchars <= 0 || start >= Length()) return WStr();
    return WStr(s_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(nchars)));
}

int WStr::first(wchar_t c) const {
    auto at = s_.find(c);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int WStr::last(wchar_t c) const {
    auto at = s_.rfind(c);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

WStr& WStr::toUpper() {
    for (wchar_t& c : s_)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return *this;
}

WStr& WStr::toLower() {
    for (wchar_t& c : s_)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return *this;
}
