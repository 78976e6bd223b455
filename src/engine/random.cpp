/*
 * Draws all values from one 64-bit Mersenne Twister per Rng, so the same seed and order of calls
 * repeat the same sequence.
 */
#include "engine/random.h"

#include <cmath>

namespace engine {

Rng::Rng() : gen_(std::random_device{}()) {}

int Rng::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
    return static_cast<int>(d(gen_));
}

float Rng::Range(float min, float max) {
    // Written as a negation so that a NaN bound also returns min.
    if (!(max > min)) return min;
    // Draw on a grid that includes both ends, so max is reachable.
    constexpr uint32_t kSteps = 1u << 24;
    // Both ends are inclusive and floats hold every integer up to 2^24 exactly, so t can be
    // exactly 1.
    std::uniform_int_distribution<uint32_t> d(0, kSteps);
    float t = static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
    float v = min + (max - min) * t;
    return v > max ? max : v;
}

float Rng::Value() {
    return Range(0.0f, 1.0f);
}

int Rng::Next() {
    std::uniform_int_distribution<int> d(0, 0x7ffffffe);
    return d(gen_);
}

double Rng::NextDouble() {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(gen_);
}

Vector2 Rng::InsideUnitCircle() {
    float angle = Range(0.0f, 6.2831853f);
    // The root spreads points evenly by area: a quarter of the draws land within radius 0.5.
    float r = std::sqrt(Value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

Rng& Random::Shared() {
    static Rng rng;
    return rng;
}

}  // namespace engine
