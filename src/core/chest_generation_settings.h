#pragma once
// The chest tables of the configuration: what each chest rarity holds, the
// chest records themselves, the bad-luck curves, the prices of opening another
// chest and the points each progress chest needs.
#include <optional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "core/min_max.h"
#include "engine/animation_curve.h"

namespace game {

struct ChestGenerationSettings {
    struct TankCardDrop {
        Rarity rarity = Rarity::Lite;
        float probability = 0;  // weight; entry 0 takes whatever the others leave
        MinMaxInt stackSize;    // cards per tank card of that rarity (max excluded)
    };

    Rarity rarity = Rarity::Lite;
    float newTankCardProbability = 0;
    int newTankCardsMax = 0;
    float newBoosterCardProbability = 0;
    int newBoosterCardsMax = 0;  // not read by the generation
    float gemDropProbability = 0;
    std::vector<TankCardDrop> tankCardPool;  // entry 0 is the Common row
    MinMaxInt tankCardCount;
    MinMaxInt boosterCardCount;
    MinMaxInt boosterStackSize;
    MinMaxInt coinCount;
    MinMaxInt gemCount;

    // Rarity of one tank-card draw for a uniform value in [0, 1]: the entries
    // from the last down to entry 1 are summed; the first whose running sum
    // exceeds the value wins; otherwise Common.
    Rarity GetTankRarity(float probability) const;
    // First pool entry of that rarity; nullptr when absent.
    const TankCardDrop* GetDrop(Rarity r) const;
    std::string_view ToString() const { return EnumName(rarity); }
};

struct ChestStruct {
    Rarity rarity = Rarity::Lite;
    int gemValue = 0;
    float dropProbability = 0;
    std::string sprite;
};

struct LimitCurve {
    Rarity rarity = Rarity::Lite;
    int maxValue = 0;  // unlucky chests that count as a full bonus
    engine::AnimationCurve curve;
};

struct ChestDiscount {
    Rarity rarity = Rarity::Lite;
    std::vector<int> prices;
};

struct ChestProgression {
    ChestProgressionType type = ChestProgressionType::Pvp;
    int pointsToOpen = 0;
};

}  // namespace game
