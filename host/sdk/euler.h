#pragma once
// Euler angles (radians) in the six axis orders. The order names the axes in the order the
// rotations apply: XYZ rotates about X first, then Y, then Z, so its matrix is
// RotateXMatrix(a[0]) * RotateYMatrix(a[1]) * RotateZMatrix(a[2]). a[i] is always the angle of
// the axis named at position i.

#include "sdk/matrix3.h"
#include "sdk/quat.h"

enum EulerType : int {
    EULERTYPE_XYZ = 0,
    EULERTYPE_XZY = 1,
    EULERTYPE_YZX = 2,
    EULERTYPE_YXZ = 3,
    EULERTYPE_ZXY = 4,
    EULERTYPE_ZYX = 5,
};

bool IsValidEulerType(int type);

// An unknown type is read as XYZ. The middle angle of the answer lies in -pi/2..pi/2; in the
// gimbal case (middle angle +-pi/2) the last angle is 0.
void MatrixToEuler(const Matrix3& m, float* angles, int type = EULERTYPE_XYZ);
void QuatToEuler(const Quat& q, float* angles, int type = EULERTYPE_XYZ);
// Rows 0-2 of m become the rotation; row 3 is kept.
void EulerToMatrix(const float* angles, Matrix3& m, int type = EULERTYPE_XYZ);
void EulerToQuat(const float* angles, Quat& q, int type = EULERTYPE_XYZ);
