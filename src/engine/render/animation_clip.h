#pragma once
// A keyframed clip: float curves on transform (and sprite) properties of the
// animated object or of descendants found by path, sprite swaps, and named
// events at given times.
//
// JSON form (assets/, e.g. a walker's leg cycle):
//   {"name": "walk", "length": 1, "loop": true,
//    "curves": [{"path": "legs/front", "property": "localRotation", "linear": true,
//                "keys": [[0, 0], [0.5, 20], [1, 0]]}],
//    "sprites": [{"path": "body", "keys": [[0, "walker_body"], [0.5, "walker_body_b"]]}],
//    "events": [{"time": 0.25, "function": "OnAnimationStep", "int": 1}]}
// Curve keys are [time, value] pairs or the keyframe objects of AnimationCurve;
// "linear" gives straight segments instead of eased ones. Properties:
// "localPosition.x|y|z", "localRotation", "localScale.x|y", "active" (on
// above 0.5), "color.a" (of the SpriteRenderer there). Sprite names are looked
// up in the art library.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation_curve.h"
#include "engine/render/sprite.h"

namespace engine {

class GameObject;

enum class AnimatedProperty {
    PositionX,
    PositionY,
    PositionZ,
    Rotation,
    ScaleX,
    ScaleY,
    Active,
    Alpha,
};

struct CurveBinding {
    std::string path;  // "" is the animated object itself
    AnimatedProperty property = AnimatedProperty::PositionX;
    AnimationCurve curve;
};

struct SpriteKeyframe {
    float time = 0;
    std::shared_ptr<Sprite> sprite;
};

struct SpriteBinding {
    std::string path;
    std::vector<SpriteKeyframe> keys;  // held until the next key
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip {
  public:
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    std::vector<CurveBinding> curves;
    std::vector<SpriteBinding> sprites;
    std::vector<AnimationEvent> events;  // kept sorted by time

    // Poses `root` (and the descendants named by the bindings) at `time`.
    void Sample(GameObject& root, float time) const;
    void SortEvents();

    // Reads the JSON form; on bad input answers nothing and says why.
    static std::optional<AnimationClip> FromJson(const nlohmann::json& json,
                                                 std::string* error = nullptr);
    // A curve through [time, value] points with straight segments.
    static AnimationCurve LinearCurve(const std::vector<std::pair<float, float>>& points);
};

}  // namespace engine
