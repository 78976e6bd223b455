/*
 * Turns a tween's linear progress into eased progress and maps curves to and from their names.
 * Evaluate settles the two ends first and then picks the formula, so the formulas themselves only
 * need to hold strictly between 0 and 1. The longer curves have helpers above it, and the in and
 * in-out bounces are built from OutBounce by mirroring. Nothing here keeps state between calls.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackS = 1.70158f;

// Four parabolas of the same steepness, each shifted so that neighbours meet at 1, the floor the
// ball hits. The low points between hits are 0.75, 0.9375 and 0.984375. For t = 0.5 the second
// piece applies: t becomes about -0.0455 and the result is 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Penner's elastic with amplitude a >= 1 and period p (fractions of the tween).
float InElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // s shifts the sine so that the curve meets its end value exactly: at t = 1 the sine is -1/a,
    // which the amplitude and the minus sign turn into 1. With a = 2 and p = 0.3, s is 0.025.
    // Amplitudes up to 1 take p / 4, which also keeps asin away from arguments above 1.
    float s = a <= 1.0f ? p / 4.0f : p / (2 * kPi) * std::asin(1.0f / a);
    if (a < 1.0f) a = 1.0f;
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}

float OutElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float s = a <= 1.0f ? p / 4.0f : p / (2 * kPi) * std::asin(1.0f / a);
    if (a < 1.0f) a = 1.0f;
    // InElastic turned around: the swing decays from the start and settles on 1. The same shift s
    // makes the sine term -1 at t = 0, so the curve leaves from 0.
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

float InOutElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float s = a <= 1.0f ? p / 4.0f : p / (2 * kPi) * std::asin(1.0f / a);
    if (a < 1.0f) a = 1.0f;
    // Maps the tween to [-1, 1], so 0.25 becomes -0.5. The growing half runs below 0 and the
    // decaying half above it, and both give 0.5 at the middle.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * (a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) * 0.5f + 1;
}

struct Named {
    Ease ease;
    std::string_view name;
};
// The size is written out: a 29th entry does not compile until it is raised, while a missing one
// leaves a blank entry whose empty name would match linear in FromName. A new Ease value needs its
// row here as well as its case in Evaluate.
constexpr std::array<Named, 28> kNames{{
    {Ease::linear, "linear"},
    {Ease::easeInSine, "easeInSine"},
    {Ease::easeOutSine, "easeOutSine"},
    {Ease::easeInOutSine, "easeInOutSine"},
    {Ease::easeInQuad, "easeInQuad"},
    {Ease::easeOutQuad, "easeOutQuad"},
    {Ease::easeInOutQuad, "easeInOutQuad"},
    {Ease::easeInCubic, "easeInCubic"},
    {Ease::easeOutCubic, "easeOutCubic"},
    {Ease::easeInOutCubic, "easeInOutCubic"},
    {Ease::easeInQuart, "easeInQuart"},
    {Ease::easeOutQuart, "easeOutQuart"},
    {Ease::easeInOutQuart, "easeInOutQuart"},
    {Ease::easeInExpo, "easeInExpo"},
    {Ease::easeOutExpo, "easeOutExpo"},
    {Ease::easeInOutExpo, "easeInOutExpo"},
    {Ease::easeInCirc, "easeInCirc"},
    {Ease::easeOutCirc, "easeOutCirc"},
    {Ease::easeInOutCirc, "easeInOutCirc"},
    {Ease::easeInBack, "easeInBack"},
    {Ease::easeOutBack, "easeOutBack"},
    {Ease::easeInOutBack, "easeInOutBack"},
    {Ease::easeInElastic, "easeInElastic"},
    {Ease::easeOutElastic, "easeOutElastic"},
    {Ease::easeInOutElastic, "easeInOutElastic"},
    {Ease::easeInBounce, "easeInBounce"},
    {Ease::easeOutBounce, "easeOutBounce"},
    {Ease::easeInOutBounce, "easeInOutBounce"},
}};

}  // namespace

float Easing::Evaluate(Ease ease, float t, const EaseParams& params) {
    // The ends are exact for every curve, so a finished tween lands on its target.
    if (t <= 0) return 0;
    // Without these two lines easeInExpo would begin at 2^-10, about 0.001, instead of 0. They
    // also catch progress outside the range, and they keep the square roots of the circular curves
    // from getting negative arguments.
    if (t >= 1) return 1;
    // Overshoot 1 makes the back curves swing about 10% past the end; overshoot 0 makes s 0 and
    // leaves a plain cubic.
    const float s = kBackS * params.overshoot;
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::easeInSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::easeOutSine:
            return std::sin(t * kPi / 2);
        case Ease::easeInOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::easeInQuad:
            return t * t;
        case Ease::easeOutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::easeInOutQuad:
            // The second half is the first one mirrored through (0.5, 0.5), as in the other in-out
            // powers: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::easeInCubic:
            return t * t * t;
        case Ease::easeOutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::easeInOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::easeInQuart:
            return t * t * t * t;
        case Ease::easeOutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::easeInOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::easeInExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::easeOutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::easeInOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2
                            : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::easeInCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::easeOutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::easeInOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::easeInBack:
            return t * t * ((s + 1) * t - s);
        case Ease::easeOutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::easeInOutBack: {
            float s2 = s * 1.525f;
            float u = t * 2;
            // Each half is a back curve at half height over u in [0, 1] or, after the shift by 2,
            // [-1, 0]. Both give 0.5 where they meet, whatever s2 is.
            if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
            u -= 2;
            return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
        }
        case Ease::easeInElastic:
            return InElastic(t, params.overshoot, params.period);
        case Ease::easeOutElastic:
            return OutElastic(t, params.overshoot, params.period);
        case Ease::easeInOutElastic: {
            // Penner's in-out form uses a longer period when none was chosen.
            float p = params.period == EaseParams{}.period ? 0.45f : params.period;
            // A period set to exactly 0.3 equals the default and becomes 0.45 as well.
            return InOutElastic(t, params.overshoot, p);
        }
        case Ease::easeInBounce:
            return 1 - OutBounce(1 - t);
        case Ease::easeOutBounce:
            return OutBounce(t);
        case Ease::easeInOutBounce:
            // At t = 0.25 this is (1 - OutBounce(0.5)) / 2, about 0.117.
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator; it then runs as linear.
    return t;
}

// The match is exact and case-sensitive.
std::optional<Ease> Easing::FromName(std::string_view name) {
    for (const auto& n : kNames)
        if (n.name == name) return n.ease;
    return std::nullopt;
}

std::string_view Easing::Name(Ease ease) {
    for (const auto& n : kNames)
        if (n.ease == ease) return n.name;
    return "linear";
}

}  // namespace engine
