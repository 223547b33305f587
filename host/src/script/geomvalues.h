#pragma once
// Rotation values of scripts: `quat x y z w`, `quat <degrees> <axis>` and
// `eulerAngles x y z` (degrees, applied about X, then Y, then Z, right-handed). Script
// quaternions follow MAXScript's left-handed reading: their components are those of the host
// quaternion's conjugate, so `(eulerAngles 0 0 90) as quat` is (quat 0 0 -0.707107 0.707107).

#include "maxscript/maxscript.h"
#include "sdk/quat.h"

namespace host::script {

maxscript::Value MakeQuatValue(const Quat& hostRotation);
maxscript::Value MakeEulerValue(const Point3& degrees);
// The host rotation of a quat or eulerAngles value; a conversion error for anything else.
Quat ToRotation(const maxscript::Value& v);

void InstallGeometryValues();

} // namespace host::script
