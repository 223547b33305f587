#include "src/script/valuetext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace host::script {

using maxscript::Value;

namespace {

// Nesting and item counts beyond these are no value's text.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxItems = 1 << 20;

std::wstring FloatText(float f) {
    wchar_t buffer[48];
    std::swprintf(buffer, 48, L"%.9g", static_cast<double>(f));
    return buffer;
}

// Digits up to `end` (a sign allowed first); removes them and the end character.
std::optional<std::wstring> Field(std::wstring_view& text, wchar_t end) {
    const std::size_t at = text.find(end);
    if (at == std::wstring_view::npos || at == 0 || at > 40) return std::nullopt;
    std::wstring field(text.substr(0, at));
    text.remove_prefix(at + 1);
    return field;
}

std::optional<long long> Integer(std::wstring_view& text, wchar_t end) {
    auto field = Field(text, end);
    if (!field) return std::nullopt;
    wchar_t* stop = nullptr;
    const long long v = std::wcstoll(field->c_str(), &stop, 10);
    if (*stop != L'\0') return std::nullopt;
    return v;
}

std::optional<float> Float(std::wstring_view& text, wchar_t end) {
    auto field = Field(text, end);
    if (!field) return std::nullopt;
    wchar_t* stop = nullptr;
    const float v = std::wcstof(field->c_str(), &stop);
    if (*stop != L'\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Value> Decode(std::wstring_view& text, int depth) {
    if (text.empty() || depth > kMaxDepth) return std::nullopt;
    const wchar_t tag = text.front();
    text.remove_prefix(1);
    switch (tag) {
    case L'u':
        return Value();
    case L'k':
        return Value::Ok();
    case L't':
        return Value::Bool(true);
    case L'f':
        return Value::Bool(false);
    case L'i': {
        auto v = Integer(text, L';');
        if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
        return Value::Integer(static_cast<int>(*v));
    }
    case L'r': {
        auto v = Float(text, L';');
        return v ? std::optional<Value>(Value::Float(*v)) : std::nullopt;
    }
    case L's':
    case L'n': {
        auto s = DecodeString(text);
        if (!s) return std::nullopt;
        return tag == L's' ? Value::String(std::move(*s)) : Value::Name(std::move(*s));
    }
    case L'p': {
        auto x = Float(text, L','), y = x ? Float(text, L';') : std::nullopt;
        if (!y) return std::nullopt;
        return Value::Point2(*x, *y);
    }
    case L'q': {
        auto x = Float(text, L',');
        auto y = x ? Float(text, L',') : std::nullopt;
        auto z = y ? Float(text, L';') : std::nullopt;
        if (!z) return std::nullopt;
        return Value::Point3(*x, *y, *z);
    }
    case L'a': {
        auto count = Integer(text, L':');
        if (!count || *count < 0 || static_cast<unsigned long long>(*count) > kMaxItems ||
            static_cast<std::size_t>(*count) > text.size())
            return std::nullopt;
        std::vector<Value> items;
        for (long long i = 0; i < *count; ++i) {
            auto item = Decode(text, depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value::Array(std::move(items));
    }
    default:
        return std::nullopt;
    }
}

bool Encode(const Value& v, std::wstring& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (v.GetKind()) {
    case Value::Kind::Undefined:
        out += L'u';
        return true;
    case Value::Kind::Ok:
        out += L'k';
        return true;
    case Value::Kind::Bool:
        out += v.AsBool() ? L't' : L'f';
        return true;
    case Value::Kind::Integer:
        out += L'i' + std::to_wstring(v.AsInteger()) + L';';
        return true;
    case Value::Kind::Float:
        if (!std::isfinite(v.AsFloat())) return false;
        out += L'r' + FloatText(v.AsFloat()) + L';';
        return true;
    case Value::Kind::String:
        out += L's';
        EncodeString(v.AsString(), out);
        return true;
    case Value::Kind::Name:
        out += L'n';
        EncodeString(v.AsName(), out);
        return true;
    case Value::Kind::Point2: {
        const auto p = v.AsPoint2();
        out += L'p' + FloatText(p.x) + L',' + FloatText(p.y) + L';';
        return true;
    }
    case Value::Kind::Point3: {
        const auto p = v.AsPoint3();
        out += L'q' + FloatText(p.x) + L',' + FloatText(p.y) + L',' + FloatText(p.z) + L';';
        return true;
    }
    case Value::Kind::Array: {
        std::wstring items = L'a' + std::to_wstring(v.AsArray().size()) + L':';
        for (const Value& item : v.AsArray())
            if (!Encode(item, items, depth + 1)) return false;
        out += items;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool EncodeValue(const Value& value, std::wstring& out) {
    return Encode(value, out, 0);
}

std::optional<Value> DecodeValue(std::wstring_view& text) {
    return Decode(text, 0);
}

void EncodeString(const std::wstring& s, std::wstring& out) {
    out += std::to_wstring(s.size()) + L':' + s;
}

std::optional<std::wstring> DecodeString(std::wstring_view& text) {
    auto length = Integer(text, L':');
    if (!length || *length < 0 || static_cast<unsigned long long>(*length) > text.size())
        return std::nullopt;
    std::wstring s(text.substr(0, static_cast<std::size_t>(*length)));
    text.remove_prefix(static_cast<std::size_t>(*length));
    return s;
}

} // namespace host::script
