#pragma once
// A PlayerCollection held in memory: card counts and levels per tank and per
// booster id, and the chest luck counters. Chest previews, tests and the
// balance model use it; it reads the tank and booster tables from the given
// configuration, which must outlive it.
#include <map>
#include <string>
#include <unordered_map>

#include "core/player_collection.h"

namespace game {

class Variables;

class CollectionSnapshot : public PlayerCollection {
  public:
    explicit CollectionSnapshot(const Variables& variables) : variables_(&variables) {}

    // A booster's id: the tank's name in lower case followed by the booster type's name.
    static std::string BoosterId(const Tank& tank, BoosterGameplayType type);

    void SetTankCards(const std::string& tankId, int cards) {
        tankCards_[tankId] = cards;
        ownedBoostersValid_ = false;
    }
    void SetBoosterCards(const std::string& boosterId, int cards) {
        boosterCards_[boosterId] = cards;
        ownedBoostersValid_ = false;
    }
    void SetBoosterLevel(const std::string& boosterId, int level) {
        boosterLevels_[boosterId] = level;
        ownedBoostersValid_ = false;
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
    Booster Filled(const Tank& tank, size_t tankIndex, size_t boosterIndex) const;
    const std::string& CachedBoosterId(size_t tankIndex, size_t boosterIndex) const;
    size_t TankIndex(const Tank& tank) const;

    const Variables* variables_;
    std::unordered_map<std::string, int> tankCards_;
    std::unordered_map<std::string, int> boosterCards_;
    std::unordered_map<std::string, int> boosterLevels_;
    mutable std::vector<std::string> boosterIds_;  // [tank * boosters + booster], on first use
    // Chests ask for the owned tanks' boosters again and again; kept until a count changes.
    mutable std::vector<Booster> ownedBoosters_;
    mutable bool ownedBoostersValid_ = false;
    std::map<Rarity, int> unluckyChests_;
    std::map<Rarity, int> unluckyDays_;
};

}  // namespace game
