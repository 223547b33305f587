#pragma once
// An affine transform as four rows of three floats (rows 0-2 the axes, row 3 the translation)
// plus a 32-bit flags word. Points are row vectors: p * M, so p * (A * B) == (p * A) * B and
// A * B applies A first. The binary image (rows 0-3, then flags; 52 bytes) is written raw into
// scene-file chunks.

#include "sdk/point.h"

#include <cstdint>
#include <type_traits>

class Matrix3 {
public:
    // Flag bits, kept up to date by every setter and product. The host code copies, saves and
    // loads them with the matrix; equality compares them too.
    static constexpr std::uint32_t kTransIdentity = 1u << 0; // row 3 is zero
    static constexpr std::uint32_t kRotIdentity = 1u << 1;   // rows 0-2 have no rotation
    static constexpr std::uint32_t kScaleIdentity = 1u << 2; // rows 0-2 have no scale or shear
    static constexpr std::uint32_t kIdentityFlags = kTransIdentity | kRotIdentity | kScaleIdentity;

    // The identity.
    Matrix3() { IdentityMatrix(); }
    Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3);

    void IdentityMatrix();
    // All twelve floats zero (no rotation, but a degenerate scale).
    void Zero();
    bool IsIdentity() const;

    // Rows 0..3; any other index throws std::out_of_range.
    Point3 GetRow(int i) const;
    void SetRow(int i, const Point3& p);
    Point3 GetTrans() const { return GetRow(3); }
    void SetTrans(const Point3& p) { SetRow(3, p); }

    std::uint32_t GetFlags() const { return flags_; }
    // Sets the raw word (a loaded matrix keeps its saved flags).
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    // Recomputes the flags from the twelve floats.
    void ValidateFlags();

    // Matrix product: (*this) applied first, then m.
    Matrix3 operator*(const Matrix3& m) const;
    Matrix3& operator*=(const Matrix3& m) { return *this = *this * m; }

    // Inverts in place (see Inverse).
    void Invert();

    // The twelve floats and the flags, exact float comparison (a NaN always differs).
    bool operator==(const Matrix3& m) const;

private:
    float m_[4][3];
    std::uint32_t flags_;

    friend Point3 operator*(const Point3& p, const Matrix3& m);
    friend Point3 VectorTransform(const Matrix3& m, const Point3& p);
};

static_assert(sizeof(Matrix3) == 52 && std::is_standard_layout_v<Matrix3> &&
              std::is_trivially_copyable_v<Matrix3>);

// The inverse transform: Inverse(m) * m is the identity. A singular matrix (determinant 0 or not
// finite) has none; the answer is then the identity.
Matrix3 Inverse(const Matrix3& m);

// Transforms a point (rotation, scale and translation).
Point3 operator*(const Point3& p, const Matrix3& m);
// Transforms a direction (rotation and scale only).
Point3 VectorTransform(const Matrix3& m, const Point3& p);

Matrix3 TransMatrix(const Point3& p);
Matrix3 ScaleMatrix(const Point3& s);
// Right-handed rotations by an angle in radians: RotateZMatrix(pi/2) takes X to Y.
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
