#include "sdk/matrix3.h"

#include <cmath>
#include <stdexcept>

namespace {

void CheckRow(int i) {
    if (i < 0 || i > 3) throw std::out_of_range("Matrix3 row index must be 0 to 3");
}

float Determinant3(const Point3& a, const Point3& b, const Point3& c) {
    return DotProd(a, CrossProd(b, c));
}

// Orthonormal within float rounding and not a mirror: the axes carry no scale or shear.
bool HasUnitAxes(const Point3& a, const Point3& b, const Point3& c) {
    constexpr float kTolerance = 1e-6f;
    auto unit = [](const Point3& p) { return std::fabs(p.LengthSquared() - 1.0f) <= kTolerance; };
    auto orthogonal = [](const Point3& p, const Point3& q) {
        return std::fabs(DotProd(p, q)) <= kTolerance;
    };
    return unit(a) && unit(b) && unit(c) && orthogonal(a, b) && orthogonal(b, c) &&
           orthogonal(a, c) && Determinant3(a, b, c) > 0.0f;
}

} // namespace

Matrix3::Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3)
    : m_{{row0.x, row0.y, row0.z},
         {row1.x, row1.y, row1.z},
         {row2.x, row2.y, row2.z},
         {row3.x, row3.y, row3.z}},
      flags_(0) {
    ValidateFlags();
}

void Matrix3::IdentityMatrix() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m_[r][c] = r == c ? 1.0f : 0.0f;
    flags_ = kIdentityFlags;
}

void Matrix3::Zero() {
    for (auto& row : m_)
        for (float& v : row)
            v = 0.0f;
    ValidateFlags();
}

bool Matrix3::IsIdentity() const {
    Matrix3 identity;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_[r][c] != identity.m_[r][c]) return false;
    return true;
}

Point3 Matrix3::GetRow(int i) const {
    CheckRow(i);
    return {m_[i][0], m_[i][1], m_[i][2]};
}

void Matrix3::SetRow(int i, const Point3& p) {
    CheckRow(i);
    m_[i][0] = p.x;
    m_[i][1] = p.y;
    m_[i][2] = p.z;
    ValidateFlags();
}

void Matrix3::ValidateFlags() {
    const Point3 a = GetRow(0), b = GetRow(1), c = GetRow(2);
    std::uint32_t flags = 0;
    if (GetRow(3) == Point3()) flags |= kTransIdentity;
    const bool diagonal =
        a.y == 0.0f && a.z == 0.0f && b.x == 0.0f && b.z == 0.0f && c.x == 0.0f && c.y == 0.0f;
    if (diagonal && a.x > 0.0f && b.y > 0.0f && c.z > 0.0f) flags |= kRotIdentity;
    if (HasUnitAxes(a, b, c)) flags |= kScaleIdentity;
    flags_ = flags;
}

Matrix3 Matrix3::operator*(const Matrix3& m) const {
    Matrix3 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            float v = m_[r][0] * m.m_[0][c] + m_[r][1] * m.m_[1][c] + m_[r][2] * m.m_[2][c];
            if (r == 3) v += m.m_[3][c];
            out.m_[r][c] = v;
        }
    }
    out.ValidateFlags();
    return out;
}

void Matrix3::Invert() {
    *this = Inverse(*this);
}

bool Matrix3::operator==(const Matrix3& m) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_[r][c] != m.m_[r][c]) return false;
    return flags_ == m.flags_;
}

Matrix3 Inverse(const Matrix3& m) {
    const Point3 a = m.GetRow(0), b = m.GetRow(1), c = m.GetRow(2);
    const float det = Determinant3(a, b, c);
    if (det == 0.0f || !std::isfinite(det)) return Matrix3();
    // The inverse of the 3x3 part is the transposed cofactor matrix over the determinant;
    // for row vectors its rows are the cross products of the original rows.
    const Point3 ca = CrossProd(b, c) / det, cb = CrossProd(c, a) / det, cc = CrossProd(a, b) / det;
    const Point3 row0(ca.x, cb.x, cc.x), row1(ca.y, cb.y, cc.y), row2(ca.z, cb.z, cc.z);
    const Point3 t = m.GetTrans();
    const Point3 trans = -(row0 * t.x + row1 * t.y + row2 * t.z);
    return Matrix3(row0, row1, row2, trans);
}

Point3 operator*(const Point3& p, const Matrix3& m) {
    return VectorTransform(m, p) + Point3(m.m_[3][0], m.m_[3][1], m.m_[3][2]);
}

Point3 VectorTransform(const Matrix3& m, const Point3& p) {
    Point3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = p.x * m.m_[0][c] + p.y * m.m_[1][c] + p.z * m.m_[2][c];
    return out;
}

Matrix3 TransMatrix(const Point3& p) {
    Matrix3 m;
    m.SetTrans(p);
    return m;
}

Matrix3 ScaleMatrix(const Point3& s) {
    return Matrix3({s.x, 0.0f, 0.0f}, {0.0f, s.y, 0.0f}, {0.0f, 0.0f, s.z}, {});
}

Matrix3 RotateXMatrix(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}, {});
}

Matrix3 RotateYMatrix(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {});
}

Matrix3 RotateZMatrix(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}, {});
}
