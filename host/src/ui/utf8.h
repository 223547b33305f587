#pragma once
// Conversions between the host's wide strings and UTF-8 text (files, exception messages).

#include <string>

namespace host::ui::detail {

// Invalid sequences become U+FFFD.
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);

} // namespace host::ui::detail
