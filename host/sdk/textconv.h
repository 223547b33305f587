#pragma once
// Conversions of the host's wide text (wchar_t, one UTF-32 code point per character on Linux)
// to and from UTF-8 (file names, the C library) and UTF-16LE (wide text written to files).
// Nothing here fails: an invalid sequence or code point becomes U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Two bytes per UTF-16 code unit, low byte first; no byte-order mark, no terminator. A
// character above U+FFFF becomes a surrogate pair (4 bytes).
std::vector<std::uint8_t> ToUtf16LE(std::wstring_view text);
// An odd trailing byte and an unpaired surrogate each read as U+FFFD.
std::wstring FromUtf16LE(const std::uint8_t* bytes, std::size_t size);
inline std::wstring FromUtf16LE(const std::vector<std::uint8_t>& bytes) {
    return FromUtf16LE(bytes.data(), bytes.size());
}

} // namespace host
