// Boosters in the profile: every tank has its own copy of each booster type,
// with cards, a level bought for coins and one selection per tank.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/collection_snapshot.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"

namespace game {

using engine::Log;
namespace services = profileservices;

namespace {

// Fills the player fields that follow from Level and Count.
void FillDerived(Booster& b) {
    const Variables& config = PlayerDataManager::Config();
    b.NextLevelCount = config.GetBoosterCardCountNextLevel(b.Level);
    // At level 0 this asks for level -1, so the lookup has to accept one below the first level.
    b.ThisLevelCount = config.GetBoosterCardCountNextLevel(b.Level - 1);
    // The lookup answers -1 when there is no further level.
    b.MaxLevel = b.NextLevelCount == -1;
    b.MaxCount = config.GetBoosterCardCountMax();
}

// The booster type and tank named by a booster id: the configured ones whose
// ids occur in it, the last match winning.
struct ParsedBoosterId {
    // Stays None when no configured booster id occurs in the text.
    BoosterGameplayType type = BoosterGameplayType::None;
    const Tank* tank = nullptr;
};

// Changes ASCII letters only, so the result does not depend on the locale and other bytes pass
// through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Tank names are lowered before the search but the id is not, so an id has to carry the tank's
// name in lower case to be recognised.
ParsedBoosterId ParseBoosterId(const std::string& id) {
    const Variables& config = PlayerDataManager::Config();
    ParsedBoosterId parsed;
    for (const Booster& b : config.boosters)
        // An empty configured id would match every text.
        if (!b.id.empty() && id.find(b.id) != std::string::npos) parsed.type = b.type;
    const Tank* named = nullptr;
    for (const Tank& t : config.tanks) {
        std::string name = Lower(t.name);
        if (!name.empty() && id.find(name) != std::string::npos) named = &t;
    }
    // An id that names no tank falls back to Viper. The lookup can still come back null, which
    // GetBoosterFromId checks.
    parsed.tank = config.GetTank(named ? named->type : PlayerTankType::Viper);
    return parsed;
}

}  // namespace

std::string PlayerDataManager::GetBoosterId(const Tank& tank, BoosterGameplayType type) {
    return CollectionSnapshot::BoosterId(tank, type);
}

Booster PlayerDataManager::GetBooster(const Tank& tank, BoosterGameplayType type) {
    Booster b = Config().GetBooster(type);
    b.tankName = tank.name;
    // Replaces the configured id with the one for this tank. It is the prefix of the stored keys,
    // so it must be set before the two reads below.
    b.id = GetBoosterId(tank, type);
    b.Level = TankPrefs::GetInt(b.id + "Level", 0);
    b.Count = TankPrefs::GetInt(b.id + "Count", 0);
    FillDerived(b);
    return b;
}

Booster PlayerDataManager::GetBoosterFromId(const std::string& id) {
    ParsedBoosterId parsed = ParseBoosterId(id);
    if (!parsed.tank) {
        Log::Warningf("profile: booster \"{}\" names no configured tank", id);
        // Nothing stored is read here: the level and count are those of the configured record.
        Booster b = Config().GetBooster(parsed.type);
        FillDerived(b);
        return b;
    }
    return GetBooster(*parsed.tank, parsed.type);
}

// Builds a record for a given level and count without touching the stored profile. Only the type
// is taken from the id; the record keeps the configured id.
Booster PlayerDataManager::SetUpBooster(const std::string& id, int level, int count) {
    Booster b = Config().GetBooster(ParseBoosterId(id).type);
    b.Level = level;
    b.Count = count;
    FillDerived(b);
    return b;
}

int PlayerDataManager::GetBoosterLevel(const std::string& id) {
    return TankPrefs::GetInt(id + "Level", 0);
}

int PlayerDataManager::GetBoosterLevel(const Tank& tank, BoosterGameplayType type) {
    return GetBoosterLevel(GetBoosterId(tank, type));
}

int PlayerDataManager::GetBoosterCardCount(const std::string& id) {
    return TankPrefs::GetInt(id + "Count", 0);
}

void PlayerDataManager::AddBoosterLevel(const std::string& id) {
    // The size is made signed before subtracting, so an empty table gives -1 and the level is
    // stored as 0. With five entries the top is 4, and level 4 stays 4.
    const int top = static_cast<int>(Config().boosterCardsPerLevelUp.size()) - 1;
    TankPrefs::SetInt(id + "Level", std::max(0, std::min(GetBoosterLevel(id) + 1, top)));
}

void PlayerDataManager::AddBoosterCards(const std::string& id, int count) {
    const int old = GetBoosterCardCount(id);
    // The first cards mark the booster as new; later ones leave the flag alone.
    if (old == 0) SetBoosterSeen(id, false);
    // Summed in 64 bits and capped: with a maximum of 100, 95 cards plus 10 store 100. The service
    // call below is still given the full 10.
    const int64_t sum = std::min<int64_t>(int64_t{old} + count, Config().GetBoosterCardCountMax());
    TankPrefs::SetInt(id + "Count",
                      static_cast<int>(std::max<int64_t>(sum, std::numeric_limits<int>::min())));
    services::BoosterCardsRewarded(id, count);
}

void PlayerDataManager::SetBoosterSeen(const std::string& id, bool val) {
    TankPrefs::SetInt(id + "Seen", val ? 1 : 0);
}

bool PlayerDataManager::GetBoosterSeen(const std::string& id) {
    // A missing flag reads as seen, so a booster that never got cards is not shown as new.
    return TankPrefs::GetInt(id + "Seen", 1) == 1;
}

// Needs a cost entry for the next level, a next level to reach and enough cards. With five costs,
// level 4 fails because 5 is not below 5.
bool PlayerDataManager::CanLevelUpBooster(const std::string& id) {
    const Variables& config = Config();
    const int level = GetBoosterLevel(id);
    const int need = config.GetBoosterCardCountNextLevel(level);
    return level + 1 < static_cast<int>(config.boosterLevelUpCosts.size()) && need >= 0 &&
           GetBoosterCardCount(id) >= need;
}

// The same test on the record's own fields, so it judges the values it was filled with and not the
// stored ones.
bool PlayerDataManager::CanLevelUpBooster(const Booster& b) {
    return b.Level + 1 < static_cast<int>(Config().boosterLevelUpCosts.size()) &&
           b.NextLevelCount >= 0 && b.Count >= b.NextLevelCount;
}

// Every check comes before the coins are taken, and taking them is the last step that can fail, so
// a level is added only when paid for. priceCount stays 0 on each false return. The booster's
// cards are compared with the threshold, not spent.
bool PlayerDataManager::BuyBooster(const std::string& id, int& priceCount) {
    priceCount = 0;
    if (!CanLevelUpBooster(id)) return false;
    const Variables& config = Config();
    // Read before AddBoosterLevel changes it; the price and the card figures below belong to the
    // level being left.
    const int level = GetBoosterLevel(id);
    const int price = config.GetBoosterLevelUpPriceForNextLevel(level);
    if (price < 0) return false;
    if (!TakeCoins(price)) return false;
    AddBoosterLevel(id);
    TankPrefs::Save();
    services::BoughtWithSoftCurrency("booster", id, price);
    // Reports the cards between two thresholds: with 10 for the level before and 25 for this one,
    // 15.
    services::BoosterUpgraded(id, config.GetBoosterCardCountNextLevel(level) -
                                      config.GetBoosterCardCountNextLevel(level - 1));
    priceCount = price;
    return true;
}

std::vector<Booster> PlayerDataManager::GetTankBoosters(const Tank& tank) {
    std::vector<Booster> out;
    for (const Booster& b : Config().boosters) out.push_back(GetBooster(tank, b.type));
    return out;
}

std::vector<Booster> PlayerDataManager::GetBoostersForOwnedTanks() {
    std::vector<Booster> out;
    const Variables& config = Config();
    for (const Tank& tank : config.tanks) {
        if (GetTankCardCount(tank) < 1) continue;
        for (const Booster& configured : config.boosters) {
            Booster b = GetBooster(tank, configured.type);
            // AddBoosterCards caps the count at the maximum, so equality means full.
            if (b.Count != b.MaxCount) out.push_back(std::move(b));
        }
    }
    return out;
}

std::string PlayerDataManager::GetSelectedBoosterId(const Tank& tank) {
    return TankPrefs::GetString(tank.id + "selectedBooster", "");
}

Booster PlayerDataManager::GetSelectedBooster(const Tank& tank) {
    return GetBooster(GetSelectedBoosterId(tank));
}

// Returns true only when the stored choice changes: a locked tank, a booster without cards or the
// booster already selected gives false.
bool PlayerDataManager::SetSelectedBooster(const Tank& tank, const std::string& id) {
    if (IsTankLocked(tank)) return false;
    if (GetBoosterCardCount(id) <= 0) return false;
    Booster current = GetSelectedBooster(tank);
    if (current.type != BoosterGameplayType::None && current.id == id) return false;
    TankPrefs::SetString(tank.id + "selectedBooster", id);
    return true;
}

// Rebuilds every configured id and compares whole strings, so it is stricter than the substring
// search of ParseBoosterId.
bool PlayerDataManager::IsKnownBoosterId(const std::string& id) {
    const Variables& config = Config();
    for (const Tank& tank : config.tanks)
        for (const Booster& b : config.boosters)
            if (GetBoosterId(tank, b.type) == id) return true;
    return false;
}

}  // namespace game
