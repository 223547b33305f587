#pragma once
// Text helpers of the interpreter: UTF-8 conversion for files and standard output, and the
// case folding that makes MAXScript identifiers case-insensitive.

#include <cstdarg>
#include <string>
#include <string_view>

namespace maxscript::detail {

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD; a leading byte-order mark is kept (callers strip it).
std::wstring FromUtf8(std::string_view text);

// The key under which identifiers are stored: lower case, so `Foo` and `FOO` are one name.
std::wstring Fold(std::wstring_view name);

// printf-style formatting with the host's wide-format rules: `%s` takes a wide string and
// `%S`/`%hs` a narrow one (the C library reads them the other way round).
std::wstring FormatWide(const wchar_t* format, va_list args);

} // namespace maxscript::detail
