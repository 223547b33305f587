#pragma once
// Conversions between the host's wide strings and UTF-8 byte strings.

#include <string>
#include <string_view>

namespace host {
// Invalid UTF-8 bytes are taken as Latin-1 characters, so no input is lost.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
} // namespace host
