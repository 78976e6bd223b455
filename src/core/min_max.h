#pragma once
// Range records carried by the configuration assets.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/random.h"

namespace game {

template <class T>
struct MinMax {
    T min{};
    T max{};

    constexpr MinMax() = default;
    constexpr MinMax(T minimum, T maximum) : min(minimum), max(maximum) {}

    // Both ends included.
    constexpr bool Contains(T val) const { return min <= val && val <= max; }
    constexpr bool operator==(const MinMax&) const = default;
};

struct MinMaxInt : MinMax<int> {
    using MinMax<int>::MinMax;
    // Uniform in [min, max); min when the two are equal.
    int Random() const { return engine::Random::Range(min, max); }
    constexpr int ClampInside(int val) const { return std::clamp(val, min, std::max(min, max)); }
    constexpr bool ContainsInclusive(int val) const { return min <= val && val <= max; }
    constexpr bool ContainsExclusive(int val) const { return min <= val && val <= max - 1; }
};

struct MinMaxFloat : MinMax<float> {
    using MinMax<float>::MinMax;
    // Uniform in [min, max], both ends reachable.
    float Random() const { return engine::Random::Range(min, max); }
    constexpr float ClampInside(float val) const {
        return std::clamp(val, min, std::max(min, max));
    }
};

// JSON form: {"min": a, "max": b}.
inline void from_json(const nlohmann::json& j, MinMaxInt& m) {
    m.min = j.at("min").get<int>();
    m.max = j.at("max").get<int>();
}
inline void to_json(nlohmann::json& j, const MinMaxInt& m) {
    j = {{"min", m.min}, {"max", m.max}};
}
inline void from_json(const nlohmann::json& j, MinMaxFloat& m) {
    m.min = j.at("min").get<float>();
    m.max = j.at("max").get<float>();
}
inline void to_json(nlohmann::json& j, const MinMaxFloat& m) {
    j = {{"min", m.min}, {"max", m.max}};
}

}  // namespace game
