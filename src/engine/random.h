#pragma once
// Random numbers with the original engine's range rules: float ranges include
// both ends, integer ranges exclude the maximum. One shared generator, seedable
// for tests; `Rng` is a separate generator for code that wants its own.
#include <cstdint>
#include <random>

#include "engine/math_types.h"

namespace engine {

class Rng {
  public:
    Rng();  // seeded from the device's entropy
    explicit Rng(uint64_t seed) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }

    // Uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform float in [min, max], both ends reachable.
    float Range(float min, float max);
    // Uniform float in [0, 1], both ends reachable.
    float Value();
    // A non-negative integer below 2^31 - 1.
    int Next();
    // Uniform double in [0, 1).
    double NextDouble();
    Vector2 InsideUnitCircle();

    std::mt19937_64& Engine() { return gen_; }

  private:
    std::mt19937_64 gen_;
};

// The engine-wide generator.
class Random {
  public:
    static void InitState(uint64_t seed) { Shared().Seed(seed); }
    static int Range(int min, int max) { return Shared().Range(min, max); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static float value() { return Shared().Value(); }
    static Vector2 insideUnitCircle() { return Shared().InsideUnitCircle(); }
    static Rng& Shared();
};

}  // namespace engine
