#include "maxscript/maxscript.h"
#include "sdk/textconv.h"

namespace maxscript {

namespace {

const wchar_t* Label(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Runtime:
    case ErrorKind::Thrown:
        return L"Runtime error: ";
    case ErrorKind::Syntax:
        return L"Syntax error: ";
    case ErrorKind::Type:
        return L"Type error: ";
    case ErrorKind::UnknownProperty:
        return L"Unknown property: ";
    case ErrorKind::ArgumentCount:
        return L"Argument count error: ";
    case ErrorKind::Conversion:
        return L"Unable to convert: ";
    case ErrorKind::NoFunction:
        return L"";
    }
    return L"";
}

} // namespace

ScriptError::ScriptError(ErrorKind kind, std::wstring message, int line, int column)
    : kind_(kind), message_(std::move(message)), line_(line), column_(column),
      utf8_(host::ToUtf8(Text())) {}

void ScriptError::SetPositionIfUnknown(int line, int column) {
    if (line_ != 0 || line <= 0) return;
    line_ = line;
    column_ = column;
}

std::wstring ScriptError::Text() const {
    return L"-- " + std::wstring(Label(kind_)) + message_;
}

const char* ScriptError::what() const noexcept {
    return utf8_.c_str();
}

void ThrowArgCountError(const std::wstring& name, int expected, int given) {
    throw ScriptError(ErrorKind::ArgumentCount, name + L" wanted " + std::to_wstring(expected) +
                                                    L", got " + std::to_wstring(given));
}

void ThrowRuntimeError(const std::wstring& message) {
    throw ScriptError(ErrorKind::Runtime, message);
}

void ThrowTypeError(const std::wstring& message) {
    throw ScriptError(ErrorKind::Type, message);
}

void ThrowUnknownProperty(const std::wstring& property, const Value& object) {
    throw ScriptError(ErrorKind::UnknownProperty, L"\"" + property + L"\" in " + object.Print());
}

void ThrowConversionError(const Value& value, const std::wstring& typeName) {
    throw ScriptError(ErrorKind::Conversion, value.Print() + L" to type: " + typeName);
}

} // namespace maxscript
