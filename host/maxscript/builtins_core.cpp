// Built-in functions on values: output, classes, arrays, execute, errors and the assertions
// that the MAXScript test programs use.

#include "maxscript/class_value.h"
#include "maxscript/evaluator.h"
#include "maxscript/runtime.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <random>

namespace maxscript::detail {

namespace {

Value Print(const Args& args) {
    args.ExpectCount(1);
    WriteOutput(args, args[0].Print() + L"\n");
    return args[0];
}

// `%` takes the next argument's displayed form; `\%` is a literal percent sign.
Value Format(const Args& args) {
    if (args.Count() == 0) ThrowArgCountError(args.name, 1, 0);
    std::wstring format = args[0].ToString();
    std::wstring out;
    std::size_t next = 1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'\\' && i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else if (format[i] == L'%') {
            if (next >= args.Count())
                ThrowRuntimeError(L"format: more % in the format string than arguments (" +
                                  std::to_wstring(args.Count() - 1) + L")");
            out += args[next++].Display();
        } else {
            out += format[i];
        }
    }
    WriteOutput(args, out);
    return Value::Ok();
}

std::vector<Value>& ArrayArgument(const Args& args, std::size_t i) {
    if (!args[i].IsArray())
        throw ScriptError(ErrorKind::NoFunction,
                          L"No \"\"" + args.name + L"\"\" function for " + args[i].Print());
    return args[i].AsArray();
}

// A 1-based position in `items`; `extra` admits one past the end (insertion).
std::size_t Position(const Args& args, const Value& index, std::size_t count, bool extra) {
    int i = index.ToInteger();
    if (i < 1 || static_cast<std::size_t>(i) > count + (extra ? 1 : 0))
        ThrowRuntimeError(args.name + L": array index out of range: " + index.Print());
    return static_cast<std::size_t>(i) - 1;
}

Value Append(const Args& args) {
    args.ExpectCount(2);
    ArrayArgument(args, 0).push_back(args[1]);
    return args[0];
}

// Host collections (selectionSets) remove items through their deleteItem method.
Value DeleteItem(const Args& args) {
    args.ExpectCount(2);
    if (args[0].IsObject()) {
        args[0].AsObject()->CallMethod(L"deleteItem", {args[1]}, Keywords());
        return args[0];
    }
    auto& items = ArrayArgument(args, 0);
    items.erase(items.begin() +
                static_cast<std::ptrdiff_t>(Position(args, args[1], items.size(), false)));
    return args[0];
}

Value InsertItem(const Args& args) {
    args.ExpectCount(3);
    auto& items = ArrayArgument(args, 1);
    items.insert(items.begin() +
                     static_cast<std::ptrdiff_t>(Position(args, args[2], items.size(), true)),
                 args[0]);
    return Value::Ok();
}

Value FindItem(const Args& args) {
    args.ExpectCount(2);
    const auto& items = ArrayArgument(args, 0);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == args[1]) return Value::Integer(static_cast<int>(i) + 1);
    return Value::Integer(0);
}

// Assertions fail with a runtime error naming what was expected, so that a failing test
// program stops at the first wrong value and says why.
[[noreturn]] void AssertionFailed(const Args& args, const std::wstring& detail) {
    std::wstring text = L"Assertion failed: " + args.name + L" " + detail;
    if (const Value* message = args.keywords.Find(L"message"))
        text += L" (" + message->Display() + L")";
    ThrowRuntimeError(text);
}

void AddAssertions(Runtime& rt) {
    rt.AddHostFunction(L"assert_true", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsBool() || !args[0].AsBool())
            AssertionFailed(args, L"expected true, got: " + args[0].Print());
        return Value::Bool(true);
    });
    rt.AddHostFunction(L"assert_false", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsBool() || args[0].AsBool())
            AssertionFailed(args, L"expected false, got: " + args[0].Print());
        return Value::Bool(true);
    });
    rt.AddHostFunction(L"assert_equal", [](const Args& args) {
        args.ExpectCount(2);
        if (args[0] != args[1])
            AssertionFailed(args, L"expected " + args[0].Print() + L", got: " + args[1].Print());
        return Value::Bool(true);
    });
    rt.AddHostFunction(L"assert_not_equal", [](const Args& args) {
        args.ExpectCount(2);
        if (args[0] == args[1])
            AssertionFailed(args, L"expected a value other than " + args[0].Print());
        return Value::Bool(true);
    });
    // `assert <expr> [message:]`: a false expression stops the script with the message.
    rt.AddHostFunction(L"assert", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsBool())
            ThrowTypeError(L"assert requires BooleanClass, got: " + args[0].Print());
        if (!args[0].AsBool()) {
            const Value* message = args.keywords.Find(L"message");
            ThrowRuntimeError(L"Assert failed" +
                              (message ? L": " + message->Display() : std::wstring()));
        }
        return Value::Bool(true);
    });
    rt.AddHostFunction(L"assert_undefined", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsUndefined())
            AssertionFailed(args, L"expected undefined, got: " + args[0].Print());
        return Value::Bool(true);
    });
    rt.AddHostFunction(L"assert_defined", [](const Args& args) {
        args.ExpectCount(1);
        if (args[0].IsUndefined()) AssertionFailed(args, L"expected a value, got: undefined");
        return Value::Bool(true);
    });
}

// `random` and `seed`: one generator per process, so a script that seeds gets the same numbers
// on every run (std::mt19937's sequence is fixed by the standard; the mapping below is ours).
std::mt19937& Generator() {
    static std::mt19937 generator(5489u);
    return generator;
}

float RandomFloat(float a, float b) {
    const double unit = static_cast<double>(Generator()()) / 4294967295.0;
    return static_cast<float>(a + (b - a) * unit);
}

// Integers give an integer between both bounds (inclusive), other numbers a float, points a
// point with each coordinate between the bounds' coordinates.
Value Random(const Args& args) {
    args.ExpectCount(2);
    const Value& a = args[0];
    const Value& b = args[1];
    if (a.IsInteger() && b.IsInteger()) {
        const std::int64_t lo = std::min(a.AsInteger(), b.AsInteger());
        const std::int64_t hi = std::max(a.AsInteger(), b.AsInteger());
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return Value::Integer(
            static_cast<int>(lo + static_cast<std::int64_t>(Generator()() % span)));
    }
    if (a.IsNumber() && b.IsNumber()) return Value::Float(RandomFloat(a.ToFloat(), b.ToFloat()));
    if (a.IsPoint3() && b.IsPoint3()) {
        const Point3Value p = a.AsPoint3();
        const Point3Value q = b.AsPoint3();
        const float x = RandomFloat(p.x, q.x);
        const float y = RandomFloat(p.y, q.y);
        return Value::Point3(x, y, RandomFloat(p.z, q.z));
    }
    throw ScriptError(ErrorKind::NoFunction,
                      L"No \"\"random\"\" function for " + a.Print() + L", " + b.Print());
}

} // namespace

void AddCoreBuiltins(Runtime& rt) {
    rt.AddHostFunction(L"print", Print);
    rt.AddHostFunction(L"format", Format);
    rt.AddHostFunction(L"classOf", [](const Args& args) {
        args.ExpectCount(1);
        return ClassOfValue(args[0]);
    });
    rt.AddHostFunction(L"superClassOf", [](const Args& args) {
        args.ExpectCount(1);
        return SuperClassOfValue(args[0]);
    });
    rt.AddHostFunction(L"isKindOf", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Bool(IsKindOf(args[0], args[1]));
    });
    rt.AddHostFunction(L"append", Append);
    rt.AddHostFunction(L"deleteItem", DeleteItem);
    rt.AddHostFunction(L"insertItem", InsertItem);
    rt.AddHostFunction(L"findItem", FindItem);
    rt.AddHostFunction(L"execute", [](const Args& args) {
        args.ExpectCount(1);
        return Execute(args[0].ToString());
    });
    // `throw()` in a catch expression throws the error it handles again, as it was.
    rt.AddHostFunction(L"throw", [](const Args& args) -> Value {
        if (args.Count() == 0) {
            if (const auto& handled = TheRuntime().handledError) throw *handled;
            ThrowRuntimeError(L"throw() without an argument is only allowed in a catch expression");
        }
        args.ExpectCount(1);
        throw ScriptError(ErrorKind::Thrown, args[0].Display());
    });
    rt.AddHostFunction(L"getCurrentException", [](const Args& args) {
        args.ExpectCount(0);
        const auto& handled = TheRuntime().handledError;
        return Value::String(handled ? handled->Text() : L"");
    });
    rt.AddHostFunction(L"random", Random);
    rt.AddHostFunction(L"seed", [](const Args& args) {
        args.ExpectCount(1);
        Generator().seed(static_cast<std::uint32_t>(args[0].ToInteger()));
        return Value::Ok();
    });
    AddAssertions(rt);
    // Properties by name: getProperty v #name, setProperty v #name x, hasProperty/isProperty.
    rt.AddHostFunction(L"getProperty", [](const Args& args) {
        args.ExpectCount(2);
        return GetValueProperty(args[0], args[1].ToString());
    });
    rt.AddHostFunction(L"setProperty", [](const Args& args) {
        args.ExpectCount(3);
        SetValueProperty(args[0], args[1].ToString(), args[2]);
        return args[2];
    });
    for (const wchar_t* name : {L"hasProperty", L"isProperty"})
        rt.AddHostFunction(name, [](const Args& args) {
            args.ExpectCount(2);
            try {
                GetValueProperty(args[0], args[1].ToString());
                return Value::Bool(true);
            } catch (const ScriptError& e) {
                if (e.Kind() != ErrorKind::UnknownProperty) throw;
                return Value::Bool(false);
            }
        });
    // formattedPrint <number> format:"<printf flags, width, precision and type>".
    rt.AddHostFunction(L"formattedPrint", [](const Args& args) {
        args.ExpectCount(1);
        std::wstring spec = args.keywords.Get(L"format", Value::String(L"")).ToString();
        if (spec.empty()) return Value::String(args[0].Display());
        if (spec.find_first_not_of(L"-+ #0123456789.") != spec.size() - 1)
            ThrowRuntimeError(L"formattedPrint: bad format: " + spec);
        const wchar_t type = spec.back();
        wchar_t buf[256];
        const std::wstring format = L"%" + spec;
        if (std::wstring(L"diuxXoc").find(type) != std::wstring::npos)
            std::swprintf(buf, 256, format.c_str(), args[0].ToInteger());
        else if (std::wstring(L"fFeEgGaA").find(type) != std::wstring::npos)
            std::swprintf(buf, 256, format.c_str(), static_cast<double>(args[0].ToFloat()));
        else
            ThrowRuntimeError(L"formattedPrint: bad format: " + spec);
        return Value::String(buf);
    });
    rt.AddHostValue(L"pi", Value::Float(3.14159265f));
    rt.AddHostValue(L"e", Value::Float(2.71828183f));
    rt.AddHostValue(L"x_axis", Value::Point3(1, 0, 0));
    rt.AddHostValue(L"y_axis", Value::Point3(0, 1, 0));
    rt.AddHostValue(L"z_axis", Value::Point3(0, 0, 1));
}

} // namespace maxscript::detail
