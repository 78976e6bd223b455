#pragma once
// One shop offer as the shop shows it (ShopItem), and the form it is saved in
// (ShopItemSerialized: nine ints). The daily offers are stored as a JSON array
// of the saved form; the shop screen uses these same records.
#include <optional>
#include <string>

#include "core/game_types.h"
#include "core/product.h"

namespace game {

enum class ShopItemType {
    Chest = 0,
    Coin = 1,
    Gem = 2,
    TankCard = 3,
    BoosterCard = 4,
    PremiumCard = 5
};

struct ShopItemSerialized;

struct ShopItem {
    int index = 0;  // position in its set
    ShopItemType type = ShopItemType::Chest;
    Rarity rarity = Rarity::Lite;
    CurrencyType currency = CurrencyType::Coins;
    int price = 0;
    int discount = 0;  // percent
    std::string id;    // tank id, such as "tank7"
    int count = 0;     // cards
    bool bought = false;
    bool isNew = false;  // not saved

    // The saved form; nothing when the id is not "tank" followed by a number.
    std::optional<ShopItemSerialized> Serialize() const;
    // A store payout as a line: "gems" -> Gem, "coins" -> Coin, "tankNCards"
    // -> TankCard of tankN; anything else stays a Chest line with no id.
    static ShopItem FromPayoutDefinition(const PayoutDefinition& definition);
};

struct ShopItemSerialized {
    int Index = 0;
    int Type = 0;
    int Rarity = 0;
    int Currency = 0;
    int Price = 0;
    int Discount = 0;
    int Id = 0;  // the tank id without its "tank" prefix
    int Count = 0;
    int Bought = 0;  // 1 or 0

    // isNew reads false; bought is Bought == 1.
    ShopItem Deserialize() const;
};

}  // namespace game
