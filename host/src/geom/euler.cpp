#include "sdk/euler.h"

#include "src/geom/rotation3.h"

#include <array>
#include <cmath>

using host::geom::Quatd;
using host::geom::Rot3;

namespace {

struct AxisOrder {
    std::array<int, 3> axes; // in the order the rotations apply
    bool odd;                // an odd permutation of X, Y, Z mirrors the relabelled frame
};

AxisOrder OrderOf(int type) {
    switch (type) {
    case EULERTYPE_XZY:
        return {{0, 2, 1}, true};
    case EULERTYPE_YZX:
        return {{1, 2, 0}, false};
    case EULERTYPE_YXZ:
        return {{1, 0, 2}, true};
    case EULERTYPE_ZXY:
        return {{2, 0, 1}, false};
    case EULERTYPE_ZYX:
        return {{2, 1, 0}, true};
    default:
        return {{0, 1, 2}, false};
    }
}

// Angles of m = Rx(a) * Ry(b) * Rz(c) (row vectors).
std::array<double, 3> XyzAngles(const Rot3& m) {
    const double cb = std::hypot(m[0][0], m[0][1]);
    const double b = std::atan2(-m[0][2], cb);
    if (cb > 1e-9) return {std::atan2(m[1][2], m[2][2]), b, std::atan2(m[0][1], m[0][0])};
    // Gimbal lock: only a + c (or a - c) is known; put it all in a.
    return {std::atan2(-m[2][1], m[1][1]), b, 0.0};
}

// Relabelling the axes as the order's (first axis becomes X, ...) turns any order into XYZ;
// an odd relabelling mirrors the frame, which negates every angle.
std::array<double, 3> AnglesOf(const Rot3& m, int type) {
    const AxisOrder order = OrderOf(type);
    Rot3 relabelled{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            relabelled[r][c] = m[order.axes[r]][order.axes[c]];
    std::array<double, 3> a = XyzAngles(relabelled);
    if (order.odd)
        for (double& v : a)
            v = -v;
    return a;
}

void Store(const std::array<double, 3>& a, float* angles) {
    for (int i = 0; i < 3; ++i)
        angles[i] = static_cast<float>(a[i]);
}

} // namespace

bool IsValidEulerType(int type) {
    return type >= EULERTYPE_XYZ && type <= EULERTYPE_ZYX;
}

void MatrixToEuler(const Matrix3& m, float* angles, int type) {
    Store(AnglesOf(host::geom::RotationPart(m), type), angles);
}

void QuatToEuler(const Quat& q, float* angles, int type) {
    Store(AnglesOf(host::geom::RotationOfQuat({q.x, q.y, q.z, q.w}), type), angles);
}

void EulerToMatrix(const float* angles, Matrix3& m, int type) {
    const AxisOrder order = OrderOf(type);
    Rot3 r = host::geom::AxisRotation(order.axes[0], angles[0]);
    r = host::geom::Multiply(r, host::geom::AxisRotation(order.axes[1], angles[1]));
    r = host::geom::Multiply(r, host::geom::AxisRotation(order.axes[2], angles[2]));
    host::geom::SetRotationRows(m, r);
}

void EulerToQuat(const float* angles, Quat& q, int type) {
    const AxisOrder order = OrderOf(type);
    Quatd result{0.0, 0.0, 0.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        Quatd step{0.0, 0.0, 0.0, std::cos(0.5 * angles[i])};
        step[order.axes[i]] = std::sin(0.5 * angles[i]);
        result = host::geom::Compose(result, step);
    }
    q = {static_cast<float>(result[0]), static_cast<float>(result[1]),
         static_cast<float>(result[2]), static_cast<float>(result[3])};
}
