/*
 * Answers questions about a player's cards from counts held in memory. Tank queries start from the
 * tanks that can still gain cards and filter that pool by cards owned. Booster queries copy the
 * configured records and fill in the player's numbers, matched by an id built from tank name and
 * booster type. The ids and the owned tanks' boosters are kept after the first request, so the
 * configuration's tables must not change after that.
 */
#include "core/collection_snapshot.h"

#include <cctype>

#include "core/variables.h"

namespace game {

namespace {
// A key that was never set counts as 0, so unknown tanks and boosters read as not owned.
int Lookup(const std::unordered_map<std::string, int>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}
}  // namespace

std::string CollectionSnapshot::BoosterId(const Tank& tank, BoosterGameplayType type) {
    std::string id;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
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

// The pool points into the configuration's own records, hence the loop by reference; a copy would
// leave dangling pointers.
TankPool CollectionSnapshot::GetNonMaxedTanks() const {
    TankPool pool;
    for (const auto& t : variables_->tanks)
        if (GetTankCardCount(t) < variables_->GetMaxTankCardCount(t.rarity))
            pool[t.rarity].push_back(&t);
    return pool;
}

// Maxed tanks are already gone from the starting pool, so a fully collected tank is absent here
// although its cards are owned.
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

// Works by address, not by id: a copy of a configured tank gets the size of the table, which makes
// Filled build the id afresh.
size_t CollectionSnapshot::TankIndex(const Tank& tank) const {
    const auto& all = variables_->tanks;
    if (&tank >= all.data() && &tank < all.data() + all.size())
        return static_cast<size_t>(&tank - all.data());
    return all.size();  // not one of the configuration's records
}

const std::string& CollectionSnapshot::CachedBoosterId(size_t tankIndex,
                                                       size_t boosterIndex) const {
    const auto& tanks = variables_->tanks;
    const auto& boosters = variables_->boosters;
    if (boosterIds_.size() != tanks.size() * boosters.size()) {
        boosterIds_.clear();
        for (const auto& t : tanks)
            for (const auto& b : boosters) boosterIds_.push_back(BoosterId(t, b.type));
    }
    // Rows are tanks: with 3 boosters, tank 2 and booster 1 give 2 * 3 + 1 = 7.
    return boosterIds_[tankIndex * boosters.size() + boosterIndex];
}

Booster CollectionSnapshot::Filled(const Tank& tank, size_t tankIndex, size_t boosterIndex) const {
    const Booster& configured = variables_->boosters[boosterIndex];
    Booster b(configured);
    b.tankName = tank.name;
    b.id = tankIndex < variables_->tanks.size() ? CachedBoosterId(tankIndex, boosterIndex)
                                                : BoosterId(tank, configured.type);
    b.Level = Lookup(boosterLevels_, b.id);
    b.Count = Lookup(boosterCards_, b.id);
    b.NextLevelCount = variables_->GetBoosterCardCountNextLevel(b.Level);
    // At level 0 this asks for level -1.
    b.ThisLevelCount = variables_->GetBoosterCardCountNextLevel(b.Level - 1);
    b.MaxLevel = b.NextLevelCount == -1;
    b.MaxCount = variables_->GetBoosterCardCountMax();
    return b;
}

std::vector<Booster> CollectionSnapshot::GetTankBoosters(const Tank& tank) const {
    std::vector<Booster> out;
    out.reserve(variables_->boosters.size());
    size_t ti = TankIndex(tank);
    for (size_t k = 0; k < variables_->boosters.size(); ++k) out.push_back(Filled(tank, ti, k));
    return out;
}

std::vector<Booster> CollectionSnapshot::GetBoostersForOwnedTanks() const {
    if (ownedBoostersValid_) return ownedBoosters_;
    ownedBoosters_.clear();
    const auto& tanks = variables_->tanks;
    for (size_t ti = 0; ti < tanks.size(); ++ti) {
        if (GetTankCardCount(tanks[ti]) <= 0) continue;
        for (size_t k = 0; k < variables_->boosters.size(); ++k) {
            Booster f = Filled(tanks[ti], ti, k);
            // Boosters already at the maximum count are left out, since further cards would be of
            // no use.
            if (f.Count != f.MaxCount) ownedBoosters_.push_back(std::move(f));
        }
    }
    ownedBoostersValid_ = true;
    return ownedBoosters_;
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
