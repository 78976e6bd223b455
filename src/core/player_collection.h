#pragma once
// What chest generation reads of the player's collection. The profile
// implements it over the save store; CollectionSnapshot is a plain in-memory
// one. Generation never writes through it.
#include <array>
#include <vector>

#include "core/booster.h"
#include "core/game_types.h"
#include "core/tank.h"

namespace game {

// Tanks by rarity: one list per rarity (Lite, Common, Rare, Epic), each in the
// order of the configuration's tanks; an empty list is a rarity with none.
struct TankPool {
    std::array<std::vector<const Tank*>, kRarityCount> lists;

    std::vector<const Tank*>& operator[](Rarity r) { return lists[static_cast<size_t>(r)]; }
    const std::vector<const Tank*>& operator[](Rarity r) const {
        return lists[static_cast<size_t>(r)];
    }
    size_t TotalCount() const {
        size_t n = 0;
        for (const auto& l : lists) n += l.size();
        return n;
    }
};

class PlayerCollection {
  public:
    virtual ~PlayerCollection() = default;

    // Tanks that do not have all their cards.
    virtual TankPool GetNonMaxedTanks() const = 0;
    // Owned tanks (at least one card) that can still take cards.
    virtual TankPool GetTanksWithOwnedCards() const = 0;
    // Locked tanks (no cards).
    virtual TankPool GetTanksWithNoCards() const = 0;
    virtual int GetTankCardCount(const Tank& tank) const = 0;
    // One filled booster record per configured booster, in configuration order.
    virtual std::vector<Booster> GetTankBoosters(const Tank& tank) const = 0;
    // Boosters of owned tanks that are not full, tank by tank.
    virtual std::vector<Booster> GetBoostersForOwnedTanks() const = 0;
    virtual int GetChestsOpenedUnluckyCount(Rarity rarity) const = 0;
    virtual int GetDaysUnlucky(Rarity rarity) const = 0;
};

}  // namespace game
