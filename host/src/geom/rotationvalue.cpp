#include "sdk/rotationvalue.h"

void RotationValue::Set(const Quat& q) {
    v_[0] = q.x;
    v_[1] = q.y;
    v_[2] = q.z;
    v_[3] = q.w;
    rep_ = kQuat;
}

void RotationValue::Set(const Point3& angles, Representation order) {
    v_[0] = angles.x;
    v_[1] = angles.y;
    v_[2] = angles.z;
    v_[3] = 0.0f;
    rep_ = IsValidEulerType(order) ? order : kXYZ;
}

Point3 RotationValue::GetEuler(Representation order) const {
    if (rep_ == order && IsEuler()) return Point3(v_);
    float angles[3];
    QuatToEuler(GetQuat(), angles, order);
    return Point3(angles);
}

Quat RotationValue::GetQuat() const {
    if (IsQuat()) return {v_[0], v_[1], v_[2], v_[3]};
    Quat q;
    if (IsEuler()) EulerToQuat(v_, q, rep_);
    return q;
}

bool RotationValue::operator==(const RotationValue& r) const {
    return rep_ == r.rep_ && v_[0] == r.v_[0] && v_[1] == r.v_[1] && v_[2] == r.v_[2] &&
           v_[3] == r.v_[3];
}
