// Tank and booster lookups, level-up costs and card values.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/player_collection.h"
#include "core/variables.h"
#include "engine/mathf.h"

namespace game {

// Gives the position in tanks, which is what GetTankGarageIndex takes; GetTank(int) expects a
// garage position instead.
int Variables::GetTankIndex(const std::string& id) const {
    for (size_t i = 0; i < tanks.size(); ++i)
        if (tanks[i].id == id) return static_cast<int>(i);
    return -1;
}

int Variables::GetTankGarageIndex(int tanksIndex) const {
    for (size_t i = 0; i < tankOrder.size(); ++i)
        if (tankOrder[i] == tanksIndex) return static_cast<int>(i);
    return -1;
}

const Tank& Variables::GetTank(int index) const {
    // Two steps, both checked: with tankOrder 2, 0, 1, garage position 0 is tanks[2]. A tankOrder
    // entry that points outside tanks throws just like a bad position.
    return tanks.at(tankOrder.at(index));
}

// The pointer leads into tanks, so the caller does not own it, and it lasts only while that vector
// is unchanged.
const Tank* Variables::GetTank(const std::string& id) const {
    for (const auto& t : tanks)
        if (t.id == id) return &t;
    return nullptr;
}

const Tank* Variables::GetTank(PlayerTankType type) const {
    for (const auto& t : tanks)
        if (t.type == type) return &t;
    return nullptr;
}

bool Variables::IsValidTankId(const std::string& id) const {
    return GetTank(id) != nullptr;
}

const Tank& Variables::GetRandomTank(engine::Rng& rng) const {
    // A reference has to name a real tank, so an empty table throws rather than giving a null
    // result.
    if (tanks.empty()) throw std::out_of_range("no tanks configured");
    return tanks[rng.Range(0, static_cast<int>(tanks.size()))];
}

const Tank& Variables::GetRandomTank(Rarity rarity, engine::Rng& rng) const {
    // Matching tanks are gathered first so that each has the same chance, wherever it stands in
    // the table.
    std::vector<const Tank*> of;
    for (const auto& t : tanks)
        if (t.rarity == rarity) of.push_back(&t);
    if (of.empty()) throw std::out_of_range("no tank of that rarity");
    return *of[rng.Range(0, static_cast<int>(of.size()))];
}

const Tank* Variables::FindTankFromProduct(const std::vector<std::string>* payoutSubtypes) const {
    if (!payoutSubtypes) return nullptr;
    for (const auto& subtype : *payoutSubtypes) {
        if (subtype.find("tank") == std::string::npos) continue;
        std::string id = subtype;
        // Removes every "Cards", 5 letters each, so "tank3Cards" becomes "tank3". Both searches
        // are case-sensitive.
        for (size_t at; (at = id.find("Cards")) != std::string::npos;) id.erase(at, 5);
        // The first subtype that contains "tank" settles the result: if its id is unknown, null is
        // returned and later subtypes are not tried.
        return GetTank(id);
    }
    return nullptr;
}

// Takes the largest value of each stat on its own, so the result may mix several tanks and match
// none of them. Only maxStep is filled in; the rest keeps its default values.
TankProgression Variables::GetMaxProgression() const {
    TankProgression out;
    auto& m = out.maxStep;
    for (const auto& t : tanks) {
        const auto& s = t.progression.maxStep;
        m.damage = std::max(m.damage, s.damage);
        m.reloadTime = std::max(m.reloadTime, s.reloadTime);
        m.health = std::max(m.health, s.health);
        m.acceleration = std::max(m.acceleration, s.acceleration);
        m.maxSpeed = std::max(m.maxSpeed, s.maxSpeed);
        m.dps = std::max(m.dps, s.dps);
    }
    m.brake = 0;
    return out;
}

const TankRarityProgression* Variables::GetTankLevelUpRequirements(Rarity rarity) const {
    for (const auto& p : tankRarityProgression)
        if (p.rarity == rarity) return &p;
    return nullptr;
}

// Levels count from 0, so a table of 5 card costs has top level 4. An empty table gives -1, the
// same as a missing one.
int Variables::GetMaxTankUpgradeLevel(const Tank& tank) const {
    const auto* table = GetTankLevelUpRequirements(tank.rarity);
    return table ? static_cast<int>(table->levelUpCostCards.size()) - 1 : -1;
}

int Variables::GetMaxTankUpgradeLevel(const std::string& tankId) const {
    const Tank* t = GetTank(tankId);
    return t ? GetMaxTankUpgradeLevel(*t) : -1;
}

int Variables::GetTankLevelUpCoins(Rarity rarity, int level) const {
    const auto* table = GetTankLevelUpRequirements(rarity);
    // The level has to pass both the configured level range and the table's own length. The -1
    // keeps "no such step" apart from a step that costs 0.
    if (!table || !tankLevelMinMax.ContainsExclusive(level)) return -1;
    if (level < 0 || level >= static_cast<int>(table->levelUpCostCoins.size())) return -1;
    return table->levelUpCostCoins[level];
}

int Variables::GetTankLevelUpCards(Rarity rarity, int level) const {
    const auto* table = GetTankLevelUpRequirements(rarity);
    if (!table || !tankLevelMinMax.ContainsExclusive(level)) return -1;
    if (level < 0 || level >= static_cast<int>(table->levelUpCostCards.size())) return -1;
    return table->levelUpCostCards[level];
}

// Adds the costs from entry 0 up to and including the given level. With costs 1, 2, 4, level 1
// gives 3. Levels past the range are cut to its maximum minus 1, and a negative level gives 0.
int Variables::GetTankLevelUpCardsCumulative(Rarity rarity, int level) const {
    if (level > tankLevelMinMax.max - 1) level = tankLevelMinMax.max - 1;
    if (level < 0) return 0;
    const auto* table = GetTankLevelUpRequirements(rarity);
    if (!table) return 0;
    int sum = 0;
    for (int i = 0; i <= level && i < static_cast<int>(table->levelUpCostCards.size()); ++i)
        sum += table->levelUpCostCards[i];
    return sum;
}

int Variables::GetTankPossibleLevel(const Tank& tank, int cards) const {
    // The stored configuration takes precedence over this object, so a call on a separate
    // Variables reads the stored table whenever one is set.
    const Variables* v = instance() ? instance() : this;
    const auto* table = v->GetTankLevelUpRequirements(tank.rarity);
    if (!table) return 0;
    int sum = 0;
    for (size_t i = 0; i < table->levelUpCostCards.size(); ++i) {
        sum += table->levelUpCostCards[i];
        // The test is strict, so cards that exactly meet a total count as enough. With costs 1, 2,
        // 4, the running sums are 1, 3, 7: 2 cards give level 1, 3 cards give level 2, and 7 or
        // more leave the loop for the top level 2.
        if (sum > cards) return static_cast<int>(i);
    }
    // All the cards are held: the tank reaches its top level, not level 0.
    return std::max(0, static_cast<int>(table->levelUpCostCards.size()) - 1);
}

// Sums the whole table without the level range that limits GetTankLevelUpCardsCumulative.
int Variables::GetMaxTankCardCount(Rarity rarity) const {
    const auto* table = GetTankLevelUpRequirements(rarity);
    if (!table) return 0;
    int sum = 0;
    for (int c : table->levelUpCostCards) sum += c;
    return sum;
}

// The first tank of the rarity speaks for all of them. The chest code uses this value when it pays
// coins in place of a tank card.
int Variables::GetTankCardCoinValue(Rarity tankRarity) const {
    for (const auto& t : tanks)
        if (t.rarity == tankRarity) return t.coinValue;
    return 0;
}

int Variables::GetTankGemValue(const Tank& tank) const {
    const auto* table = GetTankLevelUpRequirements(tank.rarity);
    float g = table ? table->cardGemValue : 0.0f;
    float value = g * dollarGemValue * premiumOfferMultiplier;
    // Under the default rounding mode, halves go to the even number: 2.5 becomes 2 and 3.5 becomes
    // 4. Converting through SaturatingInt keeps a NaN or oversized product from being an undefined
    // cast.
    return SaturatingInt(std::nearbyint(static_cast<double>(value)));
}

// Returns a copy, so changing its level or count leaves the configuration untouched; an unknown
// type gives a default Booster.
Booster Variables::GetBooster(BoosterGameplayType type) const {
    for (const auto& b : boosters)
        if (b.type == type) return Booster(b);
    return Booster();
}

int Variables::GetBoosterCardCountNextLevel(int currentLevel) const {
    // The table is read at the level being reached, so a booster at level 0 needs entry 1.
    int next = currentLevel + 1;
    if (next < 0 || next >= static_cast<int>(boosterCardsPerLevelUp.size())) return -1;
    return boosterCardsPerLevelUp[next];
}

bool Variables::CanUpgradeBooster(const Booster& booster) const {
    int need = GetBoosterCardCountNextLevel(booster.Level);
    // The -1 must be ruled out first, because any count from 0 up would pass as enough at the top
    // level.
    return need != -1 && booster.Count >= need;
}

int Variables::GetBoosterCardCountMax() const {
    return boosterCardsPerLevelUp.empty() ? 0 : boosterCardsPerLevelUp.back();
}

int Variables::GetBoosterLevelUpPriceForNextLevel(int currentLevel) const {
    int next = currentLevel + 1;
    if (next < 0 || next >= static_cast<int>(boosterLevelUpCosts.size())) return -1;
    return boosterLevelUpCosts[next];
}

int Variables::GetBoosterPossibleLevel(const std::string& /*boosterId*/, int cards) const {
    int sum = 0;
    for (size_t i = 0; i < boosterCardsPerLevelUp.size(); ++i) {
        sum += boosterCardsPerLevelUp[i];
        if (sum > cards) return static_cast<int>(i);
    }
    return 0;
}

int Variables::GetBoosterRewardTypeCount(engine::Rng& rng) const {
    return rng.Range(1, 4);
}

int Variables::GetBoosterCardRewardCount(engine::Rng& rng) const {
    // The upper end is left out, hence the + 1: a maximum of 5 gives 1 to 5. A maximum of 0 or
    // less is raised to 1, so the result is then 1.
    return rng.Range(1, std::max(1, maxCardsInReward) + 1);
}

Booster Variables::GetRandomBooster(const PlayerCollection& player, engine::Rng& rng) const {
    if (boosters.empty()) return Booster();
    bool firstHasCards = false;
    if (!tanks.empty()) {
        // The first tank is the first in the tanks table, not the first garage position.
        auto own = player.GetTankBoosters(tanks.front());
        firstHasCards = !own.empty() && own.front().Count > 0;
    }
    return Booster(boosters[RandomBoosterIndex(firstHasCards, rng)]);
}

// Both callers make sure boosters is not empty, as the 0 returned here would otherwise point at
// nothing. With 4 boosters the random case gives 0, 1 or 2.
size_t Variables::RandomBoosterIndex(bool firstHasCards, engine::Rng& rng) const {
    if (!firstHasCards) return 0;
    // The last configured booster is never chosen here.
    return static_cast<size_t>(rng.Range(0, static_cast<int>(boosters.size()) - 1));
}

// Shares its index choice with GetRandomBooster, so the coins stand for a booster that function
// could have returned. The flag comes from the caller, which lets a chest work it out once for all
// its draws.
int Variables::RandomBoosterCoinValue(bool firstHasCards, engine::Rng& rng) const {
    return boosters.empty() ? 0 : boosters[RandomBoosterIndex(firstHasCards, rng)].coinValue;
}

}  // namespace game
