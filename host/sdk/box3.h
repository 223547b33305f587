#pragma once
// An axis-aligned box {pmin, pmax}; its 24-byte binary image is written raw into chunks.

#include "sdk/matrix3.h"
#include "sdk/point.h"

#include <type_traits>

class Box3 {
public:
    Point3 pmin, pmax;

    // The empty box.
    Box3() { Init(); }
    constexpr Box3(const Point3& lo, const Point3& hi) : pmin(lo), pmax(hi) {}

    // Makes the box empty: pmin above pmax on every axis, so that the first point added
    // becomes the whole box.
    void Init();
    bool IsEmpty() const;

    // Grows the box to hold p (or b).
    Box3& operator+=(const Point3& p);
    Box3& operator+=(const Box3& b);
    // True when p lies inside or on the border; an empty box contains nothing.
    bool Contains(const Point3& p) const;

    Point3 Center() const { return (pmin + pmax) * 0.5f; }
    Point3 Width() const { return pmax - pmin; }

    // The box around the eight corners transformed by m; an empty box stays empty.
    Box3 operator*(const Matrix3& m) const;

    bool operator==(const Box3& b) const { return pmin == b.pmin && pmax == b.pmax; }
};

static_assert(sizeof(Box3) == 24 && std::is_standard_layout_v<Box3> &&
              std::is_trivially_copyable_v<Box3>);
