#pragma once
// The host's wide string and its exception types.

#include <concepts>
#include <cstdarg>
#include <exception>
#include <string>

#include "sdk/maxtypes.h"

namespace host {
// Formats with the host's (Windows) wide-format rules: in the format, %s and %c take wide
// arguments and %S, %hs, %C, %hc narrow ones (UTF-8); %ls/%ws and %I64d are understood too.
std::wstring FormatWide(const wchar_t* fmt, va_list args);
} // namespace host

class WStr {
public:
    WStr() = default;
    WStr(const wchar_t* s) : s_(s ? s : L"") {}
    WStr(std::wstring s) : s_(std::move(s)) {}

    const wchar_t* data() const { return s_.c_str(); }
    wchar_t* dataForWrite() { return s_.data(); }
    operator const wchar_t*() const { return s_.c_str(); }
    const std::wstring& str() const { return s_; }

    int Length() const { return static_cast<int>(s_.size()); }
    int length() const { return Length(); }
    bool isNull() const { return s_.empty(); }
    // Changes the length; new characters are spaces.
    void Resize(int n) { s_.resize(n < 0 ? 0 : static_cast<std::size_t>(n), L' '); }

    // Replaces the contents with the formatted text; answers its length.
    int printf(const wchar_t* fmt, ...);
    int vprintf(const wchar_t* fmt, va_list args);

    template <std::integral I> wchar_t& operator[](I i) {
        return s_.at(static_cast<std::size_t>(i));
    }
    template <std::integral I> wchar_t operator[](I i) const {
        return s_.at(static_cast<std::size_t>(i));
    }

    WStr operator+(const WStr& o) const { return WStr(s_ + o.s_); }
    WStr operator+(const wchar_t* o) const { return WStr(s_ + (o ? o : L"")); }
    WStr& operator+=(const WStr& o) {
        s_ += o.s_;
        return *this;
    }
    WStr& operator+=(const wchar_t* o) {
        if (o) s_ += o;
        return *this;
    }
    WStr& operator+=(wchar_t c) {
        s_ += c;
        return *this;
    }
    bool operator==(const WStr& o) const { return s_ == o.s_; }
    bool operator==(const wchar_t* o) const { return s_ == (o ? o : L""); }
    bool operator<(const WStr& o) const { return s_ < o.s_; }
    bool operator<(const wchar_t* o) const { return s_ < (o ? o : L""); }

    // nchars characters from start (clipped to the string); an empty string when start is past
    // the end or nchars is not positive.
    WStr Substr(int start, int nchars) const;
    // Index of the first / last occurrence of c, or -1.
    int first(wchar_t c) const;
    int last(wchar_t c) const;
    WStr& toUpper();
    WStr& toLower();

private:
    std::wstring s_;
};

inline WStr operator+(const wchar_t* a, const WStr& b) {
    return WStr(a) + b;
}

using MSTR = WStr;
using TSTR = WStr;

// The host's exception type.
class MAXException {
public:
    MAXException(const wchar_t* message = L"", int code = 0) : message(message), error_code(code) {}
    WStr message;
    int error_code;
};

namespace host {
// The host containers' range error.
class OutOfRangeException : public std::exception {
public:
    const char* what() const noexcept override {
        return "Argument index out of bounds, passed into a MaxSDK::Array::operator[]";
    }
};
} // namespace host
