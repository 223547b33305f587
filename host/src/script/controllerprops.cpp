// Controllers from scripts: the value at the current time, the sub-controllers of a transform
// controller, keys (`keys.count`, `keys[i].time`), numKeys, getKeyTime, deleteKeys and
// deleteKey; and a node's tracks behind its transform properties (`$b.pos.controller`,
// `$b.rotation.keys`, `$b.pos.isAnimated`).

#include "src/script/controllerprops.h"
#include "maxscript/scriptindex.h"
#include "sdk/control.h"
#include "sdk/eulerorder.h"
#include "sdk/interface.h"
#include "sdk/quat.h"
#include "src/script/geomvalues.h"
#include "src/script/matrixvalue.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

#include "maxscript/timevalue.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

constexpr SClass_ID kControllerSuperclasses[] = {
    SCLASS_CTRL_FLOAT,    SCLASS_CTRL_POINT3, SCLASS_CTRL_MATRIX3, SCLASS_CTRL_POSITION,
    SCLASS_CTRL_ROTATION, SCLASS_CTRL_SCALE,  SCLASS_CTRL_POINT4};

Control* AsControl(ReferenceTarget* t) {
    return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr;
}

Control* ControlArgument(const Args& args, std::size_t i) {
    Control* c = AsControl(Unwrap(args[i], L"controller"));
    if (!c) maxscript::ThrowConversionError(args[i], L"MAXController");
    return c;
}

Value ValueAt(Control* c, TimeValue t) {
    Interval valid = FOREVER;
    switch (c->SuperClassID()) {
    case SCLASS_CTRL_FLOAT: {
        float f = 0;
        c->GetValue(t, &f, valid);
        return Value::Float(f);
    }
    case SCLASS_CTRL_POINT3:
    case SCLASS_CTRL_POSITION: {
        Point3 p(0, 0, 0);
        c->GetValue(t, &p, valid);
        return Value::Point3(p.x, p.y, p.z);
    }
    case SCLASS_CTRL_ROTATION: {
        Quat q;
        c->GetValue(t, &q, valid);
        return MakeQuatValue(q);
    }
    case SCLASS_CTRL_SCALE: {
        ScaleValue s;
        c->GetValue(t, &s, valid);
        return Value::Point3(s.s.x, s.s.y, s.s.z);
    }
    case SCLASS_CTRL_MATRIX3: {
        Matrix3 m;
        c->GetValue(t, &m, valid);
        return MakeMatrixValue(m);
    }
    default:
        return Value();
    }
}

// Writes v at time t as the controller's own kind of value (absolute).
void SetValueAt(Control* c, TimeValue t, const Value& v) {
    switch (c->SuperClassID()) {
    case SCLASS_CTRL_FLOAT: {
        float f = v.ToFloat();
        c->SetValue(t, &f, 1, CTRL_ABSOLUTE);
        return;
    }
    case SCLASS_CTRL_POINT3:
    case SCLASS_CTRL_POSITION: {
        Point3 p = ToPoint3(v);
        c->SetValue(t, &p, 1, CTRL_ABSOLUTE);
        return;
    }
    case SCLASS_CTRL_ROTATION: {
        Quat q = ToRotation(v);
        c->SetValue(t, &q, 1, CTRL_ABSOLUTE);
        return;
    }
    case SCLASS_CTRL_SCALE: {
        ScaleValue sv(ToPoint3(v));
        c->SetValue(t, &sv, 1, CTRL_ABSOLUTE);
        return;
    }
    default:
        maxscript::ThrowRuntimeError(L"Cannot set a key value of this controller");
    }
}

// Sets a key at t holding v, whatever the animate mode. The first key of a controller is its
// only one (animating one without keys keeps its constant as a key at 0 too).
void SetKey(Control* c, TimeValue t, const Value& v) {
    const bool first = c->NumKeys() == 0;
    const bool animating = IsAnimating();
    SetAnimating(true);
    try {
        SetValueAt(c, t, v);
    } catch (...) {
        SetAnimating(animating);
        throw;
    }
    SetAnimating(animating);
    if (first && t != 0 && c->IsKeyAtTime(0)) c->DeleteKeyAtTime(0);
}

// One key: its time and the controller's value there. Setting `value` rewrites the key,
// setting `time` moves it (its value goes with it).
class KeyObject : public maxscript::HostObject {
public:
    KeyObject(Value controller, TimeValue time) : controller_(std::move(controller)), time_(time) {}
    std::wstring ClassName() const override { return L"MAXKey"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override {
        return L"#" + ControllerName() + L" key(@ " + maxscript::MakeTime(time_).Print() + L")";
    }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"time")) return maxscript::MakeTime(time_);
        if (SameName(name, L"value"))
            return ValueAt(AsControl(Unwrap(controller_, L"controller")), time_);
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        Control* c = AsControl(Unwrap(controller_, L"controller"));
        if (!c->IsKeyAtTime(time_)) maxscript::ThrowRuntimeError(L"The key has been deleted");
        if (SameName(name, L"value")) {
            SetKey(c, time_, value);
        } else if (SameName(name, L"time")) {
            const TimeValue to = maxscript::TicksOf(value);
            if (to == time_) return;
            const Value held = ValueAt(c, time_);
            c->DeleteKeyAtTime(time_);
            SetKey(c, to, held);
            time_ = to;
        } else {
            HostObject::SetProperty(name, value);
        }
    }

private:
    std::wstring ControllerName() const {
        WStr name;
        Unwrap(controller_, L"controller")->GetClassName(name, false);
        return name.data();
    }
    Value controller_;
    TimeValue time_;
};

// A controller's keys as the host's key array: count and 1-based items.
class KeyArray : public maxscript::HostObject {
public:
    explicit KeyArray(Value controller) : controller_(std::move(controller)) {}
    std::wstring ClassName() const override { return L"MAXKeyArray"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return Value::Array(Keys()).Print(); }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(Control()->NumKeys());
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        const int i = index.ToInteger();
        if (i < 1 || i > Control()->NumKeys()) return Value();
        return Value::Object(
            std::make_shared<KeyObject>(controller_, Control()->GetKeyTime(i - 1)));
    }
    std::optional<std::vector<Value>> Items() override { return Keys(); }

private:
    std::vector<Value> Keys() const {
        std::vector<Value> keys;
        for (int i = 0; i < Control()->NumKeys(); ++i)
            keys.push_back(
                Value::Object(std::make_shared<KeyObject>(controller_, Control()->GetKeyTime(i))));
        return keys;
    }
    ::Control* Control() const { return AsControl(Unwrap(controller_, L"controller")); }
    Value controller_;
};

Provider ControllerProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        Control* c = AsControl(t);
        if (!c) return std::nullopt;
        if (SameName(name, L"value")) return ValueAt(c, GetCOREInterface()->GetTime());
        if (SameName(name, L"keys")) return Value::Object(std::make_shared<KeyArray>(Wrap(t)));
        if (SameName(name, L"isAnimated")) return Value::Bool(c->NumKeys() > 0);
        if (SameName(name, L"position") || SameName(name, L"pos"))
            if (Control* sub = c->GetPositionController()) return Wrap(sub);
        if (SameName(name, L"rotation"))
            if (Control* sub = c->GetRotationController()) return Wrap(sub);
        if (SameName(name, L"scale"))
            if (Control* sub = c->GetScaleController()) return Wrap(sub);
        return std::nullopt;
    };
    return p;
}

// The Euler controller's axis order, 1 (XYZ) to 6 (ZYX) as the host numbers them.
Provider EulerOrderProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* euler = static_cast<IEulerControl*>(t->GetInterface(I_EULERCTRL));
        if (!euler || !SameName(name, L"axisOrder")) return std::nullopt;
        return Value::Integer(euler->GetOrder() + 1);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* euler = static_cast<IEulerControl*>(t->GetInterface(I_EULERCTRL));
        if (!euler || !SameName(name, L"axisOrder")) return false;
        if (!euler->SetOrder(maxscript::ToIndex(v)))
            maxscript::ThrowRuntimeError(L"axisOrder must be 1 to 6: " + v.Print());
        return true;
    };
    return p;
}

// The node's controller behind "pos", "position", "rotation" or "scale".
Control* TrackOf(INode* node, const std::wstring& property) {
    Control* tm = node->GetTMController();
    if (!tm) return nullptr;
    if (SameName(property, L"pos") || SameName(property, L"position"))
        return tm->GetPositionController();
    if (SameName(property, L"rotation")) return tm->GetRotationController();
    if (SameName(property, L"scale")) return tm->GetScaleController();
    return nullptr;
}

Provider NodeTrackProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        const std::size_t dot = name.find(L'.');
        if (dot == std::wstring::npos) return std::nullopt;
        Control* track = TrackOf(static_cast<INode*>(t), name.substr(0, dot));
        if (!track) return std::nullopt;
        const std::wstring part = name.substr(dot + 1);
        if (SameName(part, L"controller") || SameName(part, L"track")) return Wrap(track);
        return ProvidedGet(track, part);
    };
    return p;
}

} // namespace

void InstallControllerProperties() {
    for (SClass_ID sclass : kControllerSuperclasses)
        RegisterProvider(sclass, ControllerProvider());
    RegisterProvider(SCLASS_NODE, NodeTrackProvider());
    RegisterProvider(SCLASS_CTRL_ROTATION, EULER_CONTROL_CLASS_ID, EulerOrderProvider());
    SetSceneFunction(L"numKeys", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Integer(ControlArgument(args, 0)->NumKeys());
    });
    SetSceneFunction(L"getKeyTime", [](const Args& args) {
        args.ExpectCount(2);
        Control* c = ControlArgument(args, 0);
        const int i = args[1].ToInteger();
        if (i < 1 || i > c->NumKeys())
            maxscript::ThrowRuntimeError(L"Key index out of range: " + args[1].Print());
        return maxscript::MakeTime(c->GetKeyTime(i - 1));
    });
    // addNewKey <controller> <time> [#select] [#interpolate]: a key holding the value the
    // controller has there (an existing key at that time is answered as it is).
    SetSceneFunction(L"addNewKey", [](const Args& args) {
        args.ExpectCount(2, 4);
        Control* c = ControlArgument(args, 0);
        const TimeValue t = maxscript::TicksOf(args[1]);
        if (!c->IsKeyAtTime(t)) SetKey(c, t, ValueAt(c, t));
        return Value::Object(std::make_shared<KeyObject>(args[0], t));
    });
    SetSceneFunction(L"deleteKeys", [](const Args& args) {
        args.ExpectCount(1, 2);
        ControlArgument(args, 0)->DeleteKeys();
        return Value::Ok();
    });
    SetSceneFunction(L"deleteKey", [](const Args& args) {
        args.ExpectCount(2);
        Control* c = ControlArgument(args, 0);
        const int i = args[1].ToInteger();
        if (i < 1 || i > c->NumKeys())
            maxscript::ThrowRuntimeError(L"Key index out of range: " + args[1].Print());
        c->DeleteKeyAtTime(c->GetKeyTime(i - 1));
        return Value::Ok();
    });
}

} // namespace host::script
