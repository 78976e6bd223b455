#pragma once
// Small conversions between the engine's types and Box2D's.
#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

#include "engine/math_types.h"
#include "engine/object.h"

namespace engine::detail {

inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}
inline bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

using Affine = Transform::Affine;

inline bool SameMatrix(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// Whether two shape placements differ enough to rebuild fixtures; tolerant of
// the rounding that comes from rotating back and forth.
inline bool ShapeMoved(const Affine& a, const Affine& b) {
    auto off = [](float x, float y, float tol) {
        return std::fabs(x - y) > tol * (1 + std::fabs(x));
    };
    const float lin = 2e-5f, pos = 2e-5f;
    return off(a.a, b.a, lin) || off(a.b, b.b, lin) || off(a.c, b.c, lin) || off(a.d, b.d, lin) ||
           off(a.tx, b.tx, pos) || off(a.ty, b.ty, pos);
}

// The rigid pose (position and angle) of an object's frame. A mirrored frame
// (negative determinant, a flip in x) takes its angle from its y axis, which
// the mirror leaves alone.
struct Pose {
    Vector2 p;
    float angle = 0;  // radians
};

inline Pose PoseOf(const Affine& m) {
    float det = m.a * m.d - m.b * m.c;
    float angle = det >= 0 ? std::atan2(m.b, m.a) : std::atan2(-m.c, m.d);
    return {{m.tx, m.ty}, angle};
}

inline Affine RigidMatrix(Vector2 p, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, p.x, p.y};
}

inline Affine RigidMatrix(const b2Transform& xf) {
    return {xf.q.c, xf.q.s, -xf.q.s, xf.q.c, xf.p.x, xf.p.y};
}

// Inverse of a rigid pose times m: m seen from the pose's frame.
inline Affine InBodySpace(const b2Transform& body, const Affine& m) {
    return RigidMatrix(body).Inverse() * m;
}

// The angle nearest `reference` that equals `angle` modulo a full turn.
inline float Unwrap(float angle, float reference) {
    constexpr float kTurn = 2 * std::numbers::pi_v<float>;
    return angle + kTurn * std::round((reference - angle) / kTurn);
}

}  // namespace engine::detail
