#include "maxscript/value.h"

#include "maxscript/class_value.h"
#include "maxscript/maxscript.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

namespace maxscript {

namespace {

std::wstring FloatText(float f, bool forcePoint) {
    if (std::isnan(f)) return L"nan";
    if (std::isinf(f)) return f < 0 ? L"-inf" : L"inf";
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%g", static_cast<double>(f));
    std::wstring text = buffer;
    if (forcePoint && text.find_first_of(L".e") == std::wstring::npos) text += L".0";
    return text;
}

std::wstring QuotedString(const std::wstring& s) {
    std::wstring out = L"\"";
    for (wchar_t c : s) {
        switch (c) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\t':
            out += L"\\t";
            break;
        case L'\r':
            out += L"\\r";
            break;
        default:
            out += c;
        }
    }
    return out + L"\"";
}

// Arrays being printed, so that an array holding itself prints as #(...) instead of recursing.
std::wstring PrintValue(const Value& v, std::vector<const void*>& open);

// #foo, or #'two words' when the name is no identifier.
std::wstring NameText(const std::wstring& name) {
    bool plain = !name.empty() && !std::iswdigit(static_cast<wint_t>(name[0]));
    for (wchar_t c : name)
        plain = plain && (std::iswalnum(static_cast<wint_t>(c)) || c == L'_');
    return plain ? L"#" + name : L"#'" + name + L"'";
}

// Arrays nested deeper than this print as #(...), like an array that holds itself.
constexpr std::size_t kMaxPrintDepth = 100;

std::wstring PrintArray(const ArrayPtr& items, std::vector<const void*>& open) {
    if (open.size() >= kMaxPrintDepth) return L"#(...)";
    for (const void* p : open)
        if (p == items.get()) return L"#(...)";
    open.push_back(items.get());
    std::wstring out = L"#(";
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (i) out += L", ";
        out += PrintValue((*items)[i], open);
    }
    open.pop_back();
    return out + L")";
}

std::wstring PrintValue(const Value& v, std::vector<const void*>& open) {
    switch (v.GetKind()) {
    case Value::Kind::Undefined:
        return L"undefined";
    case Value::Kind::Ok:
        return L"OK";
    case Value::Kind::Bool:
        return v.AsBool() ? L"true" : L"false";
    case Value::Kind::Integer:
        return std::to_wstring(v.AsInteger());
    case Value::Kind::Float:
        return FloatText(v.AsFloat(), true);
    case Value::Kind::String:
        return QuotedString(v.AsString());
    case Value::Kind::Name:
        return NameText(v.AsName());
    case Value::Kind::Array:
        return PrintArray(v.ArrayHandle(), open);
    case Value::Kind::Point2: {
        auto p = v.AsPoint2();
        return L"[" + FloatText(p.x, false) + L"," + FloatText(p.y, false) + L"]";
    }
    case Value::Kind::Point3: {
        auto p = v.AsPoint3();
        return L"[" + FloatText(p.x, false) + L"," + FloatText(p.y, false) + L"," +
               FloatText(p.z, false) + L"]";
    }
    case Value::Kind::Object:
        return v.AsObject()->PrintForm();
    case Value::Kind::Function:
        return v.AsFunction()->Name() + L"()";
    }
    return L"?";
}

// Deeply nested (or self-holding) arrays compare by identity past this depth.
constexpr int kMaxCompareDepth = 64;

bool Equal(const Value& a, const Value& b, int depth) {
    if (a.IsNumber() && b.IsNumber()) {
        if (a.IsInteger() && b.IsInteger()) return a.AsInteger() == b.AsInteger();
        return a.ToFloat() == b.ToFloat();
    }
    if (a.GetKind() != b.GetKind()) return false;
    switch (a.GetKind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Ok:
        return true;
    case Value::Kind::Bool:
        return a.AsBool() == b.AsBool();
    case Value::Kind::String:
        return a.AsString() == b.AsString();
    case Value::Kind::Name:
        return SameName(a.AsName(), b.AsName());
    case Value::Kind::Array: {
        if (a.ArrayHandle() == b.ArrayHandle()) return true;
        if (depth >= kMaxCompareDepth) return false;
        const auto& x = a.AsArray();
        const auto& y = b.AsArray();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!Equal(x[i], y[i], depth + 1)) return false;
        return true;
    }
    case Value::Kind::Point2:
        return a.AsPoint2() == b.AsPoint2();
    case Value::Kind::Point3:
        return a.AsPoint3() == b.AsPoint3();
    case Value::Kind::Object:
        return a.AsObject()->SameObject(*b.AsObject());
    case Value::Kind::Function:
        return a.AsFunction() == b.AsFunction();
    default:
        return false;
    }
}

const wchar_t* KindClassName(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Undefined:
        return L"UndefinedClass";
    case Value::Kind::Ok:
        return L"OkClass";
    case Value::Kind::Bool:
        return L"BooleanClass";
    case Value::Kind::Integer:
        return L"Integer";
    case Value::Kind::Float:
        return L"Float";
    case Value::Kind::String:
        return L"String";
    case Value::Kind::Name:
        return L"Name";
    case Value::Kind::Array:
        return L"Array";
    case Value::Kind::Point2:
        return L"Point2";
    case Value::Kind::Point3:
        return L"Point3";
    case Value::Kind::Object:
        return L"HostObject";
    case Value::Kind::Function:
        return L"Function";
    }
    return L"Value";
}

[[noreturn]] void WrongKind(const Value& v, Value::Kind wanted) {
    ThrowTypeError(L"expected " + std::wstring(KindClassName(wanted)) + L", got: " + v.Print());
}

} // namespace

// ---- Value ----------------------------------------------------------------------------------

Value Value::Ok() {
    return Value(Storage(OkTag{}));
}
Value Value::Bool(bool b) {
    return Value(Storage(b));
}
Value Value::Integer(int i) {
    return Value(Storage(i));
}
Value Value::Float(float f) {
    return Value(Storage(f));
}
Value Value::String(std::wstring s) {
    return Value(Storage(std::move(s)));
}
Value Value::Name(std::wstring n) {
    return Value(Storage(NameText{std::move(n)}));
}
namespace {

// Frees arrays one after another instead of recursively, so that freeing a deeply nested
// array cannot exhaust the stack: an array freed while another is being freed waits its turn.
void FreeArray(std::vector<Value>* items) {
    thread_local std::vector<std::unique_ptr<std::vector<Value>>> pending;
    thread_local bool freeing = false;
    pending.emplace_back(items);
    if (freeing) return;
    freeing = true;
    while (!pending.empty()) {
        std::unique_ptr<std::vector<Value>> next = std::move(pending.back());
        pending.pop_back();
        next.reset();
    }
    freeing = false;
}

} // namespace

Value Value::Array(std::vector<Value> items) {
    return Value(Storage(ArrayPtr(new std::vector<Value>(std::move(items)), FreeArray)));
}
Value Value::Point2(float x, float y) {
    return Value(Storage(Point2Value{x, y}));
}
Value Value::Point3(float x, float y, float z) {
    return Value(Storage(Point3Value{x, y, z}));
}
Value Value::Object(std::shared_ptr<HostObject> object) {
    if (!object) return Value();
    return Value(Storage(std::move(object)));
}
Value Value::Function(std::shared_ptr<maxscript::Function> function) {
    if (!function) return Value();
    return Value(Storage(std::move(function)));
}

Value::Kind Value::GetKind() const {
    // The variant's alternatives are listed in Kind's order.
    return static_cast<Kind>(storage_.index());
}

bool Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&storage_)) return *b;
    WrongKind(*this, Kind::Bool);
}
int Value::AsInteger() const {
    if (auto* i = std::get_if<int>(&storage_)) return *i;
    WrongKind(*this, Kind::Integer);
}
float Value::AsFloat() const {
    if (auto* f = std::get_if<float>(&storage_)) return *f;
    WrongKind(*this, Kind::Float);
}
const std::wstring& Value::AsString() const {
    if (auto* s = std::get_if<std::wstring>(&storage_)) return *s;
    WrongKind(*this, Kind::String);
}
const std::wstring& Value::AsName() const {
    if (auto* n = std::get_if<NameText>(&storage_)) return n->text;
    WrongKind(*this, Kind::Name);
}
std::vector<Value>& Value::AsArray() const {
    return *ArrayHandle();
}
const ArrayPtr& Value::ArrayHandle() const {
    if (auto* a = std::get_if<ArrayPtr>(&storage_)) return *a;
    WrongKind(*this, Kind::Array);
}
Point2Value Value::AsPoint2() const {
    if (auto* p = std::get_if<Point2Value>(&storage_)) return *p;
    WrongKind(*this, Kind::Point2);
}
Point3Value Value::AsPoint3() const {
    if (auto* p = std::get_if<Point3Value>(&storage_)) return *p;
    WrongKind(*this, Kind::Point3);
}
const std::shared_ptr<HostObject>& Value::AsObject() const {
    if (auto* o = std::get_if<std::shared_ptr<HostObject>>(&storage_)) return *o;
    WrongKind(*this, Kind::Object);
}
const std::shared_ptr<maxscript::Function>& Value::AsFunction() const {
    if (auto* f = std::get_if<std::shared_ptr<maxscript::Function>>(&storage_)) return *f;
    WrongKind(*this, Kind::Function);
}

bool Value::ToBool() const {
    if (IsBool()) return AsBool();
    ThrowConversionError(*this, L"BooleanClass");
}
int Value::ToInteger() const {
    if (IsInteger()) return AsInteger();
    if (IsFloat()) {
        float f = AsFloat();
        if (std::isfinite(f) && f > -2147483649.0f && f < 2147483648.0f) return static_cast<int>(f);
    }
    ThrowConversionError(*this, L"Integer");
}
float Value::ToFloat() const {
    if (IsFloat()) return AsFloat();
    if (IsInteger()) return static_cast<float>(AsInteger());
    ThrowConversionError(*this, L"Float");
}
std::wstring Value::ToString() const {
    if (IsString()) return AsString();
    if (IsName()) return AsName();
    ThrowConversionError(*this, L"String");
}
Point3Value Value::ToPoint3() const {
    if (IsPoint3()) return AsPoint3();
    if (IsPoint2()) return {AsPoint2().x, AsPoint2().y, 0};
    ThrowConversionError(*this, L"Point3");
}

std::wstring Value::Print() const {
    std::vector<const void*> open;
    return PrintValue(*this, open);
}

std::wstring Value::Display() const {
    if (IsString()) return AsString();
    if (IsName()) return AsName();
    if (IsFloat()) return FloatText(AsFloat(), true);
    return Print();
}

bool operator==(const Value& a, const Value& b) {
    return Equal(a, b, 0);
}

// ---- Keywords and Args ------------------------------------------------------------------------

const Value* Keywords::Find(std::wstring_view name) const {
    for (const auto& [key, value] : entries_)
        if (SameName(key, name)) return &value;
    return nullptr;
}

Value Keywords::Get(std::wstring_view name, Value fallback) const {
    const Value* v = Find(name);
    return v ? *v : std::move(fallback);
}

void Keywords::Set(std::wstring name, Value value) {
    for (auto& [key, existing] : entries_) {
        if (SameName(key, name)) {
            existing = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(name), std::move(value));
}

void ExpectArgCount(const std::wstring& name, std::size_t given, std::size_t expected) {
    if (given != expected)
        ThrowArgCountError(name, static_cast<int>(expected), static_cast<int>(given));
}

void Args::ExpectCount(std::size_t expected) const {
    ExpectArgCount(name, positional.size(), expected);
}

void Args::ExpectCount(std::size_t minimum, std::size_t maximum) const {
    if (positional.size() < minimum)
        ThrowArgCountError(name, static_cast<int>(minimum), static_cast<int>(positional.size()));
    if (positional.size() > maximum)
        ThrowArgCountError(name, static_cast<int>(maximum), static_cast<int>(positional.size()));
}

// ---- Native functions -------------------------------------------------------------------------

namespace {

class NativeFunction : public Function {
public:
    NativeFunction(std::wstring name, NativeFn fn) : name_(std::move(name)), fn_(std::move(fn)) {}
    const std::wstring& Name() const override { return name_; }
    Value Call(const Args& args) override { return fn_(args); }
    bool IsNative() const override { return true; }

private:
    std::wstring name_;
    NativeFn fn_;
};

} // namespace

std::shared_ptr<Function> MakeNativeFunction(std::wstring name, NativeFn fn) {
    return std::make_shared<NativeFunction>(std::move(name), std::move(fn));
}

// ---- HostObject defaults ----------------------------------------------------------------------

Value HostObject::GetProperty(const std::wstring& name) {
    ThrowUnknownProperty(name, Value::Object(shared_from_this()));
}

void HostObject::SetProperty(const std::wstring& name, const Value&) {
    ThrowUnknownProperty(name, Value::Object(shared_from_this()));
}

Value HostObject::CallMethod(const std::wstring& name, const std::vector<Value>&, const Keywords&) {
    ThrowUnknownProperty(name, Value::Object(shared_from_this()));
}

Value HostObject::Call(const Args&) {
    ThrowTypeError(L"Call needs function or class, got: " + PrintForm());
}

Value HostObject::GetIndexed(const Value&) {
    throw ScriptError(ErrorKind::NoFunction, L"No \"\"get\"\" function for " + PrintForm());
}

void HostObject::SetIndexed(const Value&, const Value&) {
    throw ScriptError(ErrorKind::NoFunction, L"No \"\"put\"\" function for " + PrintForm());
}

std::optional<std::vector<Value>> HostObject::Items() {
    return std::nullopt;
}

Value HostObject::ClassOf() {
    std::wstring name = ClassName();
    if (auto global = GetGlobal(name)) return *global;
    return MakeClassValue(name, SuperClassName());
}

Value HostObject::SuperClassOf() {
    std::wstring name = SuperClassName();
    if (auto global = GetGlobal(name)) return *global;
    return MakeClassValue(name, L"Value");
}

// ---- Class values -----------------------------------------------------------------------------

Value MakeClassValue(const std::wstring& name, const std::wstring& superClassName) {
    return Value::Object(std::make_shared<detail::ClassValue>(name, superClassName));
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

namespace detail {

bool ClassValue::SameObject(const HostObject& other) const {
    auto* cls = dynamic_cast<const ClassValue*>(&other);
    return cls && SameName(cls->name_, name_);
}

Value ClassValue::Call(const Args& args) {
    if (SameName(name_, L"Point3")) {
        args.ExpectCount(3);
        return Value::Point3(args[0].ToFloat(), args[1].ToFloat(), args[2].ToFloat());
    }
    if (SameName(name_, L"Point2")) {
        args.ExpectCount(2);
        return Value::Point2(args[0].ToFloat(), args[1].ToFloat());
    }
    ThrowRuntimeError(L"No constructor for class: " + name_);
}

namespace {

class ConstructorClass : public ClassValue {
public:
    ConstructorClass(std::wstring name, NativeFn construct)
        : ClassValue(std::move(name), L"Value"), construct_(std::move(construct)) {}
    Value Call(const Args& args) override { return construct_(args); }

private:
    NativeFn construct_;
};

} // namespace

const ClassValue* AsClassValue(const Value& value) {
    if (!value.IsObject()) return nullptr;
    return dynamic_cast<const ClassValue*>(value.AsObject().get());
}

namespace {

// The superclass of the script value classes; everything else derives from Value directly.
std::wstring ParentOfScriptClass(const std::wstring& name) {
    if (SameName(name, L"Integer") || SameName(name, L"Float")) return L"Number";
    if (SameName(name, L"MAXScriptFunction") || SameName(name, L"Primitive")) return L"Function";
    return L"Value";
}

Value NamedClass(const std::wstring& name) {
    return MakeClassValue(name, ParentOfScriptClass(name));
}

} // namespace

Value ClassOfValue(const Value& value) {
    switch (value.GetKind()) {
    case Value::Kind::Object:
        return value.AsObject()->ClassOf();
    case Value::Kind::Function:
        return NamedClass(value.AsFunction()->IsNative() ? L"Primitive" : L"MAXScriptFunction");
    default:
        return NamedClass(KindClassName(value.GetKind()));
    }
}

Value SuperClassOfValue(const Value& value) {
    if (value.IsObject()) return value.AsObject()->SuperClassOf();
    Value cls = ClassOfValue(value);
    const ClassValue* c = AsClassValue(cls);
    return NamedClass(c ? c->ParentName() : L"Value");
}

bool IsKindOf(const Value& value, const Value& cls) {
    Value current = ClassOfValue(value);
    if (current == cls) return true;
    current = SuperClassOfValue(value);
    // Class chains are short; the bound guards against a host class naming itself as parent.
    for (int step = 0; step < 16; ++step) {
        if (current == cls) return true;
        const ClassValue* c = AsClassValue(current);
        if (!c || SameName(c->Name(), L"Value")) break;
        current = NamedClass(c->ParentName());
    }
    const ClassValue* target = AsClassValue(cls);
    return target && SameName(target->Name(), L"Value");
}

} // namespace detail

Value MakeConstructorClass(const std::wstring& name, NativeFn construct) {
    return Value::Object(std::make_shared<detail::ConstructorClass>(name, std::move(construct)));
}

} // namespace maxscript
