#include "src/script/geomvalues.h"

#include <cmath>
#include <numbers>

#include "sdk/euler.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

constexpr float kDegrees = static_cast<float>(180.0 / std::numbers::pi);

// -0 prints as 0.
std::wstring Number(float v) {
    v += 0.0f;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%g", static_cast<double>(v));
    return buf;
}

int Component(const std::wstring& name, const wchar_t* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (SameName(name, names[i])) return i;
    return -1;
}

// Four components in the script's reading (x, y, z, w).
class QuatObject : public maxscript::HostObject {
public:
    explicit QuatObject(const Quat& script) : q_(script) {}

    std::wstring ClassName() const override { return L"Quat"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override {
        return L"(quat " + Number(q_.x) + L" " + Number(q_.y) + L" " + Number(q_.z) + L" " +
               Number(q_.w) + L")";
    }
    Value GetProperty(const std::wstring& name) override {
        if (int i = Index(name); i >= 0) return Value::Float(q_[i]);
        if (SameName(name, L"angle")) return Value::Float(AngAxis(q_).angle * kDegrees);
        if (SameName(name, L"axis")) {
            Point3 a = AngAxis(q_).axis;
            return Value::Point3(a.x, a.y, a.z);
        }
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        const int i = Index(name);
        if (i < 0) return HostObject::SetProperty(name, value);
        q_[i] = value.ToFloat();
    }
    bool SameObject(const maxscript::HostObject& other) const override {
        auto* o = dynamic_cast<const QuatObject*>(&other);
        return o && o->q_ == q_;
    }
    std::optional<Value> ConvertTo(const std::wstring& className) override {
        if (SameName(className, L"quat")) return MakeQuatValue(Host());
        if (SameName(className, L"eulerAngles")) return EulerOf(Host());
        return std::nullopt;
    }
    Quat Host() const { return q_.Conjugate(); }

    static Value EulerOf(const Quat& host) {
        float a[3];
        QuatToEuler(host, a, EULERTYPE_XYZ);
        return MakeEulerValue(Point3(a[0] * kDegrees, a[1] * kDegrees, a[2] * kDegrees));
    }

private:
    static int Index(const std::wstring& name) {
        static const wchar_t* const names[] = {L"x", L"y", L"z", L"w"};
        return Component(name, names, 4);
    }
    Quat q_;
};

class EulerObject : public maxscript::HostObject {
public:
    explicit EulerObject(const Point3& degrees) : d_(degrees) {}

    std::wstring ClassName() const override { return L"EulerAngles"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override {
        return L"(eulerAngles " + Number(d_.x) + L" " + Number(d_.y) + L" " + Number(d_.z) + L")";
    }
    Value GetProperty(const std::wstring& name) override {
        if (int i = Index(name); i >= 0) return Value::Float(d_[i]);
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        const int i = Index(name);
        if (i < 0) return HostObject::SetProperty(name, value);
        d_[i] = value.ToFloat();
    }
    bool SameObject(const maxscript::HostObject& other) const override {
        auto* o = dynamic_cast<const EulerObject*>(&other);
        return o && o->d_ == d_;
    }
    std::optional<Value> ConvertTo(const std::wstring& className) override {
        if (SameName(className, L"quat")) return MakeQuatValue(Host());
        if (SameName(className, L"eulerAngles")) return MakeEulerValue(d_);
        return std::nullopt;
    }
    Quat Host() const {
        const float a[3] = {d_.x / kDegrees, d_.y / kDegrees, d_.z / kDegrees};
        Quat q;
        EulerToQuat(a, q, EULERTYPE_XYZ);
        return q;
    }

private:
    static int Index(const std::wstring& name) {
        static const wchar_t* const names[] = {L"x", L"y", L"z"};
        return Component(name, names, 3);
    }
    Point3 d_;
};

float Finite(const Value& v, const wchar_t* type) {
    const float f = v.ToFloat();
    if (!std::isfinite(f)) maxscript::ThrowConversionError(v, type);
    return f;
}

} // namespace

Value MakeQuatValue(const Quat& hostRotation) {
    return Value::Object(std::make_shared<QuatObject>(hostRotation.Conjugate()));
}

Value MakeEulerValue(const Point3& degrees) {
    return Value::Object(std::make_shared<EulerObject>(degrees));
}

Quat ToRotation(const Value& v) {
    if (v.IsObject()) {
        if (auto* q = dynamic_cast<QuatObject*>(v.AsObject().get())) return q->Host();
        if (auto* e = dynamic_cast<EulerObject*>(v.AsObject().get())) return e->Host();
    }
    maxscript::ThrowConversionError(v, L"Quat");
}

void InstallGeometryValues() {
    maxscript::RegisterGlobalValue(
        L"quat", maxscript::MakeConstructorClass(L"Quat", [](const maxscript::Args& args) {
            args.ExpectCount(2, 4);
            if (args.Count() == 2) {
                // quat <degrees> <axis>: the script's (axis * sin, cos) components.
                const float angle = Finite(args[0], L"Quat") / kDegrees;
                auto axis = args[1].ToPoint3();
                Quat script(AngAxis(Point3(axis.x, axis.y, axis.z), angle));
                return MakeQuatValue(script.Conjugate());
            }
            if (args.Count() != 4) maxscript::ThrowArgCountError(L"quat", 4, int(args.Count()));
            Quat script(Finite(args[0], L"Quat"), Finite(args[1], L"Quat"),
                        Finite(args[2], L"Quat"), Finite(args[3], L"Quat"));
            return MakeQuatValue(script.Conjugate());
        }));
    maxscript::RegisterGlobalValue(
        L"eulerAngles",
        maxscript::MakeConstructorClass(L"EulerAngles", [](const maxscript::Args& args) {
            args.ExpectCount(3);
            return MakeEulerValue(Point3(Finite(args[0], L"EulerAngles"),
                                         Finite(args[1], L"EulerAngles"),
                                         Finite(args[2], L"EulerAngles")));
        }));
}

} // namespace host::script
