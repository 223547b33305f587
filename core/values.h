#pragma once
// Comparisons of matrices and integer lists.

#include "sdk/matrix3.h"
#include "sdk/tab.h"

// All twelve entries equal (exact float comparison); the flags words are not compared.
bool MatricesEqual(const Matrix3& a, const Matrix3& b);
Matrix3 IdentityMatrix3();
// Same count and equal entries in the same order.
bool IntTabsEqual(const Tab<int>& a, const Tab<int>& b);
