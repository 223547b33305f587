// Rotation angles and transform tracks in scripts.
//
//   ctrl.x_rotation                 an Euler XYZ controller's angle in degrees (y_, z_ alike);
//   ctrl.x_rotation.controller      the float track behind it (also .keys, .isAnimated)
//   $n.rotation.x_rotation          the angle of the node's rotation track: the Euler
//                                   controller's own, or for a rotation controller of another
//                                   kind (a TCB one from an older file) the angle of its
//                                   rotation's XYZ decomposition, written back as a whole
//   $n.rotation.controller = c      a new track for rotation (pos, position, scale alike)

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "sdk/control.h"
#include "sdk/euler.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/listcontrol.h"
#include "src/script/registry.h"
#include "src/script/userscriptglobals.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);

TimeValue CurrentTime() {
    return GetCOREInterface()->GetTime();
}

// 0, 1, 2 for x_rotation, y_rotation, z_rotation; -1 otherwise.
int AxisOf(const std::wstring& name) {
    static const wchar_t* const kNames[] = {L"x_rotation", L"y_rotation", L"z_rotation"};
    for (int i = 0; i < 3; ++i)
        if (SameName(name, kNames[i])) return i;
    return -1;
}

// "<first>.<rest>" split at the first dot; rest is empty without one.
std::pair<std::wstring, std::wstring> Split(const std::wstring& name) {
    const std::size_t dot = name.find(L'.');
    if (dot == std::wstring::npos) return {name, L""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

Control* ControlOf(ReferenceTarget* t) {
    return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr;
}

bool IsEuler(Control* c) {
    return c && c->SuperClassID() == SCLASS_CTRL_ROTATION && c->ClassID() == EULER_CONTROL_CLASS_ID;
}

float Radians(const Value& v) {
    const float degrees = v.ToFloat();
    if (!std::isfinite(degrees)) maxscript::ThrowConversionError(v, L"Float");
    return degrees / kDegreesPerRadian;
}

Provider EulerProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto [first, rest] = Split(name);
        const int axis = AxisOf(first);
        Control* track = axis < 0 ? nullptr : ControlOf(t->GetReference(axis));
        if (!track) return std::nullopt;
        if (rest.empty()) {
            float angle = 0;
            Interval valid = FOREVER;
            track->GetValue(CurrentTime(), &angle, valid, CTRL_ABSOLUTE);
            return Value::Float(angle * kDegreesPerRadian);
        }
        if (SameName(rest, L"controller") || SameName(rest, L"track")) return Wrap(track);
        return ProvidedGet(track, rest);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto [first, rest] = Split(name);
        const int axis = AxisOf(first);
        if (axis < 0) return false;
        if (rest.empty()) {
            Control* track = ControlOf(t->GetReference(axis));
            if (!track) return false;
            float angle = Radians(v);
            track->SetValue(CurrentTime(), &angle, 1, CTRL_ABSOLUTE);
            return true;
        }
        if (!SameName(rest, L"controller")) return false;
        Control* given = ControlOf(Unwrap(v, L"FloatController"));
        if (!given || !t->AssignController(given, axis))
            maxscript::ThrowConversionError(v, L"FloatController");
        return true;
    };
    return p;
}

Control* RotationTrack(INode* node) {
    Control* tm = node->GetTMController();
    return tm ? tm->GetRotationController() : nullptr;
}

Provider NodeRotationProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto [first, rest] = Split(name);
        const int axis = AxisOf(rest);
        if (!SameName(first, L"rotation") || axis < 0) return std::nullopt;
        Control* track = RotationTrack(static_cast<INode*>(t));
        if (!track) return std::nullopt;
        if (IsEuler(track)) return ProvidedGet(track, rest);
        Quat q;
        Interval valid = FOREVER;
        track->GetValue(CurrentTime(), &q, valid, CTRL_ABSOLUTE);
        float angles[3];
        QuatToEuler(q, angles, EULERTYPE_XYZ);
        return Value::Float(angles[axis] * kDegreesPerRadian);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto [first, rest] = Split(name);
        auto* node = static_cast<INode*>(t);
        Control* tm = node->GetTMController();
        if (tm && SameName(rest, L"controller")) {
            Control* given = ControlOf(Unwrap(v, L"controller"));
            // A list controller takes the track's controller as its first entry.
            if (given && given->GetInterface(LIST_CONTROL_INTERFACE))
                given->Copy(SameName(first, L"rotation") ? tm->GetRotationController()
                            : SameName(first, L"scale")  ? tm->GetScaleController()
                                                         : tm->GetPositionController());
            BOOL done = FALSE;
            if (SameName(first, L"rotation"))
                done = given && tm->SetRotationController(given);
            else if (SameName(first, L"pos") || SameName(first, L"position"))
                done = given && tm->SetPositionController(given);
            else if (SameName(first, L"scale"))
                done = given && tm->SetScaleController(given);
            else
                return false;
            if (!done) maxscript::ThrowConversionError(v, first + L" controller");
            return true;
        }
        const int axis = AxisOf(rest);
        if (!SameName(first, L"rotation") || axis < 0) return false;
        Control* track = RotationTrack(node);
        if (!track) return false;
        if (IsEuler(track)) return ProvidedSet(track, rest, v);
        Quat q;
        Interval valid = FOREVER;
        track->GetValue(CurrentTime(), &q, valid, CTRL_ABSOLUTE);
        float angles[3];
        QuatToEuler(q, angles, EULERTYPE_XYZ);
        angles[axis] = Radians(v);
        EulerToQuat(angles, q, EULERTYPE_XYZ);
        track->SetValue(CurrentTime(), &q, 1, CTRL_ABSOLUTE);
        return true;
    };
    return p;
}

} // namespace

void InstallRotationTracks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    RegisterProvider(SCLASS_CTRL_ROTATION, EULER_CONTROL_CLASS_ID, EulerProvider());
    RegisterProvider(SCLASS_NODE, NodeRotationProvider());
}

} // namespace host::script
