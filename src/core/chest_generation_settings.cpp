#include "core/chest_generation_settings.h"

namespace game {

Rarity ChestGenerationSettings::GetTankRarity(float probability) const {
    // Entry 0 is left out of the walk: it takes whatever weight the others leave.
    float sum = 0;
    for (size_t i = tankCardPool.size(); i-- > 1;) {
        sum += tankCardPool[i].probability;
        if (probability < sum) return tankCardPool[i].rarity;
    }
    return Rarity::Common;
}

const ChestGenerationSettings::TankCardDrop* ChestGenerationSettings::GetDrop(Rarity r) const {
    for (const auto& d : tankCardPool)
        if (d.rarity == r) return &d;
    return nullptr;
}

}  // namespace game
