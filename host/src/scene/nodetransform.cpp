// Node transforms: the world transform through the controller or the stored local matrix,
// and the object offset.

#include "sdk/control.h"
#include "src/scene/lambdarestore.h"
#include "src/scene/scenenode.h"
#include "src/scene/scenestate.h"

namespace host {

Matrix3 SceneNode::GetParentTM(TimeValue t) {
    return parent_ ? parent_->GetNodeTM(t) : Matrix3();
}

Matrix3 SceneNode::GetNodeTM(TimeValue t, Interval* valid) {
    if (kind_ != Kind::Ordinary) return Matrix3();
    Matrix3 m = GetParentTM(t);
    if (!tmControl_) return localTM_ * m;
    Interval iv = FOREVER;
    // A transform controller read relatively multiplies its local transform in on the left.
    tmControl_->GetValue(t, &m, iv, CTRL_RELATIVE);
    if (valid) *valid &= iv;
    return m;
}

void SceneNode::SetNodeTM(TimeValue t, Matrix3& tm) {
    if (kind_ != Kind::Ordinary) return;
    Matrix3 local = tm * Inverse(GetParentTM(t));
    if (tmControl_) {
        tmControl_->SetValue(t, &local, 1, CTRL_ABSOLUTE);
        return;
    }
    SetLocalTM(local);
}

void SceneNode::ApplyLocalTM(const Matrix3& local) {
    localTM_ = local;
    SendChange();
}

void SceneNode::SetLocalTM(const Matrix3& local) {
    if (local == localTM_) return;
    SetUndoable(
        this, localTM_, local, [this](const Matrix3& m) { ApplyLocalTM(m); }, L"Transform");
}

void SceneNode::SetObjOffsetPos(Point3 p) {
    if (p == offsetPos_) return;
    SetUndoable(
        this, offsetPos_, p,
        [this](const Point3& v) {
            offsetPos_ = v;
            SendChange();
        },
        L"Object Offset");
}

void SceneNode::SetObjOffsetRot(Quat q) {
    if (q == offsetRot_) return;
    SetUndoable(
        this, offsetRot_, q,
        [this](const Quat& v) {
            offsetRot_ = v;
            SendChange();
        },
        L"Object Offset");
}

void SceneNode::SetObjOffsetScale(ScaleValue sv) {
    if (sv == offsetScale_) return;
    SetUndoable(
        this, offsetScale_, sv,
        [this](const ScaleValue& v) {
            offsetScale_ = v;
            SendChange();
        },
        L"Object Offset");
}

Matrix3 SceneNode::GetObjectTM(TimeValue t, Interval* valid) {
    // Scale along the axes of its quaternion, then the rotation, then the translation.
    Matrix3 axes = QuatToMatrix(offsetScale_.q);
    Matrix3 offset = Inverse(axes) * ScaleMatrix(offsetScale_.s) * axes * QuatToMatrix(offsetRot_) *
                     TransMatrix(offsetPos_);
    return offset * GetNodeTM(t, valid);
}

} // namespace host
