#pragma once
// Value traits of the keyed controllers: the default value, interpolation between two keys, how
// a relative SetValue combines with the current value, and how a change from one value to
// another made without animate mode moves a key (Offset: the key moves as `from` moved to `to`).

#include "sdk/geom.h"

namespace host {

template <class T> struct KeyTraits;

template <> struct KeyTraits<float> {
    static float Default() { return 0.0f; }
    static float Interpolate(float a, float b, float u) { return a + (b - a) * u; }
    static float Combine(float current, float delta) { return current + delta; }
    static float Offset(float key, float from, float to) { return key + (to - from); }
};

template <> struct KeyTraits<Point3> {
    static Point3 Default() { return Point3(); }
    static Point3 Interpolate(const Point3& a, const Point3& b, float u) { return a + (b - a) * u; }
    static Point3 Combine(const Point3& current, const Point3& delta) { return current + delta; }
    static Point3 Offset(const Point3& key, const Point3& from, const Point3& to) {
        return key + (to - from);
    }
};

template <> struct KeyTraits<Point4> {
    static Point4 Default() { return Point4(); }
    static Point4 Interpolate(const Point4& a, const Point4& b, float u) { return a + (b - a) * u; }
    static Point4 Combine(const Point4& current, const Point4& delta) { return current + delta; }
    static Point4 Offset(const Point4& key, const Point4& from, const Point4& to) {
        return key + (to - from);
    }
};

// Normalised linear blend along the shorter arc (exact at both keys).
Quat BlendQuat(const Quat& a, const Quat& b, float u);

template <> struct KeyTraits<Quat> {
    static Quat Default() { return Quat(); }
    static Quat Interpolate(const Quat& a, const Quat& b, float u) { return BlendQuat(a, b, u); }
    // The current rotation, then the delta.
    static Quat Combine(const Quat& current, const Quat& delta) { return current * delta; }
    // The turn that takes from to to, after the key's own rotation.
    static Quat Offset(const Quat& key, const Quat& from, const Quat& to) {
        return Combine(key, Inverse(from) * to);
    }
};

template <> struct KeyTraits<ScaleValue> {
    static ScaleValue Default() { return ScaleValue(); }
    static ScaleValue Interpolate(const ScaleValue& a, const ScaleValue& b, float u) {
        return ScaleValue(a.s + (b.s - a.s) * u, BlendQuat(a.q, b.q, u));
    }
    static ScaleValue Combine(const ScaleValue& current, const ScaleValue& delta) {
        return ScaleValue(
            Point3(current.s.x * delta.s.x, current.s.y * delta.s.y, current.s.z * delta.s.z),
            current.q);
    }
    // Each factor scaled as from's became to's (a zero factor of from takes to's).
    static ScaleValue Offset(const ScaleValue& key, const ScaleValue& from, const ScaleValue& to) {
        const auto scaled = [](float k, float f, float t) { return f != 0.0f ? k * t / f : t; };
        return ScaleValue(Point3(scaled(key.s.x, from.s.x, to.s.x),
                                 scaled(key.s.y, from.s.y, to.s.y),
                                 scaled(key.s.z, from.s.z, to.s.z)),
                          key.q);
    }
};

// The local transforms that position, rotation and scale values stand for.
Matrix3 PositionMatrix(const Point3& p);
Matrix3 RotationMatrix(const Quat& q);
// Scale along the axes of sv.q.
Matrix3 ScaleValueMatrix(const ScaleValue& sv);
// The rotation part of a transform: its axes made unit length, no translation.
Matrix3 TurnOf(const Matrix3& m);

} // namespace host
