#include "sdk/box3.h"

#include <algorithm>
#include <limits>

void Box3::Init() {
    constexpr float big = std::numeric_limits<float>::max();
    pmin = {big, big, big};
    pmax = {-big, -big, -big};
}

bool Box3::IsEmpty() const {
    return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z;
}

Box3& Box3::operator+=(const Point3& p) {
    for (int i = 0; i < 3; ++i) {
        pmin[i] = std::min(pmin[i], p[i]);
        pmax[i] = std::max(pmax[i], p[i]);
    }
    return *this;
}

Box3& Box3::operator+=(const Box3& b) {
    if (b.IsEmpty()) return *this;
    *this += b.pmin;
    return *this += b.pmax;
}

bool Box3::Contains(const Point3& p) const {
    for (int i = 0; i < 3; ++i)
        if (!(pmin[i] <= p[i] && p[i] <= pmax[i])) return false;
    return true;
}

Box3 Box3::operator*(const Matrix3& m) const {
    Box3 out;
    if (IsEmpty()) return out;
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? pmax.x : pmin.x, (corner & 2) ? pmax.y : pmin.y,
                       (corner & 4) ? pmax.z : pmin.z);
        out += p * m;
    }
    return out;
}
