#pragma once
// Screen, device and text-filter helpers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math_types.h"
#include "engine/unicode.h"

namespace game {

class Utilities {
  public:
    // Screen width over height.
    static float AspectRatio();
    // True on the tall phone models that need their own layout; never on the desktop.
    static bool IsIPhonePlus();
    // True when a uniform float in [0, 1] is below 0.5.
    static bool GetRandomBool();
    // The point of `haystack` nearest to `needle` (first of equals), or
    // (+inf, +inf) for an empty list.
    static engine::Vector2 GetClosestToVectorFromList(engine::Vector2 needle,
                                                      const std::vector<engine::Vector2>& haystack);

    // Keeps, in order, each UTF-16 unit of `input` that is one of `allowedSpecial`
    // or whose category is one of `allowedTypes`, and drops the rest. Texts are
    // UTF-8 in and out; a character outside the BMP counts as its two surrogate
    // units, which are dropped unless listed. Defaults: ".", "_", "-" and
    // upper-, lower-, title-case and other letters and decimal digits.
    static std::string SanitizeInput(
        std::string_view input, std::optional<std::string_view> allowedSpecial = std::nullopt,
        const std::optional<std::vector<engine::UnicodeCategory>>& allowedTypes = std::nullopt);

    // numerator / denominator * 100, rounded exactly to `decimals` places
    // (0 to 20) with halves to the even digit. A zero denominator gives 0.
    static float GetPercentage(int numerator, int denominator, int decimals);
};

}  // namespace game
