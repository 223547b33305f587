#pragma once
// MAXScript values: the tagged value every script expression evaluates to, the host objects
// (nodes, interfaces, classes) that scripts reach through the host's hooks, callable functions
// and the argument lists they receive.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace maxscript {

class Value;
class HostObject;
class Function;

struct Point2Value {
    float x = 0, y = 0;
    friend bool operator==(const Point2Value&, const Point2Value&) = default;
};

struct Point3Value {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Point3Value&, const Point3Value&) = default;
};

// Arrays are shared and mutable: `b = a; append b 1` changes `a` too, as in MAXScript.
using ArrayPtr = std::shared_ptr<std::vector<Value>>;

class Value {
public:
    enum class Kind {
        Undefined,
        Ok,
        Bool,
        Integer,
        Float,
        String,
        Name,
        Array,
        Point2,
        Point3,
        Object,
        Function
    };

    Value() = default; // undefined

    static Value Undefined() { return Value(); }
    static Value Ok();
    static Value Bool(bool b);
    static Value Integer(int i);
    static Value Float(float f);
    static Value String(std::wstring s);
    static Value Name(std::wstring n); // without the leading '#'
    static Value Array(std::vector<Value> items = {});
    static Value Point2(float x, float y);
    static Value Point3(float x, float y, float z);
    static Value Object(std::shared_ptr<HostObject> object); // null gives undefined
    static Value Function(std::shared_ptr<maxscript::Function> function);

    Kind GetKind() const;
    bool IsUndefined() const { return GetKind() == Kind::Undefined; }
    bool IsOk() const { return GetKind() == Kind::Ok; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsInteger() const { return GetKind() == Kind::Integer; }
    bool IsFloat() const { return GetKind() == Kind::Float; }
    bool IsNumber() const { return IsInteger() || IsFloat(); }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsName() const { return GetKind() == Kind::Name; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsPoint2() const { return GetKind() == Kind::Point2; }
    bool IsPoint3() const { return GetKind() == Kind::Point3; }
    bool IsObject() const { return GetKind() == Kind::Object; }
    bool IsFunction() const { return GetKind() == Kind::Function; }

    // Strict accessors for code that has checked the kind; a wrong kind throws a type error.
    bool AsBool() const;
    int AsInteger() const;
    float AsFloat() const;                // Float only
    const std::wstring& AsString() const; // String only
    const std::wstring& AsName() const;   // Name only
    std::vector<Value>& AsArray() const;  // the shared items
    const ArrayPtr& ArrayHandle() const;  // for identity (`==` of the same array)
    Point2Value AsPoint2() const;
    Point3Value AsPoint3() const;
    const std::shared_ptr<HostObject>& AsObject() const;
    const std::shared_ptr<maxscript::Function>& AsFunction() const;

    // Converting accessors for native functions' arguments, with MAXScript's conversion
    // rules and error ("Unable to convert: <value> to type: <Type>").
    bool ToBool() const;           // true/false/on/off
    int ToInteger() const;         // Integer, or Float truncated
    float ToFloat() const;         // Float or Integer
    std::wstring ToString() const; // String or Name text
    Point3Value ToPoint3() const;  // Point3, or Point2 with z = 0

    // The printed form (`print`, the listener): "abc" quoted, #foo, #(1, 2), [1,2,3].
    std::wstring Print() const;
    // The displayed form (`format`, `as string`): strings without quotes, otherwise Print().
    std::wstring Display() const;

    // MAXScript `==`: numbers by value across Integer/Float, strings case-sensitively, names
    // case-insensitively, arrays item by item, host objects through SameObject, functions by
    // identity.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    struct UndefinedTag {};
    struct OkTag {};
    struct NameText {
        std::wstring text;
    };
    using Storage = std::variant<UndefinedTag, OkTag, bool, int, float, std::wstring, NameText,
                                 ArrayPtr, Point2Value, Point3Value, std::shared_ptr<HostObject>,
                                 std::shared_ptr<maxscript::Function>>;
    explicit Value(Storage s) : storage_(std::move(s)) {}
    Storage storage_;
};

// Keyword arguments of a call, in call order; names are matched case-insensitively.
class Keywords {
public:
    using Entry = std::pair<std::wstring, Value>;

    const Value* Find(std::wstring_view name) const; // null when absent
    bool Has(std::wstring_view name) const { return Find(name) != nullptr; }
    Value Get(std::wstring_view name, Value fallback = Value()) const;
    void Set(std::wstring name, Value value); // replaces an existing entry of that name

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

// The arguments of one call: positional values, keyword values, and the name the call was
// made through (for error texts).
struct Args {
    std::wstring name;
    std::vector<Value> positional;
    Keywords keywords;

    std::size_t Count() const { return positional.size(); }
    const Value& operator[](std::size_t i) const { return positional.at(i); }
    // Throws the argument-count error unless exactly `expected` positional values were given.
    void ExpectCount(std::size_t expected) const;
    void ExpectCount(std::size_t minimum, std::size_t maximum) const;
};

// The argument-count error of `name` unless `given` is `expected` (for methods, which get their
// arguments without an Args).
void ExpectArgCount(const std::wstring& name, std::size_t given, std::size_t expected);

using NativeFn = std::function<Value(const Args&)>;

// Anything callable from script: script functions (`fn`) and native ones.
class Function {
public:
    virtual ~Function() = default;
    virtual const std::wstring& Name() const = 0;
    virtual Value Call(const Args& args) = 0;
    virtual bool IsNative() const = 0;
};

// A native function value (what RegisterGlobalFunction registers).
std::shared_ptr<Function> MakeNativeFunction(std::wstring name, NativeFn fn);

// Nodes, interfaces, classes and other host things that scripts hold. The defaults throw the
// MAXScript errors for unknown properties and methods and for values that cannot be called.
class HostObject : public std::enable_shared_from_this<HostObject> {
public:
    virtual ~HostObject() = default;

    virtual std::wstring ClassName() const = 0;
    virtual std::wstring SuperClassName() const = 0;
    virtual std::wstring PrintForm() const = 0;

    // Throws `Unknown property: "<name>" in <PrintForm>` unless overridden.
    virtual Value GetProperty(const std::wstring& name);
    virtual void SetProperty(const std::wstring& name, const Value& value);
    // `obj.Method a key:v` / `obj.Method()`; throws the unknown-property error unless overridden.
    virtual Value CallMethod(const std::wstring& name, const std::vector<Value>& positional,
                             const Keywords& keywords);
    // `obj a b key:v`: class constructors are callable objects; others throw
    // "Call needs function or class, got: <PrintForm>".
    virtual Value Call(const Args& args);
    // `obj[i]` (1-based as written in the script) and `obj[i] = v`.
    virtual Value GetIndexed(const Value& index);
    virtual void SetIndexed(const Value& index, const Value& value);
    // The items `for x in obj` walks; nullopt when the object is no collection.
    virtual std::optional<std::vector<Value>> Items();

    // classOf / superClassOf. The defaults answer the global named ClassName() /
    // SuperClassName() when one is defined, otherwise a plain class value of that name.
    virtual Value ClassOf();
    virtual Value SuperClassOf();

    // `a <op> b` with this object on one side (selfFirst: on the left); nullopt when the
    // object has no such operation, which is the "No function" error.
    virtual std::optional<Value> Arithmetic(const std::wstring& op, const Value& other,
                                            bool selfFirst) {
        (void)op;
        (void)other;
        (void)selfFirst;
        return std::nullopt;
    }

    // `==` between two host objects.
    virtual bool SameObject(const HostObject& other) const { return this == &other; }
    // `obj as <className>` for classes the interpreter does not convert to itself; nullopt
    // makes it a conversion error.
    virtual std::optional<Value> ConvertTo(const std::wstring& className) {
        (void)className;
        return std::nullopt;
    }
};

// A plain class value (what classOf answers for script values: Integer, String, Array ...):
// printed as its name, equal to another class value of the same name (case-insensitively).
Value MakeClassValue(const std::wstring& name, const std::wstring& superClassName);

// A class value whose call constructs a value through `construct` (`quat 0 0 0 1`); host objects
// whose ClassName() is `name` answer it from classOf once it is a global of that name.
Value MakeConstructorClass(const std::wstring& name, NativeFn construct);

// Case-insensitive comparison of identifiers (variables, keywords, properties).
bool SameName(std::wstring_view a, std::wstring_view b);

} // namespace maxscript
