#pragma once
// One entry of a reward: a stack of tank or booster cards, coins or gems.
#include <string>

#include "core/game_types.h"

namespace game {

struct Card {
    std::string id;
    int count = 0;
    CardType type = CardType::BoosterCard;
    Rarity rarity = Rarity::Lite;
    bool isNew = false;  // the player had none of it before

    // Cards are the same card when their ids are equal (ordinal).
    bool Equals(const Card& other) const { return id == other.id; }
};

}  // namespace game
