#pragma once
// Plain script values as text that a scene file can keep and give back without running any
// script: undefined, ok, booleans, integers, floats, strings, names, points and arrays of these.
// Other values (scene objects, functions ...) have no such text.

#include <optional>
#include <string>
#include <string_view>

#include "maxscript/maxscript.h"

namespace host::script {

// Appends the text of value; false (nothing appended) for a value that has none.
bool EncodeValue(const maxscript::Value& value, std::wstring& out);
// Reads one value from the front of text and removes its text; nullopt for text that is not a
// value's (text is then left anywhere).
std::optional<maxscript::Value> DecodeValue(std::wstring_view& text);

// A string as "<length>:<characters>", and back.
void EncodeString(const std::wstring& s, std::wstring& out);
std::optional<std::wstring> DecodeString(std::wstring_view& text);

} // namespace host::script
