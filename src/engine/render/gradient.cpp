/*
 * Evaluates a gradient from two separate key lists, one for colour and one for alpha, each
 * searched on its own for the pair of keys around t. SetKeys sorts both lists, and Evaluate relies
 * on that order.
 */
#include "engine/render/gradient.h"

#include <algorithm>

namespace engine {

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
    // Stable, so keys sharing a time keep the caller's order and make a hard step from the first
    // to the last of them.
    std::stable_sort(colorKeys.begin(), colorKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    Color out = Color::white();
    if (!colorKeys_.empty()) {
        const auto& k = colorKeys_;
        if (t <= k.front().time) {
            out = k.front().color;
        } else if (t >= k.back().time) {
            out = k.back().color;
        } else {
            for (size_t i = 1; i < k.size(); ++i)
                if (t <= k[i].time) {
                    float span = k[i].time - k[i - 1].time;
                    // With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
                    float f = span > 0 ? (t - k[i - 1].time) / span : 1;
                    out = Color::Lerp(k[i - 1].color, k[i].color, f);
                    break;
                }
        }
    }
    // Drops the alpha blended in from the colour keys; without alpha keys the result is opaque.
    out.a = 1;
    if (!alphaKeys_.empty()) {
        const auto& k = alphaKeys_;
        if (t <= k.front().time) {
            out.a = k.front().alpha;
        } else if (t >= k.back().time) {
            out.a = k.back().alpha;
        } else {
            for (size_t i = 1; i < k.size(); ++i)
                if (t <= k[i].time) {
                    float span = k[i].time - k[i - 1].time;
                    float f = span > 0 ? (t - k[i - 1].time) / span : 1;
                    out.a = k[i - 1].alpha + (k[i].alpha - k[i - 1].alpha) * f;
                    break;
                }
        }
    }
    return out;
}

Gradient Gradient::Between(Color from, Color to) {
    return Gradient({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
}

}  // namespace engine
