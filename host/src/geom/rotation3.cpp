#include "src/geom/rotation3.h"

#include <cmath>

namespace host::geom {

Rot3 RotationPart(const Matrix3& m) {
    Rot3 r{};
    for (int i = 0; i < 3; ++i) {
        const Point3 row = m.GetRow(i);
        const double len = std::sqrt(static_cast<double>(row.LengthSquared()));
        for (int c = 0; c < 3; ++c)
            r[i][c] = len > 0.0 ? row[c] / len : (i == c ? 1.0 : 0.0);
    }
    return r;
}

void SetRotationRows(Matrix3& m, const Rot3& r) {
    for (int i = 0; i < 3; ++i)
        m.SetRow(i, {static_cast<float>(r[i][0]), static_cast<float>(r[i][1]),
                     static_cast<float>(r[i][2])});
}

Rot3 Multiply(const Rot3& a, const Rot3& b) {
    Rot3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return out;
}

Rot3 AxisRotation(int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    Rot3 m{};
    m[axis][axis] = 1.0;
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
    return m;
}

Rot3 RotationOfQuat(const Quatd& q) {
    const double len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const double s = len2 > 0.0 ? 2.0 / len2 : 0.0;
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    return Rot3{{{1.0 - s * (y * y + z * z), s * (x * y + z * w), s * (x * z - y * w)},
                 {s * (x * y - z * w), 1.0 - s * (x * x + z * z), s * (y * z + x * w)},
                 {s * (x * z + y * w), s * (y * z - x * w), 1.0 - s * (x * x + y * y)}}};
}

Quatd QuatOfRotation(const Rot3& m) {
    // The usual branch on the largest diagonal term, written for the column-vector matrix
    // r(i, j) = m[j][i].
    auto r = [&m](int i, int j) { return m[j][i]; };
    const double trace = r(0, 0) + r(1, 1) + r(2, 2);
    Quatd q{};
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, s / 4.0};
    } else if (r(0, 0) >= r(1, 1) && r(0, 0) >= r(2, 2)) {
        const double s = std::sqrt(1.0 + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0;
        q = {s / 4.0, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
    } else if (r(1, 1) >= r(2, 2)) {
        const double s = std::sqrt(1.0 + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0;
        q = {(r(0, 1) + r(1, 0)) / s, s / 4.0, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
    } else {
        const double s = std::sqrt(1.0 + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0;
        q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, s / 4.0, (r(1, 0) - r(0, 1)) / s};
    }
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const double sign = q[3] < 0.0 ? -1.0 : 1.0;
    for (double& v : q)
        v = len > 0.0 ? sign * v / len : 0.0;
    if (len == 0.0) q[3] = 1.0;
    return q;
}

Quatd Compose(const Quatd& a, const Quatd& b) {
    // Applying a then b is the Hamilton product b a.
    const double px = b[0], py = b[1], pz = b[2], pw = b[3];
    const double qx = a[0], qy = a[1], qz = a[2], qw = a[3];
    return {pw * qx + qw * px + (py * qz - pz * qy), pw * qy + qw * py + (pz * qx - px * qz),
            pw * qz + qw * pz + (px * qy - py * qx), pw * qw - (px * qx + py * qy + pz * qz)};
}

} // namespace host::geom
