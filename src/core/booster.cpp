/*
 * Interpolates booster strength by level; level 7 gives the midpoint.
 */
#include "core/booster.h"

#include "engine/mathf.h"

namespace game {

float Booster::GetValue() const {
    return engine::Mathf::Lerp(minValue, maxValue, static_cast<float>(Level) / 14.0f);
}

}  // namespace game
