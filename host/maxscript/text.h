#pragma once
// The case folding that makes MAXScript identifiers case-insensitive.

#include <string>
#include <string_view>

namespace maxscript::detail {

// The key under which identifiers are stored: lower case, so `Foo` and `FOO` are one name.
std::wstring Fold(std::wstring_view name);

} // namespace maxscript::detail
