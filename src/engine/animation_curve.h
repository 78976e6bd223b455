#pragma once
// Keyframe curves: cubic Hermite segments between keys sorted by time.
// Outside the key range a curve holds its end values; a curve without keys
// reads 0. An infinite tangent on either side makes that segment a step
// (the earlier key's value until the next key).
//
// JSON form (what configuration files carry):
//   {"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, ...]}
// Tangents are optional (0) and may be the texts "Infinity" / "-Infinity".
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key (value units per time unit)
    float outTangent = 0;  // slope leaving the key

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys are sorted by time (stable for equal times).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;

    // Inserts a key in time order and answers its index; a key at a time that
    // already has one is refused (-1).
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_.at(index); }

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd);
    // one key when the two times are equal.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // An S-curve with flat ends between the two points; one key when the times are equal.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // Reads the JSON form; on bad input answers nothing and says why in `error`.
    static std::optional<AnimationCurve> FromJson(const nlohmann::json& json,
                                                  std::string* error = nullptr);
    nlohmann::json ToJson() const;

    bool operator==(const AnimationCurve&) const = default;

  private:
    std::vector<Keyframe> keys_;
};

// For configuration records read with nlohmann's get<>(); throws
// nlohmann::json::other_error on bad input.
void from_json(const nlohmann::json& json, AnimationCurve& curve);
void to_json(nlohmann::json& json, const AnimationCurve& curve);

}  // namespace engine
