#include "core/values.h"

bool MatricesEqual(const Matrix3& a, const Matrix3& b) {
    for (int row = 0; row < 4; ++row) {
        const Point3 pa = a.GetRow(row);
        const Point3 pb = b.GetRow(row);
        if (pa.x != pb.x || pa.y != pb.y || pa.z != pb.z) return false;
    }
    return true;
}

Matrix3 IdentityMatrix3() {
    return Matrix3();
}

bool IntTabsEqual(const Tab<int>& a, const Tab<int>& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
