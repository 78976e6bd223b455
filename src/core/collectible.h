#pragma once
// Base record of everything a chest can hand out cards of (tanks, boosters).
#include <string>

#include "core/card.h"

namespace game {

struct Collectible {
    std::string name;  // display name (a translation term)
    std::string id;    // such as "tank1"
    CardType cardType = CardType::BoosterCard;
    Rarity rarity = Rarity::Lite;
    std::string bigCard;  // sprite name
    std::string card;     // sprite name
    int coinValue = 0;    // coins given instead of a card of it

    // A new card of this collectible; its id falls back to the name when the id is empty.
    Card CreateCards(int stackSize) const {
        Card c;
        c.id = id.empty() ? name : id;
        c.count = stackSize;
        c.type = cardType;
        c.rarity = rarity;
        c.isNew = false;
        return c;
    }
};

}  // namespace game
