/*
 * Evaluates keyframe curves and converts them to and from JSON. The constructor and AddKey keep
 * keys_ in ascending time order, and the binary searches in Evaluate and AddKey depend on that
 * order. Linear, EaseInOut and Constant only choose keys and tangents, so the interpolation itself
 * stays in Evaluate. Reading runs from from_json through FromJson and ReadNumber to the sorting
 * constructor; writing runs from to_json through ToJson and WriteTangent.
 */
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Evaluate treats keys at one time as a jump, so their given order matters: with keys at 0, 1,
    // 1 and 2, time 1 reads the later of the middle two.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // Comparisons with NaN are false, so `time <= first.time` would let a NaN through to the
    // search.
    if (!(time > first.time)) return first.value;  // also NaN
    if (time >= last.time) return last.value;
    // The segment [k0, k1) holding time; never of zero length.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The returns above leave time strictly between the first and last key, so the search gives
    // neither begin() nor end() and both neighbours exist.
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    float m0 = k0.outTangent * dt;
    float m1 = k1.inTangent * dt;
    // Leaving here also avoids zero times infinity, which would make the sum NaN at t = 0.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
    float t = (time - k0.time) / dt;
    float t2 = t * t;
    float t3 = t2 * t;
    // Hermite weights. With flat tangents from value 0 to 10, t = 0.25 gives h01 = 0.15625 and the
    // result 1.5625.
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h10 = t3 - 2 * t2 + t;
    float h01 = -2 * t3 + 3 * t2;
    float h11 = t3 - t2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    // lower_bound stops at the first key not earlier than the new one, so a key with an equal time
    // can only be here.
    if (at != keys_.end() && at->time == key.time) return -1;
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    // Equal times would divide by zero below; valueEnd is dropped.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe(timeStart, valueStart, 0, tangent), Keyframe(timeEnd, valueEnd, tangent, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return Linear(timeStart, value, timeEnd, value);
}

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

bool ReadNumber(const nlohmann::json& key, const char* name, bool required, float& out,
                std::string& error) {
    auto it = key.find(name);
    if (it == key.end()) {
        // A missing optional field leaves `out` as it was, which for a fresh Keyframe is 0.
        if (required) error = std::string("a key has no \"") + name + "\"";
        return !required;
    }
    if (it->is_number()) {
        out = it->get<float>();
        if (!std::isfinite(out) && required) {
            error = std::string("\"") + name + "\" is out of range";
            return false;
        }
        return true;
    }
    // Tangents of stepped segments are infinite, which JSON numbers cannot hold.
    if (!required && it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text == "Infinity") {
            out = kInf;
            return true;
        }
        if (text == "-Infinity") {
            out = -kInf;
            return true;
        }
    }
    error = std::string("\"") + name + "\" is not a number";
    return false;
}

nlohmann::json WriteTangent(float tangent) {
    if (std::isinf(tangent)) return tangent > 0 ? "Infinity" : "-Infinity";
    // JSON has no NaN; the library would write null, which ReadNumber refuses.
    if (std::isnan(tangent)) return 0.0f;
    return tangent;
}
}  // namespace

std::optional<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& json,
                                                       std::string* error) {
    std::string why;
    auto fail = [&](std::string text) -> std::optional<AnimationCurve> {
        if (error) *error = "curve: " + std::move(text);
        return std::nullopt;
    };
    if (!json.is_object()) return fail("not a JSON object");
    auto keys = json.find("keys");
    if (keys == json.end() || !keys->is_array()) return fail("\"keys\" is missing or not a list");
    std::vector<Keyframe> read;
    read.reserve(keys->size());
    for (const auto& key : *keys) {
        if (!key.is_object()) return fail("a key is not a JSON object");
        Keyframe k;
        // Stops at the first bad field, so `why` names that one, and a single bad key rejects the
        // whole curve.
        if (!ReadNumber(key, "time", true, k.time, why) ||
            !ReadNumber(key, "value", true, k.value, why) ||
            !ReadNumber(key, "inTangent", false, k.inTangent, why) ||
            !ReadNumber(key, "outTangent", false, k.outTangent, why))
            return fail(why);
        read.push_back(k);
    }
    return AnimationCurve(std::move(read));
}

nlohmann::json AnimationCurve::ToJson() const {
    nlohmann::json keys = nlohmann::json::array();
    for (const auto& k : keys_) {
        keys.push_back({{"time", k.time},
                        {"value", k.value},
                        {"inTangent", WriteTangent(k.inTangent)},
                        {"outTangent", WriteTangent(k.outTangent)}});
    }
    return {{"keys", std::move(keys)}};
}

void from_json(const nlohmann::json& json, AnimationCurve& curve) {
    std::string error;
    auto read = AnimationCurve::FromJson(json, &error);
    if (!read) throw nlohmann::json::other_error::create(501, error, &json);
    // Assigned only after a successful read, so a throw leaves the caller's curve unchanged.
    curve = std::move(*read);
}

void to_json(nlohmann::json& json, const AnimationCurve& curve) {
    json = curve.ToJson();
}

}  // namespace engine
