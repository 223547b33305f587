#pragma once
// Matrix3 values of scripts (rows as points, `matrix3 1`, products) and their functions.

#include "maxscript/maxscript.h"
#include "sdk/matrix3.h"

namespace host::script {

maxscript::Value MakeMatrixValue(const Matrix3& m);
// The matrix a script value holds, or null when it is no Matrix3.
const Matrix3* MatrixOf(const maxscript::Value& v);

void InstallMatrixValues();

} // namespace host::script
