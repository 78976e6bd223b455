#pragma once
// Scalar maths with the rules game code was tuned against: lerps clamp t,
// rounding sends halves to the even neighbour, zero counts as positive for
// Sign, angles are in degrees. Pure functions, safe on any thread.
#include <limits>

#include "engine/math_types.h"

namespace engine {

class Mathf {
  public:
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // The smallest positive float (a denormal); used by Approximately.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // a + (b - a) * t with t clamped into [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped into [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Steps current toward target by at most maxDelta (a negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta);

    // Critically damped spring toward target (the classic closed-form
    // approximation of "Game Programming Gems 4", ch. 1.10). currentVelocity is
    // read and updated; smoothTime (s) is roughly the time to reach the target,
    // at least 0.0001; maxSpeed caps the speed (units/s). Never overshoots.
    // A deltaTime of 0 or less changes nothing.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    // SmoothDamp of an angle in degrees along the shorter arc.
    static float SmoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime);

    // t bounced back and forth between 0 and length.
    static float PingPong(float t, float length);
    // t wrapped into [0, length].
    static float Repeat(float t, float length);
    // The shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // Lerp between two angles (degrees) along the shorter arc; t clamped.
    static float LerpAngle(float a, float b, float t);
    // Equal within a relative tolerance of 1e-6 (and a tiny absolute floor).
    static bool Approximately(float a, float b);
    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static float Round(float f);
    static int RoundToInt(float f);
    static int FloorToInt(float f);
    static int CeilToInt(float f);

    // Smooth 2D gradient noise, deterministic, in [0, 1]; 0.5 at whole-number points.
    static float PerlinNoise(float x, float y);
};

}  // namespace engine
