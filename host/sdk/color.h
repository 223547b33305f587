#pragma once
// Colours of three floats (r, g, b) and four floats (r, g, b, a), usually in 0..1.

#include <type_traits>

class Color {
public:
    float r = 0.0f, g = 0.0f, b = 0.0f;

    constexpr Color() = default;
    constexpr Color(float cr, float cg, float cb) : r(cr), g(cg), b(cb) {}

    constexpr Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b}; }
    constexpr Color operator-(const Color& c) const { return {r - c.r, g - c.g, b - c.b}; }
    // Component-wise product (filtering one colour by another).
    constexpr Color operator*(const Color& c) const { return {r * c.r, g * c.g, b * c.b}; }
    constexpr Color operator*(float f) const { return {r * f, g * f, b * f}; }
    Color& operator+=(const Color& c) { return *this = *this + c; }
    Color& operator*=(float f) { return *this = *this * f; }

    constexpr bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b; }
};

class AColor {
public:
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr AColor() = default;
    constexpr AColor(float cr, float cg, float cb, float ca = 1.0f) : r(cr), g(cg), b(cb), a(ca) {}
    constexpr explicit AColor(const Color& c, float ca = 1.0f) : r(c.r), g(c.g), b(c.b), a(ca) {}

    constexpr explicit operator Color() const { return {r, g, b}; }

    constexpr AColor operator+(const AColor& c) const {
        return {r + c.r, g + c.g, b + c.b, a + c.a};
    }
    constexpr AColor operator-(const AColor& c) const {
        return {r - c.r, g - c.g, b - c.b, a - c.a};
    }
    constexpr AColor operator*(const AColor& c) const {
        return {r * c.r, g * c.g, b * c.b, a * c.a};
    }
    constexpr AColor operator*(float f) const { return {r * f, g * f, b * f, a * f}; }

    constexpr bool operator==(const AColor& c) const {
        return r == c.r && g == c.g && b == c.b && a == c.a;
    }
};

static_assert(sizeof(Color) == 12 && std::is_trivially_copyable_v<Color>);
static_assert(sizeof(AColor) == 16 && std::is_trivially_copyable_v<AColor>);
