#include "maxscript/operators.h"
#include "maxscript/timevalue.h"

#include "maxscript/maxscript.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <optional>

namespace maxscript::detail {

namespace {

[[noreturn]] void NoFunction(const std::wstring& op, const Value& v) {
    throw ScriptError(ErrorKind::NoFunction, L"No \"\"" + op + L"\"\" function for " + v.Print());
}

// Integer arithmetic wraps at 32 bits like the host's.
int Wrap(std::int64_t v) {
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

Value IntegerArithmetic(wchar_t op, int a, int b) {
    switch (op) {
    case L'+':
        return Value::Integer(Wrap(std::int64_t{a} + b));
    case L'-':
        return Value::Integer(Wrap(std::int64_t{a} - b));
    case L'*':
        return Value::Integer(Wrap(std::int64_t{a} * b));
    case L'/':
        if (b == 0) ThrowRuntimeError(L"Integer divide by zero");
        return Value::Integer(Wrap(std::int64_t{a} / b));
    default: {
        if (b < 0) return Value::Float(std::pow(static_cast<float>(a), static_cast<float>(b)));
        std::uint32_t result = 1, base = static_cast<std::uint32_t>(a);
        for (int e = b; e > 0; e >>= 1) {
            if (e & 1) result *= base;
            base *= base;
        }
        return Value::Integer(static_cast<int>(result));
    }
    }
}

float FloatArithmetic(wchar_t op, float a, float b) {
    switch (op) {
    case L'+':
        return a + b;
    case L'-':
        return a - b;
    case L'*':
        return a * b;
    case L'/':
        return a / b;
    default:
        return std::pow(a, b);
    }
}

Point3Value PointArithmetic(wchar_t op, Point3Value a, Point3Value b) {
    return {FloatArithmetic(op, a.x, b.x), FloatArithmetic(op, a.y, b.y),
            FloatArithmetic(op, a.z, b.z)};
}

Point3Value Splat(float f) {
    return {f, f, f};
}

Value FromPoint(Point3Value p, bool two) {
    return two ? Value::Point2(p.x, p.y) : Value::Point3(p.x, p.y, p.z);
}

bool IsPoint(const Value& v) {
    return v.IsPoint2() || v.IsPoint3();
}

// A whole string read as a MAXScript number: optional sign, digits, fraction, exponent.
std::optional<Value> ParseNumber(const std::wstring& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    std::wstring s = text.substr(begin, end - begin);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) ++i;
    std::size_t digits = 0;
    bool isFloat = false;
    while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == L'.') {
        isFloat = true;
        ++i;
        while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i])))
            ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
        std::size_t e = i + 1;
        if (e < s.size() && (s[e] == L'-' || s[e] == L'+')) ++e;
        if (e >= s.size() || !std::iswdigit(static_cast<wint_t>(s[e]))) return std::nullopt;
        isFloat = true;
        i = e;
        while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i])))
            ++i;
    }
    if (i != s.size()) return std::nullopt;
    double v = std::wcstod(s.c_str(), nullptr);
    if (!isFloat && v >= -2147483648.0 && v <= 2147483647.0)
        return Value::Integer(static_cast<int>(v));
    return Value::Float(static_cast<float>(v));
}

} // namespace

Value Arithmetic(const std::wstring& op, const Value& a, const Value& b) {
    wchar_t o = op[0];
    if (a.IsInteger() && b.IsInteger()) return IntegerArithmetic(o, a.AsInteger(), b.AsInteger());
    if (a.IsNumber() && b.IsNumber())
        return Value::Float(FloatArithmetic(o, a.ToFloat(), b.ToFloat()));
    if (auto t = TimeArithmetic(op, a, b)) return *t;
    if (a.IsObject())
        if (auto v = a.AsObject()->Arithmetic(op, b, true)) return *v;
    if (b.IsObject())
        if (auto v = b.AsObject()->Arithmetic(op, a, false)) return *v;
    if (a.IsString() && o == L'+') {
        if (!b.IsString()) ThrowConversionError(b, L"String");
        return Value::String(a.AsString() + b.AsString());
    }
    if (o != L'^') {
        if (IsPoint(a) && IsPoint(b) && a.GetKind() == b.GetKind())
            return FromPoint(PointArithmetic(o, a.ToPoint3(), b.ToPoint3()), a.IsPoint2());
        if (IsPoint(a) && b.IsNumber() && (o == L'*' || o == L'/'))
            return FromPoint(PointArithmetic(o, a.ToPoint3(), Splat(b.ToFloat())), a.IsPoint2());
        if (a.IsNumber() && IsPoint(b) && o == L'*')
            return FromPoint(PointArithmetic(o, Splat(a.ToFloat()), b.ToPoint3()), b.IsPoint2());
    }
    NoFunction(op, a);
}

Value Compare(const std::wstring& op, const Value& a, const Value& b) {
    if (auto t = TimeCompare(op, a, b)) return *t;
    if (op == L"==") return Value::Bool(a == b);
    if (op == L"!=") return Value::Bool(a != b);
    int order;
    if (a.IsInteger() && b.IsInteger()) {
        order = a.AsInteger() < b.AsInteger() ? -1 : a.AsInteger() > b.AsInteger() ? 1 : 0;
    } else if (a.IsNumber() && b.IsNumber()) {
        float x = a.ToFloat(), y = b.ToFloat();
        if (std::isnan(x) || std::isnan(y)) return Value::Bool(false);
        order = x < y ? -1 : x > y ? 1 : 0;
    } else if (a.IsString() && b.IsString()) {
        int c = a.AsString().compare(b.AsString());
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        NoFunction(op, a);
    }
    if (op == L"<") return Value::Bool(order < 0);
    if (op == L">") return Value::Bool(order > 0);
    if (op == L"<=") return Value::Bool(order <= 0);
    return Value::Bool(order >= 0);
}

Value Negate(const Value& v) {
    if (v.IsInteger()) return Value::Integer(Wrap(-std::int64_t{v.AsInteger()}));
    if (v.IsFloat()) return Value::Float(-v.AsFloat());
    if (v.IsPoint3()) {
        auto p = v.AsPoint3();
        return Value::Point3(-p.x, -p.y, -p.z);
    }
    if (v.IsPoint2()) {
        auto p = v.AsPoint2();
        return Value::Point2(-p.x, -p.y);
    }
    NoFunction(L"-", v);
}

const wchar_t* ConversionClass(const std::wstring& name) {
    static constexpr std::array kClasses = {L"Integer", L"Float",  L"Number",
                                            L"String",  L"Name",   L"Array",
                                            L"Point3",  L"Point2", L"BooleanClass"};
    for (const wchar_t* c : kClasses)
        if (SameName(name, c)) return c;
    return nullptr;
}

Value ConvertAs(const Value& value, const std::wstring& writtenName) {
    const wchar_t* canonical = ConversionClass(writtenName);
    std::wstring className = canonical ? canonical : writtenName;
    if (value.IsObject())
        if (auto converted = value.AsObject()->ConvertTo(className)) return *converted;
    if (SameName(className, L"Integer") || SameName(className, L"Float") ||
        SameName(className, L"Number")) {
        bool toInteger = SameName(className, L"Integer");
        Value number;
        if (value.IsNumber()) {
            number = value;
        } else if (value.IsBool()) {
            number = Value::Integer(value.AsBool() ? 1 : 0);
        } else if (value.IsString() || value.IsName()) {
            auto parsed = ParseNumber(value.ToString());
            if (!parsed) return Value();
            number = *parsed;
        } else {
            ThrowConversionError(value, className);
        }
        if (SameName(className, L"Number")) return number;
        return toInteger ? Value::Integer(number.ToInteger()) : Value::Float(number.ToFloat());
    }
    if (SameName(className, L"String")) {
        if (value.IsObject()) return Value::String(value.AsObject()->PrintForm());
        return Value::String(value.Display());
    }
    if (SameName(className, L"Name")) {
        if (value.IsString() || value.IsName()) return Value::Name(value.ToString());
        ThrowConversionError(value, L"Name");
    }
    if (SameName(className, L"Array")) {
        if (value.IsArray()) return value;
        if (value.IsObject())
            if (auto items = value.AsObject()->Items()) return Value::Array(std::move(*items));
        ThrowConversionError(value, L"Array");
    }
    if (SameName(className, L"Point3")) {
        if (IsPoint(value)) {
            auto p = value.ToPoint3();
            return Value::Point3(p.x, p.y, p.z);
        }
        ThrowConversionError(value, L"Point3");
    }
    if (SameName(className, L"Point2")) {
        if (IsPoint(value)) {
            auto p = value.ToPoint3();
            return Value::Point2(p.x, p.y);
        }
        ThrowConversionError(value, L"Point2");
    }
    if (SameName(className, L"BooleanClass")) {
        if (value.IsBool()) return value;
        if (value.IsString()) {
            if (SameName(value.AsString(), L"true")) return Value::Bool(true);
            if (SameName(value.AsString(), L"false")) return Value::Bool(false);
        }
        ThrowConversionError(value, L"BooleanClass");
    }
    ThrowConversionError(value, className);
}

} // namespace maxscript::detail
