#pragma once
// What one chest holds.
#include <vector>

#include "core/card.h"

namespace game {

struct ChestRewards {
    std::vector<Card> cards;
    int coins = 0;
    int gems = 0;

    // Appends the other's cards and adds its coins and gems, in place.
    ChestRewards& operator+(const ChestRewards& other) {
        cards.insert(cards.end(), other.cards.begin(), other.cards.end());
        coins += other.coins;
        gems += other.gems;
        return *this;
    }
};

}  // namespace game
