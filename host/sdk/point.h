#pragma once
// Points and vectors of two, three and four floats. Their binary images are written raw into
// scene-file chunks, so each is exactly its floats, without padding.

#include <cmath>
#include <type_traits>

class Point2 {
public:
    float x = 0.0f, y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float px, float py) : x(px), y(py) {}

    float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Point2 operator-() const { return {-x, -y}; }
    constexpr Point2 operator+(const Point2& p) const { return {x + p.x, y + p.y}; }
    constexpr Point2 operator-(const Point2& p) const { return {x - p.x, y - p.y}; }
    constexpr Point2 operator*(float f) const { return {x * f, y * f}; }
    constexpr Point2 operator/(float f) const { return {x / f, y / f}; }
    Point2& operator+=(const Point2& p) { return *this = *this + p; }
    Point2& operator-=(const Point2& p) { return *this = *this - p; }
    Point2& operator*=(float f) { return *this = *this * f; }
    Point2& operator/=(float f) { return *this = *this / f; }

    // Exact float comparison: a NaN component always differs.
    constexpr bool operator==(const Point2& p) const { return x == p.x && y == p.y; }

    float Length() const { return std::sqrt(x * x + y * y); }
};

class Point3 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}
    constexpr explicit Point3(const float* f) : x(f[0]), y(f[1]), z(f[2]) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Point3 operator-() const { return {-x, -y, -z}; }
    constexpr Point3 operator+(const Point3& p) const { return {x + p.x, y + p.y, z + p.z}; }
    constexpr Point3 operator-(const Point3& p) const { return {x - p.x, y - p.y, z - p.z}; }
    constexpr Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    Point3& operator+=(const Point3& p) { return *this = *this + p; }
    Point3& operator-=(const Point3& p) { return *this = *this - p; }
    Point3& operator*=(float f) { return *this = *this * f; }
    Point3& operator/=(float f) { return *this = *this / f; }

    // Exact float comparison: a NaN component always differs.
    constexpr bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }

    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // A copy scaled to unit length; the zero vector stays zero.
    Point3 Normalize() const {
        const float len = Length();
        return len == 0.0f ? *this : *this / len;
    }

    static constexpr Point3 Origin() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Point3 XAxis() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Point3 YAxis() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Point3 ZAxis() { return {0.0f, 0.0f, 1.0f}; }
};

constexpr Point3 operator*(float f, const Point3& p) {
    return p * f;
}
constexpr float DotProd(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Point3 CrossProd(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Point3& p) {
    return p.Length();
}
inline Point3 Normalize(const Point3& p) {
    return p.Normalize();
}

class Point4 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr Point4() = default;
    constexpr Point4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    constexpr Point4(const Point3& p, float pw) : x(p.x), y(p.y), z(p.z), w(pw) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    constexpr Point4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Point4 operator+(const Point4& p) const {
        return {x + p.x, y + p.y, z + p.z, w + p.w};
    }
    constexpr Point4 operator-(const Point4& p) const {
        return {x - p.x, y - p.y, z - p.z, w - p.w};
    }
    constexpr Point4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    constexpr Point4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    Point4& operator+=(const Point4& p) { return *this = *this + p; }
    Point4& operator-=(const Point4& p) { return *this = *this - p; }
    Point4& operator*=(float f) { return *this = *this * f; }

    // Exact float comparison: a NaN component always differs.
    constexpr bool operator==(const Point4& p) const {
        return x == p.x && y == p.y && z == p.z && w == p.w;
    }

    float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
};

static_assert(sizeof(Point2) == 8 && std::is_standard_layout_v<Point2> &&
              std::is_trivially_copyable_v<Point2>);
static_assert(sizeof(Point3) == 12 && std::is_standard_layout_v<Point3> &&
              std::is_trivially_copyable_v<Point3>);
static_assert(sizeof(Point4) == 16 && std::is_standard_layout_v<Point4> &&
              std::is_trivially_copyable_v<Point4>);
