/*
 * Plain values with componentwise arithmetic, passed and returned by copy, with no shared state.
 * Vector2 and Vector3 convert into each other implicitly, so 2D and 3D code mix freely at the
 * price of z. Every Lerp clamps its factor to [0, 1]; LerpUnclamped does not. Equality is exact,
 * without tolerance, so computed results seldom suit ==.
 */
#pragma once
// Small value types shared by every module: 2D and 3D vectors, colours, rects.
// Units are world metres unless a caller says otherwise; angles in degrees.
#include <cmath>
#include <limits>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked; zero gives infinities or NaN under IEEE arithmetic.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared: (3, 4) gives 25, to be held against a
    // squared limit.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // (3, 4) becomes (0.6, 0.8). A vector no longer than 1e-5 gives zero instead of a division by
    // almost nothing, so callers cannot count on unit length.
    Vector2 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Extrapolates outside [0, 1]: from 0 to 10 with t = 1.5 gives 15, where Lerp stops at 10.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Unsigned angle between two directions in degrees, [0, 180]; 0 when either is ~zero.
    static float Angle(Vector2 from, Vector2 to) {
        // One root of the product equals the product of both lengths and saves a second root.
        float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        float cosine = Dot(from, to) / denominator;
        // Rounding can push the cosine of parallel vectors just past 1, where acos would return
        // NaN.
        cosine = cosine < -1 ? -1 : (cosine > 1 ? 1 : cosine);
        // The factor is 180 / pi. From (1, 0) to (0, 2) the dot product is 0, acos gives about
        // 1.5708, and the result is 90.
        return std::acos(cosine) * 57.29578f;
    }
    // Angle from `from` to `to`, positive counter-clockwise, in [-180, 180].
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The cross product's sign tells the turning side: (1, 0) to (0, 1) gives 1, so +90;
        // swapped, it gives -90. Exactly opposite directions have cross 0 and count as +180.
        float cross = from.x * to.y - from.y * to.x;
        return Angle(from, to) * (cross >= 0 ? 1.0f : -1.0f);
    }
    // Moves current toward target by at most maxDistanceDelta, never past it.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        Vector2 to = target - current;
        float sqrDist = to.SqrMagnitude();
        // Returning `target` itself makes arrival exact, so == can detect it, and the zero test
        // keeps the division below from 0 / 0. From (0, 0) towards (3, 4), a step of 2 gives (1.2,
        // 1.6) and a step of 5 or more gives the target. A negative step skips the arrival test
        // and moves away: -5 gives (-3, -4).
        if (sqrDist == 0 ||
            (maxDistanceDelta >= 0 && sqrDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + to / std::sqrt(sqrDist) * maxDistanceDelta;
    }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }
    // Compares equal to itself, but subtracting it from itself gives NaN, so test for it with ==.
    static constexpr Vector2 positiveInfinity() {
        return {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    }
};
// A free function, since a member operator cannot have a float on its left.
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v)
        : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit as in the original engine
    // Drops z silently, so the class whose function is called matters: for (0, 0, 0) and (3, 4,
    // 12), Vector2::Distance gives 5 and Vector3::Distance gives 13.
    constexpr operator Vector2() const { return {x, y}; }  // NOLINT

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
};
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

// Linear colour, components in [0, 1].
struct Color {
    // The default is opaque white, the neutral factor for operator*, unlike the vectors, which
    // start at zero.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Tints by multiplying, alpha included: two alphas of 0.5 give 0.25. Nothing is clamped, so
    // factors above 1 can leave the range.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Replaces the alpha rather than scaling it.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Alpha blends independently of the colour channels. Halfway from white() to clear() is (0.5,
    // 0.5, 0.5, 0.5), darker as well as fainter; to fade without darkening, end at the same colour
    // WithAlpha(0).
    static Color Lerp(Color x, Color y, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Lower edges are inside and upper edges outside, so a point on the border between adjoining
    // rects belongs to just one. A rect at 0, 0 of size 10 by 10 holds (0, 0) but not (10, 5). A
    // zero or negative width or height contains nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
