#pragma once
// The case folding that makes MAXScript identifiers case-insensitive, and wildcard patterns.

#include <string>
#include <string_view>

namespace maxscript::detail {

// The key under which identifiers are stored: lower case, so `Foo` and `FOO` are one name.
std::wstring Fold(std::wstring_view name);

// Whether text matches pattern, where `*` matches any run of characters and `?` any one
// character; case-sensitive (fold both first for a case-insensitive match).
bool WildcardMatch(std::wstring_view text, std::wstring_view pattern);

} // namespace maxscript::detail
