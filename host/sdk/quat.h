#pragma once
// Unit quaternions for rotations (x, y, z, w; identity (0, 0, 0, 1)) and angle-axis rotations.
//
// Product convention: a * b rotates by a first, then by b, so that
// MakeMatrix(a * b) == MakeMatrix(a) * MakeMatrix(b) with the row-vector Matrix3.
// A quaternion for a right-handed rotation by angle t about the unit axis n is
// (n * sin(t / 2), cos(t / 2)).

#include "sdk/matrix3.h"
#include "sdk/point.h"

#include <type_traits>

class Quat;

class AngAxis {
public:
    Point3 axis{1.0f, 0.0f, 0.0f};
    float angle = 0.0f; // radians, right-handed about axis

    constexpr AngAxis() = default;
    constexpr AngAxis(const Point3& a, float t) : axis(a), angle(t) {}
    // The angle lies in 0..pi; the identity answers the X axis and angle 0.
    explicit AngAxis(const Quat& q);
};

class Quat {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
    // The axis need not be of unit length; a zero axis gives the identity.
    explicit Quat(const AngAxis& aa);
    // The rotation of rows 0-2 (scale is removed first; translation is ignored).
    explicit Quat(const Matrix3& m);

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    void Identity() { *this = Quat(); }
    constexpr bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

    // Rotation by *this, then by q.
    Quat operator*(const Quat& q) const;
    Quat& operator*=(const Quat& q) { return *this = *this * q; }

    constexpr Quat operator-() const { return {-x, -y, -z, -w}; }
    constexpr Quat operator+(const Quat& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    constexpr Quat operator-(const Quat& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    constexpr Quat operator*(float f) const { return {x * f, y * f, z * f, w * f}; }

    constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
    // The multiplicative inverse (conjugate over the squared length); the zero quaternion
    // answers the identity.
    Quat Inverse() const;
    void Invert() { *this = Inverse(); }
    float Length() const;
    // A copy of unit length; the zero quaternion answers the identity.
    Quat Normalize() const;

    // Negates *this when that brings it nearer to q (4-component dot below zero): the same
    // rotation, in the form closest to q.
    Quat& MakeClosest(const Quat& q);

    // Component-wise tolerance test: every |component difference| <= epsilon. q and -q (the
    // same rotation) differ; a NaN always differs.
    bool Equals(const Quat& q, float epsilon = 1e-6f) const;
    // Exact float comparison: a NaN always differs.
    constexpr bool operator==(const Quat& q) const {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }

    // Writes the rotation into rows 0-2 of m; row 3 is kept.
    void MakeMatrix(Matrix3& m) const;
};

static_assert(sizeof(Quat) == 16 && std::is_standard_layout_v<Quat> &&
              std::is_trivially_copyable_v<Quat>);

constexpr float DotProd(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quat Inverse(const Quat& q) {
    return q.Inverse();
}
inline Quat Conjugate(const Quat& q) {
    return q.Conjugate();
}
inline Quat Normalize(const Quat& q) {
    return q.Normalize();
}
// The rotation matrix of q with a zero translation.
Matrix3 QuatToMatrix(const Quat& q);
