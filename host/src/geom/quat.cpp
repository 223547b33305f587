#include "sdk/quat.h"

#include "src/geom/rotation3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using host::geom::Quatd;

namespace {

Quatd ToDouble(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

Quat ToFloat(const Quatd& q) {
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
            static_cast<float>(q[3])};
}

} // namespace

AngAxis::AngAxis(const Quat& q) {
    const Quat n = q.Normalize();
    const double w = std::clamp(static_cast<double>(n.w), -1.0, 1.0);
    const double s = std::sqrt(std::max(0.0, 1.0 - w * w));
    if (s < 1e-12) return; // no rotation: keep the default X axis and angle 0
    double t = 2.0 * std::acos(w);
    Point3 a(static_cast<float>(n.x / s), static_cast<float>(n.y / s), static_cast<float>(n.z / s));
    if (t > std::numbers::pi) { // the same rotation, the short way round
        t = 2.0 * std::numbers::pi - t;
        a = -a;
    }
    axis = a;
    angle = static_cast<float>(t);
}

Quat::Quat(const AngAxis& aa) {
    const double len = std::sqrt(static_cast<double>(aa.axis.LengthSquared()));
    if (len == 0.0) return;
    const double half = 0.5 * aa.angle, s = std::sin(half) / len;
    *this = ToFloat({aa.axis.x * s, aa.axis.y * s, aa.axis.z * s, std::cos(half)});
}

Quat::Quat(const Matrix3& m) {
    *this = ToFloat(host::geom::QuatOfRotation(host::geom::RotationPart(m)));
}

Quat Quat::operator*(const Quat& q) const {
    return ToFloat(host::geom::Compose(ToDouble(*this), ToDouble(q)));
}

Quat Quat::Inverse() const {
    const float len2 = DotProd(*this, *this);
    if (len2 == 0.0f) return Quat();
    const Quat c = Conjugate();
    return {c.x / len2, c.y / len2, c.z / len2, c.w / len2};
}

float Quat::Length() const {
    return std::sqrt(DotProd(*this, *this));
}

Quat Quat::Normalize() const {
    const float len = Length();
    if (len == 0.0f) return Quat();
    return {x / len, y / len, z / len, w / len};
}

Quat& Quat::MakeClosest(const Quat& q) {
    if (DotProd(*this, q) < 0.0f) *this = -*this;
    return *this;
}

bool Quat::Equals(const Quat& q, float epsilon) const {
    // Written as "<=" so that a NaN difference fails the test.
    return std::fabs(x - q.x) <= epsilon && std::fabs(y - q.y) <= epsilon &&
           std::fabs(z - q.z) <= epsilon && std::fabs(w - q.w) <= epsilon;
}

void Quat::MakeMatrix(Matrix3& m) const {
    host::geom::SetRotationRows(m, host::geom::RotationOfQuat(ToDouble(*this)));
}

Matrix3 QuatToMatrix(const Quat& q) {
    Matrix3 m;
    q.MakeMatrix(m);
    return m;
}
