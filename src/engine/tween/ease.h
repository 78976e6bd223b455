#pragma once
// Penner's easing curves as functions of a fraction t in [0, 1]. Every curve
// answers 0 at t = 0 and 1 at t = 1 exactly (the exponential ones included);
// back and elastic overshoot in between.
#include <optional>
#include <string_view>

namespace engine {

// The names are the ones game data and screen code use ("easeOutBack").
enum class Ease {
    linear,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,
    easeInBack,
    easeOutBack,
    easeInOutBack,
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,
};

// Shape parameters of the back and elastic curves.
//   back:    Penner's s = 1.70158 * overshoot (overshoot 1 is the classic curve;
//            the in-out form scales s by 1.525 as Penner's does).
//   elastic: amplitude = overshoot (values below 1 count as 1), period in
//            fractions of the whole tween (0.3 classic; in-out uses 0.45 when
//            left at its default, as Penner's does).
struct EaseParams {
    float overshoot = 1.0f;
    float period = 0.3f;
};

class Easing {
  public:
    static float Evaluate(Ease ease, float t, const EaseParams& params = {});
    // "easeOutBack" -> Ease::easeOutBack; nothing for an unknown name.
    static std::optional<Ease> FromName(std::string_view name);
    static std::string_view Name(Ease ease);
};

}  // namespace engine
