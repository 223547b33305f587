#pragma once
// MAXScript's operators on values: arithmetic with its Integer/Float rules, comparison,
// negation and `as` conversion.

#include "maxscript/value.h"

#include <string>

namespace maxscript::detail {

// op is one of + - * / ^
Value Arithmetic(const std::wstring& op, const Value& a, const Value& b);
// op is one of == != < > <= >=
Value Compare(const std::wstring& op, const Value& a, const Value& b);
Value Negate(const Value& v);
// `value as <className>`; a string that is no number converts to undefined.
Value ConvertAs(const Value& value, const std::wstring& className);
// The spelling of the class `as` converts to without looking the name up (Integer, Float,
// Number, String, Name, Array, Point3, Point2, BooleanClass), or null for other names.
const wchar_t* ConversionClass(const std::wstring& name);

} // namespace maxscript::detail
