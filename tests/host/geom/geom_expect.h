#pragma once
// Tolerance comparisons of geometry values for the tests.

#include "sdk/geom.h"

#include <gtest/gtest.h>

inline testing::AssertionResult PointsNear(const Point3& a, const Point3& b, float tol = 1e-5f) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tol))
            return testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                   << ", " << b.z << ") at component " << i;
    return testing::AssertionSuccess();
}

// The twelve floats within tol; the flags are not compared.
inline testing::AssertionResult MatricesNear(const Matrix3& a, const Matrix3& b,
                                             float tol = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        auto near = PointsNear(a.GetRow(r), b.GetRow(r), tol);
        if (!near) return near << " in row " << r;
    }
    return testing::AssertionSuccess();
}
