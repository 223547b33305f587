/*
 * Quaternion blending for the rotation and scale-axis key traits, plus the matrices that position,
 * rotation and scale values stand for, and the rotation part of a transform that reparenting
 * applies.
 */
#include "src/controllers/keyvalue.h"

namespace host {

Quat BlendQuat(const Quat& a, const Quat& b, float u) {
    if (u <= 0.0f) return a;
    if (u >= 1.0f) return b;
    Quat nb = b;
    // MakeClosest puts b on a's side so the blend takes the shorter arc, and the final Normalize
    // restores the unit length that a linear blend loses.
    nb.MakeClosest(a);
    return (a * (1.0f - u) + nb * u).Normalize();
}

Matrix3 PositionMatrix(const Point3& p) {
    return TransMatrix(p);
}

Matrix3 RotationMatrix(const Quat& q) {
    return QuatToMatrix(q);
}

Matrix3 ScaleValueMatrix(const ScaleValue& sv) {
    if (sv.q.IsIdentity()) return ScaleMatrix(sv.s);
    const Matrix3 axes = QuatToMatrix(sv.q);
    return Inverse(axes) * ScaleMatrix(sv.s) * axes;
}

Matrix3 TurnOf(const Matrix3& m) {
    Matrix3 turn = m;
    for (int i = 0; i < 3; ++i) {
        const Point3 axis = m.GetRow(i);
        const float length = axis.Length();
        if (length > 0.0f) turn.SetRow(i, axis / length);
    }
    turn.SetTrans(Point3(0.0f, 0.0f, 0.0f));
    return turn;
}

} // namespace host
