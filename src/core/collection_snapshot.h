#pragma once
// A PlayerCollection held in memory: card counts and levels per tank and per
// booster id, and the chest luck counters. Chest previews, tests and the
// balance model use it; it reads the tank and booster tables from the given
// configuration, which must outlive it.
#include <map>
#include <string>

#include "core/player_collection.h"

namespace game {

class Variables;

class CollectionSnapshot : public PlayerCollection {
  public:
    explicit CollectionSnapshot(const Variables& variables) : variables_(&variables) {}

    // A booster's id: the tank's name in lower case followed by the booster type's name.
    static std::string BoosterId(const Tank& tank, BoosterGameplayType type);

    void SetTankCards(const std::string& tankId, int cards) { tankCards_[tankId] = cards; }
    void SetBoosterCards(const std::string& boosterId, int cards) {
        boosterCards_[boosterId] = cards;
    }
    void SetBoosterLevel(const std::string& boosterId, int level) {
        boosterLevels_[boosterId] = level;
    }
    void SetUnlucky(Rarity rarity, int chests, int days) {
        unluckyChests_[rarity] = chests;
        unluckyDays_[rarity] = days;
    }
    int BoosterCards(const std::string& boosterId) const;

    TankPool GetNonMaxedTanks() const override;
    TankPool GetTanksWithOwnedCards() const override;
    TankPool GetTanksWithNoCards() const override;
    int GetTankCardCount(const Tank& tank) const override;
    std::vector<Booster> GetTankBoosters(const Tank& tank) const override;
    std::vector<Booster> GetBoostersForOwnedTanks() const override;
    int GetChestsOpenedUnluckyCount(Rarity rarity) const override;
    int GetDaysUnlucky(Rarity rarity) const override;

  private:
    Booster Filled(const Tank& tank, const Booster& configured) const;

    const Variables* variables_;
    std::map<std::string, int> tankCards_;
    std::map<std::string, int> boosterCards_;
    std::map<std::string, int> boosterLevels_;
    std::map<Rarity, int> unluckyChests_;
    std::map<Rarity, int> unluckyDays_;
};

}  // namespace game
