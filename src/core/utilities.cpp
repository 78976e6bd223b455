/*
 * Stateless helpers for the screen, the device model, random choice, nearest points, text
 * filtering and percentages. GetPercentage works in 128-bit integers and goes through
 * ScaledToText, so that the only floating-point rounding is the final conversion to float.
 */
#include "core/utilities.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/screen.h"

namespace game {

using engine::UnicodeCategory;
using engine::Vector2;

float Utilities::AspectRatio() {
    return static_cast<float>(engine::Screen::width()) /
           static_cast<float>(engine::Screen::height());
}

bool Utilities::IsIPhonePlus() {
    static constexpr std::string_view kModels[] = {"iPhone7,1", "iPhone8,2",  "iPhone9,2",
                                                   "iPhone9,4", "iPhone10,2", "iPhone10,5"};
    std::string model = engine::Device::Model();
    // The whole model string must match; a longer identifier that merely starts with one of these
    // does not count.
    return std::find(std::begin(kModels), std::end(kModels), model) != std::end(kModels);
}

bool Utilities::GetRandomBool() {
    return engine::Random::value() < 0.5f;
}

Vector2 Utilities::GetClosestToVectorFromList(Vector2 needle,
                                              const std::vector<Vector2>& haystack) {
    Vector2 best = Vector2::positiveInfinity();
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& point : haystack) {
        // Squared lengths order the points just as lengths do, without a square root. The strict
        // comparison below keeps the earlier of two equally near points.
        float d = (point - needle).SqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = point;
        }
    }
    return best;
}

std::string Utilities::SanitizeInput(
    std::string_view input, std::optional<std::string_view> allowedSpecial,
    const std::optional<std::vector<UnicodeCategory>>& allowedTypes) {
    static const std::vector<UnicodeCategory> kDefaultTypes = {
        UnicodeCategory::UppercaseLetter, UnicodeCategory::LowercaseLetter,
        UnicodeCategory::TitlecaseLetter, UnicodeCategory::OtherLetter,
        UnicodeCategory::DecimalDigitNumber};
    // Only a missing argument brings in the defaults; an empty list that is passed in allows no
    // special characters, and the same holds for allowedTypes.
    const std::u16string special = engine::Unicode::Utf8ToUtf16(allowedSpecial.value_or("._-"));
    const auto& types = allowedTypes ? *allowedTypes : kDefaultTypes;

    std::u16string kept;
    for (char16_t unit : engine::Unicode::Utf8ToUtf16(input)) {
        bool listed = special.find(unit) != std::u16string::npos;
        if (listed || std::find(types.begin(), types.end(), engine::Unicode::GetCategory(unit)) !=
                          types.end())
            kept += unit;
    }
    return engine::Unicode::Utf16ToUtf8(kept);
}

namespace {
// Exact decimal text of q / 10^decimals, for a correctly rounded float.
std::string ScaledToText(__int128 q, int decimals) {
    bool negative = q < 0;
    // Negated as unsigned, since the most negative __int128 has no positive counterpart.
    unsigned __int128 u = negative ? -static_cast<unsigned __int128>(q) : q;
    std::string reversed;  // least significant digit first
    // A do loop, so that 0 still yields one digit. The padding after it guarantees a digit before
    // the point: q = 5 with 2 decimals becomes "0.05".
    do {
        reversed += static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u > 0);
    while (static_cast<int>(reversed.size()) <= decimals) reversed += '0';
    std::string text = negative ? "-" : "";
    for (int i = static_cast<int>(reversed.size()) - 1; i >= 0; --i) {
        text += reversed[i];
        if (i == decimals && decimals > 0) text += '.';
    }
    return text;
}
}  // namespace

float Utilities::GetPercentage(int numerator, int denominator, int decimals) {
    if (denominator == 0) {
        engine::Log::Error("GetPercentage: the denominator is 0; answering 0");
        return 0.0f;
    }
    // The limit of 20 also keeps the arithmetic in range: 2^31 * 100 * 10^20 is about 2 * 10^31,
    // far below the 128-bit maximum.
    decimals = std::clamp(decimals, 0, 20);
    __int128 scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // numerator * 100 * 10^decimals / denominator, rounded to a whole number, halves to even.
    __int128 n = static_cast<__int128>(numerator) * 100 * scale;
    __int128 d = denominator;
    // With the sign moved to n, the rounding below can compare against a positive d.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r != 0) {
        __int128 twice = 2 * (r < 0 ? -r : r);
        // Taken from n because q may have been truncated to 0 and lost its sign.
        int direction = n < 0 ? -1 : 1;
        // For 1/8 without decimals, 100 / 8 leaves q = 12 and r = 4, an exact half, and the even
        // 12 stays; for 3/8, 300 / 8 gives 37 and the same half, so it becomes 38.
        if (twice > d || (twice == d && q % 2 != 0)) q += direction;
    }
    return std::strtof(ScaledToText(q, decimals).c_str(), nullptr);
}

}  // namespace game
