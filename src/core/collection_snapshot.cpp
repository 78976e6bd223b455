#include "core/collection_snapshot.h"

#include <cctype>

#include "core/variables.h"

namespace game {

namespace {
int Lookup(const std::map<std::string, int>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}
}  // namespace

std::string CollectionSnapshot::BoosterId(const Tank& tank, BoosterGameplayType type) {
    std::string id;
    for (char c : tank.name) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    id += EnumName(type);
    return id;
}

int CollectionSnapshot::BoosterCards(const std::string& boosterId) const {
    return Lookup(boosterCards_, boosterId);
}

int CollectionSnapshot::GetTankCardCount(const Tank& tank) const {
    return Lookup(tankCards_, tank.id);
}

TankPool CollectionSnapshot::GetNonMaxedTanks() const {
    TankPool pool;
    for (const auto& t : variables_->tanks)
        if (GetTankCardCount(t) < variables_->GetMaxTankCardCount(t.rarity))
            pool[t.rarity].push_back(&t);
    return pool;
}

TankPool CollectionSnapshot::GetTanksWithOwnedCards() const {
    TankPool pool = GetNonMaxedTanks();
    for (auto& list : pool.lists)
        std::erase_if(list, [&](const Tank* t) { return GetTankCardCount(*t) <= 0; });
    return pool;
}

TankPool CollectionSnapshot::GetTanksWithNoCards() const {
    TankPool pool = GetNonMaxedTanks();
    for (auto& list : pool.lists)
        std::erase_if(list, [&](const Tank* t) { return GetTankCardCount(*t) > 0; });
    return pool;
}

Booster CollectionSnapshot::Filled(const Tank& tank, const Booster& configured) const {
    Booster b(configured);
    b.tankName = tank.name;
    b.id = BoosterId(tank, configured.type);
    b.Level = Lookup(boosterLevels_, b.id);
    b.Count = Lookup(boosterCards_, b.id);
    b.NextLevelCount = variables_->GetBoosterCardCountNextLevel(b.Level);
    b.ThisLevelCount = variables_->GetBoosterCardCountNextLevel(b.Level - 1);
    b.MaxLevel = b.NextLevelCount == -1;
    b.MaxCount = variables_->GetBoosterCardCountMax();
    return b;
}

std::vector<Booster> CollectionSnapshot::GetTankBoosters(const Tank& tank) const {
    std::vector<Booster> out;
    out.reserve(variables_->boosters.size());
    for (const auto& b : variables_->boosters) out.push_back(Filled(tank, b));
    return out;
}

std::vector<Booster> CollectionSnapshot::GetBoostersForOwnedTanks() const {
    std::vector<Booster> out;
    for (const auto& t : variables_->tanks) {
        if (GetTankCardCount(t) <= 0) continue;
        for (const auto& b : variables_->boosters) {
            Booster f = Filled(t, b);
            if (f.Count != f.MaxCount) out.push_back(std::move(f));
        }
    }
    return out;
}

int CollectionSnapshot::GetChestsOpenedUnluckyCount(Rarity rarity) const {
    auto it = unluckyChests_.find(rarity);
    return it == unluckyChests_.end() ? 0 : it->second;
}

int CollectionSnapshot::GetDaysUnlucky(Rarity rarity) const {
    auto it = unluckyDays_.find(rarity);
    return it == unluckyDays_.end() ? 0 : it->second;
}

}  // namespace game
