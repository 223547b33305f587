#include "maxscript/timevalue.h"

#include "maxscript/maxscript.h"

#include <cmath>
#include <cwchar>

namespace maxscript {

namespace {

class TimeObject : public HostObject {
public:
    explicit TimeObject(int ticks) : ticks_(ticks) {}
    int Ticks() const { return ticks_; }

    std::wstring ClassName() const override { return L"Time"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    // Whole frames print as "10f", others with their fraction ("2.5f").
    std::wstring PrintForm() const override {
        if (ticks_ % kTicksPerFrame == 0) return std::to_wstring(ticks_ / kTicksPerFrame) + L"f";
        wchar_t buf[32];
        std::swprintf(buf, 32, L"%gf", static_cast<double>(ticks_) / kTicksPerFrame);
        return buf;
    }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"frame"))
            return Value::Float(static_cast<float>(ticks_) / kTicksPerFrame);
        if (SameName(name, L"ticks")) return Value::Integer(ticks_);
        return HostObject::GetProperty(name);
    }
    bool SameObject(const HostObject& other) const override {
        auto* o = dynamic_cast<const TimeObject*>(&other);
        return o && o->ticks_ == ticks_;
    }
    std::optional<Value> ConvertTo(const std::wstring& className) override {
        if (SameName(className, L"Integer")) return Value::Integer(ticks_ / kTicksPerFrame);
        if (SameName(className, L"Float") || SameName(className, L"Number"))
            return Value::Float(static_cast<float>(ticks_) / kTicksPerFrame);
        if (SameName(className, L"Time")) return MakeTime(ticks_);
        return std::nullopt;
    }

private:
    int ticks_;
};

const TimeObject* AsTime(const Value& v) {
    return v.IsObject() ? dynamic_cast<const TimeObject*>(v.AsObject().get()) : nullptr;
}

double Frames(const Value& v) {
    if (const TimeObject* t = AsTime(v)) return static_cast<double>(t->Ticks()) / kTicksPerFrame;
    if (v.IsNumber()) return static_cast<double>(v.ToFloat());
    ThrowConversionError(v, L"Time");
}

} // namespace

Value MakeTime(int ticks) {
    return Value::Object(std::make_shared<TimeObject>(ticks));
}

bool IsTime(const Value& v) {
    return AsTime(v) != nullptr;
}

int TicksOf(const Value& v) {
    if (const TimeObject* t = AsTime(v)) return t->Ticks();
    return static_cast<int>(std::lround(Frames(v) * kTicksPerFrame));
}

namespace detail {

std::optional<Value> TimeArithmetic(const std::wstring& op, const Value& a, const Value& b) {
    if (!IsTime(a) && !IsTime(b)) return std::nullopt;
    const double x = Frames(a), y = Frames(b);
    double frames = 0;
    if (op == L"+")
        frames = x + y;
    else if (op == L"-")
        frames = x - y;
    else if (op == L"*")
        frames = x * y;
    else if (op == L"/") {
        if (y == 0) ThrowRuntimeError(L"Divide by zero");
        frames = x / y;
    } else
        return std::nullopt;
    return MakeTime(static_cast<int>(std::lround(frames * kTicksPerFrame)));
}

std::optional<Value> TimeCompare(const std::wstring& op, const Value& a, const Value& b) {
    if (!IsTime(a) && !IsTime(b)) return std::nullopt;
    auto timeLike = [](const Value& v) { return v.IsNumber() || IsTime(v); };
    if ((op == L"==" || op == L"!=") && (!timeLike(a) || !timeLike(b)))
        return Value::Bool(op == L"!=");
    const double x = Frames(a), y = Frames(b);
    if (op == L"==") return Value::Bool(x == y);
    if (op == L"!=") return Value::Bool(x != y);
    if (op == L"<") return Value::Bool(x < y);
    if (op == L">") return Value::Bool(x > y);
    if (op == L"<=") return Value::Bool(x <= y);
    if (op == L">=") return Value::Bool(x >= y);
    return std::nullopt;
}

} // namespace detail

} // namespace maxscript
