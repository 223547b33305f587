#pragma once
// Double-precision rotation helpers shared by the quaternion and Euler conversions, so that a
// conversion rounds to float only once, at the end.

#include "sdk/matrix3.h"

#include <array>

namespace host::geom {

// A 3x3 rotation in the row-vector convention of Matrix3: v' = v * m, a * b applies a first.
using Rot3 = std::array<std::array<double, 3>, 3>;
// x, y, z, w.
using Quatd = std::array<double, 4>;

// Rows 0-2 of m scaled to unit length (a zero row reads as the identity's).
Rot3 RotationPart(const Matrix3& m);
// Writes r into rows 0-2 of m, rounded to float; row 3 is kept.
void SetRotationRows(Matrix3& m, const Rot3& r);

Rot3 Multiply(const Rot3& a, const Rot3& b);
// Right-handed rotation about axis 0 (X), 1 (Y) or 2 (Z).
Rot3 AxisRotation(int axis, double angle);
// q need not be normalised.
Rot3 RotationOfQuat(const Quatd& q);
// The unit quaternion of a rotation, with w >= 0.
Quatd QuatOfRotation(const Rot3& m);
// Product with the convention of Quat: a first, then b.
Quatd Compose(const Quatd& a, const Quatd& b);

} // namespace host::geom
