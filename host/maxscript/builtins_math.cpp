// Built-in number and array functions: the arithmetic functions (mod, abs, floor, sqrt, the
// trigonometric ones in degrees), random numbers, and sorting, joining, copying and the
// extremes of arrays.

#include "maxscript/runtime.h"
#include "maxscript/text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace maxscript::detail {

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

double Number(const Args& args, std::size_t i) {
    return static_cast<double>(args[i].ToFloat());
}

// A float function of one number.
NativeFn Unary(double (*f)(double)) {
    return [f](const Args& args) {
        args.ExpectCount(1);
        return Value::Float(static_cast<float>(f(Number(args, 0))));
    };
}

// Numbers, strings and names order among their own kind; other values cannot be compared, as
// with `<`.
bool Less(const Value& a, const Value& b) {
    if (a.IsNumber() && b.IsNumber()) return a.ToFloat() < b.ToFloat();
    if (a.IsString() && b.IsString()) return a.AsString() < b.AsString();
    if (a.IsName() && b.IsName()) return Fold(a.AsName()) < Fold(b.AsName());
    throw ScriptError(ErrorKind::NoFunction, L"No \"\"<\"\" function for " + a.Print());
}

// amax/amin take an array or the values themselves.
Value Extreme(const Args& args, bool largest) {
    std::vector<Value> items = args.positional;
    if (items.size() == 1 && items[0].IsArray()) items = items[0].AsArray();
    if (items.empty()) return Value();
    Value best = items[0];
    for (std::size_t i = 1; i < items.size(); ++i)
        if (largest ? Less(best, items[i]) : Less(items[i], best)) best = items[i];
    return best;
}

std::vector<Value>& ArrayOf(const Args& args, std::size_t i) {
    if (!args[i].IsArray())
        throw ScriptError(ErrorKind::NoFunction,
                          L"No \"\"" + args.name + L"\"\" function for " + args[i].Print());
    return args[i].AsArray();
}

// Arrays inside arrays are copied too; other values are shared, as `copy` shares them.
Value DeepCopy(const Value& v, int depth) {
    if (!v.IsArray()) return v;
    if (depth > 100) ThrowRuntimeError(L"deepCopy: arrays nested too deeply");
    std::vector<Value> items;
    for (const Value& item : v.AsArray())
        items.push_back(DeepCopy(item, depth + 1));
    return Value::Array(std::move(items));
}

// A point argument of the vector functions: a point, or a scene value's position.
Point3Value VectorOf(const Args& args, std::size_t i) {
    const Value& v = args[i];
    if (v.IsObject()) return v.AsObject()->GetProperty(L"pos").ToPoint3();
    if (!v.IsPoint3() && !v.IsPoint2())
        throw ScriptError(ErrorKind::NoFunction,
                          L"No \"\"" + args.name + L"\"\" function for " + v.Print());
    return v.ToPoint3();
}

double Length(const Point3Value& p) {
    return std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                     static_cast<double>(p.z) * p.z);
}

} // namespace

void AddMathBuiltins(Runtime& rt) {
    // Vectors: length, distance (points or nodes), normalize, dot, cross.
    rt.AddHostFunction(L"length", [](const Args& args) {
        args.ExpectCount(1);
        if (args[0].IsNumber() || args[0].IsArray() || args[0].IsString())
            throw ScriptError(ErrorKind::NoFunction,
                              L"No \"\"length\"\" function for " + args[0].Print());
        return Value::Float(static_cast<float>(Length(VectorOf(args, 0))));
    });
    rt.AddHostFunction(L"distance", [](const Args& args) {
        args.ExpectCount(2);
        const Point3Value a = VectorOf(args, 0), b = VectorOf(args, 1);
        return Value::Float(static_cast<float>(Length({a.x - b.x, a.y - b.y, a.z - b.z})));
    });
    rt.AddHostFunction(L"normalize", [](const Args& args) {
        args.ExpectCount(1);
        const Point3Value p = VectorOf(args, 0);
        const double n = Length(p);
        if (n == 0) return Value::Point3(0, 0, 0);
        return Value::Point3(static_cast<float>(p.x / n), static_cast<float>(p.y / n),
                             static_cast<float>(p.z / n));
    });
    rt.AddHostFunction(L"dot", [](const Args& args) {
        args.ExpectCount(2);
        const Point3Value a = VectorOf(args, 0), b = VectorOf(args, 1);
        return Value::Float(a.x * b.x + a.y * b.y + a.z * b.z);
    });
    rt.AddHostFunction(L"cross", [](const Args& args) {
        args.ExpectCount(2);
        const Point3Value a = VectorOf(args, 0), b = VectorOf(args, 1);
        return Value::Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    });
    rt.AddHostFunction(L"deepCopy", [](const Args& args) {
        args.ExpectCount(1);
        return DeepCopy(args[0], 0);
    });
    rt.AddHostFunction(L"mod", [](const Args& args) {
        args.ExpectCount(2);
        const double divisor = Number(args, 1);
        if (divisor == 0) ThrowRuntimeError(L"Divide by zero: mod");
        return Value::Float(static_cast<float>(std::fmod(Number(args, 0), divisor)));
    });
    rt.AddHostFunction(L"abs", [](const Args& args) {
        args.ExpectCount(1);
        if (args[0].IsInteger()) return Value::Integer(std::abs(args[0].AsInteger()));
        return Value::Float(std::fabs(args[0].ToFloat()));
    });
    rt.AddHostFunction(L"floor", Unary([](double v) { return std::floor(v); }));
    rt.AddHostFunction(L"ceil", Unary([](double v) { return std::ceil(v); }));
    rt.AddHostFunction(L"sqrt", Unary([](double v) { return std::sqrt(v); }));
    rt.AddHostFunction(L"exp", Unary([](double v) { return std::exp(v); }));
    rt.AddHostFunction(L"log", Unary([](double v) { return std::log(v); }));
    rt.AddHostFunction(L"log10", Unary([](double v) { return std::log10(v); }));
    rt.AddHostFunction(L"sin", Unary([](double v) { return std::sin(v * kRadians); }));
    rt.AddHostFunction(L"cos", Unary([](double v) { return std::cos(v * kRadians); }));
    rt.AddHostFunction(L"tan", Unary([](double v) { return std::tan(v * kRadians); }));
    rt.AddHostFunction(L"asin", Unary([](double v) { return std::asin(v) / kRadians; }));
    rt.AddHostFunction(L"acos", Unary([](double v) { return std::acos(v) / kRadians; }));
    rt.AddHostFunction(L"atan", Unary([](double v) { return std::atan(v) / kRadians; }));
    rt.AddHostFunction(L"atan2", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Float(
            static_cast<float>(std::atan2(Number(args, 0), Number(args, 1)) / kRadians));
    });
    rt.AddHostFunction(L"pow", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Float(static_cast<float>(std::pow(Number(args, 0), Number(args, 1))));
    });
    rt.AddHostFunction(L"amax", [](const Args& args) { return Extreme(args, true); });
    rt.AddHostFunction(L"amin", [](const Args& args) { return Extreme(args, false); });
    rt.AddHostFunction(L"sort", [](const Args& args) {
        args.ExpectCount(1);
        auto& items = ArrayOf(args, 0);
        std::stable_sort(items.begin(), items.end(), Less);
        return args[0];
    });
    rt.AddHostFunction(L"join", [](const Args& args) {
        args.ExpectCount(2);
        auto& items = ArrayOf(args, 0);
        std::vector<Value> more = ArrayOf(args, 1); // a copy: `join a a` doubles a
        items.insert(items.end(), more.begin(), more.end());
        return args[0];
    });
    rt.AddHostFunction(L"makeUniqueArray", [](const Args& args) {
        args.ExpectCount(1);
        std::vector<Value> unique;
        for (const Value& v : ArrayOf(args, 0))
            if (std::find(unique.begin(), unique.end(), v) == unique.end()) unique.push_back(v);
        return Value::Array(std::move(unique));
    });
    rt.AddHostFunction(L"timeStamp", [](const Args& args) {
        args.ExpectCount(0);
        using namespace std::chrono;
        auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return Value::Integer(static_cast<int>(ms % 2147483647));
    });
}

} // namespace maxscript::detail
