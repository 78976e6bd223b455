// Tanks in the profile: cards and locking, levels and level-ups, skins, the
// selected tank and the rarity pools that chests and daily offers draw from.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/player_data_keys.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"

namespace game {

using engine::Log;
namespace services = profileservices;
namespace keys = profilekeys;

// ---- cards and locking

int PlayerDataManager::GetTankCardCount(const Tank& tank) {
    return TankPrefs::GetInt(keys::Tank(tank, "Cards"), 0);
}

// Limits the count to 0 up to the tank's maximum. The maximum itself is raised to at least 0
// first, since std::clamp needs an upper bound no lower than its lower one.
void PlayerDataManager::SetTankCardCount(const Tank& tank, int count) {
    int max = std::max(0, Config().GetMaxTankCardCount(tank));
    TankPrefs::SetInt(keys::Tank(tank, "Cards"), std::clamp(count, 0, max));
}

void PlayerDataManager::AddTankCards(const std::string& id, int count) {
    const Tank* tank = Config().GetTank(id);
    if (!tank) {
        Log::Warningf("profile: {} cards of unknown tank \"{}\" skipped", count, id);
        return;
    }
    AddTankCards(*tank, count, true);
}

// Adds cards, unlocks the tank and its first skin on the first ones, and then adjusts the daily
// offers if asked. The old count is read before anything is written because both the unlocking and
// the choice between removing and marking an offer depend on it.
void PlayerDataManager::AddTankCards(const Tank& tank, int count, bool updateDailies) {
    const int old = GetTankCardCount(tank);
    const bool firstCards = count > 0 && old == 0;
    if (firstCards) {
        TankPrefs::SetInt(keys::Tank(tank, "_unlocked"), 1);
        UnlockSkin(tank, 0, false);
    }
    // The unclamped sum is kept for the test for a full tank below. With 95 cards, 10 more and a
    // maximum of 100, the sum is 105, the stored count is 100 and the tank counts as full.
    const int64_t sum = int64_t{old} + count;
    SetTankCardCount(tank,
                     static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max())));

    // Only real first cards take a new tank's offer out of sale: adding none
    // must not cost the player the offer.
    const bool madeFull = sum >= Config().GetMaxTankCardCount(tank);
    // Offers change only when the tank has just got its first cards or has reached its maximum.
    // Other additions leave the list alone.
    if (!updateDailies || !HasActiveDailyOffer() || !(firstCards || madeFull)) return;

    // This is a local copy of the list, so the changes take effect only through SetDailyOffers at
    // the end.
    std::vector<ShopItem> offers = GetActiveDailyOffers();
    auto it = std::find_if(offers.begin(), offers.end(),
                           [&](const ShopItem& offer) { return offer.id == tank.id; });
    if (it != offers.end()) {
        // A tank that already had cards and is now full loses its offer. One that had none keeps
        // the entry, shown as bought.
        if (old > 0)
            offers.erase(it);
        else
            it->bought = true;
    }
    SetDailyOffers(offers);
}

// Locking follows the card count and not the "_unlocked" key that AddTankCards writes.
bool PlayerDataManager::IsTankLocked(const Tank& tank) {
    return GetTankCardCount(tank) <= 0;
}

bool PlayerDataManager::HasAllTankCards(const Tank& tank) {
    return GetTankCardCount(tank) >= Config().GetMaxTankCardCount(tank.rarity);
}

// Stops at the first tank without a card. With no tanks configured the result is true.
bool PlayerDataManager::AllTanksUnlocked() {
    for (const Tank& tank : Config().tanks)
        if (GetTankCardCount(tank) < 1) return false;
    return true;
}

// ---- levels

int PlayerDataManager::GetTankUpgradeLevel(const Tank& tank) {
    return TankPrefs::GetInt(keys::Tank(tank, "Level"), 0);
}

// Stores the level as given, without a range check, and saves at once. The level-up methods do the
// checking before they get here.
void PlayerDataManager::SetTankUpgradeLevel(const Tank& tank, int level) {
    TankPrefs::SetInt(keys::Tank(tank, "Level"), level);
    TankPrefs::Save();
}

bool PlayerDataManager::IsTankFullyUpgraded(const Tank& tank) {
    return GetTankUpgradeLevel(tank) >= Config().tankLevelMinMax.max;
}

int PlayerDataManager::GetCoinsNeededForLevelUp(const Tank& tank) {
    return Config().GetTankLevelUpCoins(tank.rarity, GetTankUpgradeLevel(tank));
}

int PlayerDataManager::GetCardsNeededForLevelUp(const Tank& tank) {
    return GetCardsNeededForLevelUp(tank, GetTankUpgradeLevel(tank));
}

int PlayerDataManager::GetCardsNeededForLevelUp(const Tank& tank, int level) {
    return Config().GetTankLevelUpCards(tank.rarity, level);
}

int PlayerDataManager::GetCardsNeededForLevelUpCumulative(const Tank& tank) {
    return Config().GetTankLevelUpCardsCumulative(tank.rarity, GetTankUpgradeLevel(tank));
}

// Cards are compared with the cumulative need for the current level because level-ups never
// subtract cards from the count. A negative price means the level cannot be bought.
bool PlayerDataManager::CanLevelUpTank(const Tank& tank) {
    int coins = GetCoinsNeededForLevelUp(tank);
    return coins >= 0 && GetCoins() >= coins &&
           GetTankCardCount(tank) >= GetCardsNeededForLevelUpCumulative(tank);
}

namespace {

// The shared steps of both level-ups once they have been allowed.
void RaiseTankLevel(const Tank& tank) {
    // The new level is stored before it is reported, so a reporter that reads the profile already
    // sees it.
    const int level = PlayerDataManager::GetTankUpgradeLevel(tank) + 1;
    PlayerDataManager::SetTankUpgradeLevel(tank, level);
    services::LeveledUpTank(tank, level);
    int count = TankPrefs::GetInt("levelUpCount", 0);
    // Counts level-ups over all tanks and stops at 15. The step from 14 to 15 sends the
    // attribution event, and later calls return here, so the event goes out once per profile.
    if (count > 14) return;
    TankPrefs::SetInt("levelUpCount", count + 1);
    if (count + 1 > 14) services::NewAttributionEvent(services::Attribution::TankUpgraded, 15);
}

}  // namespace

// Every refusal comes before TakeCoins, so a failed purchase costs nothing. Cards must be owned
// but are not spent.
bool PlayerDataManager::BuyTankUpgrade(const Tank& tank) {
    if (IsTankFullyUpgraded(tank)) return false;
    const int cards = GetCardsNeededForLevelUpCumulative(tank);
    const int coins = GetCoinsNeededForLevelUp(tank);
    // -1: no price for this level (a missing cost table); never a free level.
    if (coins < 0) return false;
    if (GetCoins() < coins || GetTankCardCount(tank) < cards) return false;
    TakeCoins(coins);
    RaiseTankLevel(tank);
    return true;
}

// Waives only the coins: the level limit and the card need still hold, and a level without a price
// is refused here too.
bool PlayerDataManager::FreeTankUpgrade(const Tank& tank) {
    if (IsTankFullyUpgraded(tank)) return false;
    if (GetCoinsNeededForLevelUp(tank) < 0) return false;
    if (GetTankCardCount(tank) < GetCardsNeededForLevelUpCumulative(tank)) return false;
    RaiseTankLevel(tank);
    return true;
}

int PlayerDataManager::GetTankPossibleLevel(const Tank& tank) {
    return Config().GetTankPossibleLevel(tank, GetTankCardCount(tank));
}

// Takes the strongest single tank, not a sum over tanks. Each tank scores twice its level plus its
// highest booster level: level 3 with boosters at 1 and 4 gives 2 * 3 + 4 = 10.
int PlayerDataManager::GetPowerLevel() {
    const Variables& config = Config();
    int best = 0;
    for (const Tank& tank : config.tanks) {
        int booster = 0;
        for (const Booster& b : config.boosters)
            booster = std::max(booster, GetBoosterLevel(tank, b.type));
        best = std::max(best, 2 * GetTankUpgradeLevel(tank) + booster);
    }
    return best;
}

// ---- skins

int PlayerDataManager::GetSelectedSkin(const Tank& tank) {
    int skin = TankPrefs::GetInt(keys::Tank(tank, "_selectedSkin"), 0);
    // Skin 0 skips the range check, so a tank without skins still returns 0, and callers must
    // check the list before indexing it. A bad stored value is replaced only in the result and
    // stays in the preferences.
    if (skin != 0 && (skin < 0 || skin >= static_cast<int>(tank.tankSkins.size()))) {
        Log::Warningf("profile: {} has no skin {}; the first skin is used", tank.id, skin);
        return 0;
    }
    return skin;
}

void PlayerDataManager::SetSelectedSkin(const Tank& tank, int skin) {
    TankPrefs::SetInt(keys::Tank(tank, "_selectedSkin"), skin);
}

// The index is not checked against the tank's skins. One that was never unlocked simply reads as
// locked.
bool PlayerDataManager::SkinLocked(const Tank& tank, int skin) {
    return TankPrefs::GetInt(keys::Skin(tank, skin), 0) == 0;
}

void PlayerDataManager::UnlockSkin(const Tank& tank, int skin, bool save) {
    TankPrefs::SetInt(keys::Skin(tank, skin), 1);
    if (save) TankPrefs::Save();
}

// The index is checked before any coins are taken, and the skin is unlocked only after TakeCoins
// has succeeded. That unlock saves at once, so the purchase does not wait for a later save.
bool PlayerDataManager::BuySkin(const Tank& tank, int skinIndex) {
    if (skinIndex < 0 || skinIndex >= static_cast<int>(tank.tankSkins.size())) {
        Log::Warningf("profile: {} has no skin {} to buy", tank.id, skinIndex);
        return false;
    }
    const TankSkin& skin = tank.tankSkins[skinIndex];
    if (!TakeCoins(skin.price)) return false;
    services::BoughtWithSoftCurrency("skin", skin.name, skin.price);
    UnlockSkin(tank, skinIndex, true);
    return true;
}

// ---- selected tank

int PlayerDataManager::GetSelectedTank() {
    int index = TankPrefs::GetInt("selectedTank", 0);
    // The stored number is a garage position, not an index into the tank list. Position 0 is
    // returned unchecked, so GetGarageTank can still give null for it when the garage order is
    // empty or its first entry is invalid.
    if (index != 0 && !GetGarageTank(index)) {
        Log::Warningf("profile: selected garage position {} does not exist; the first is used",
                      index);
        return 0;
    }
    return index;
}

void PlayerDataManager::SetSelectedTank(int index) {
    TankPrefs::SetInt("selectedTank", index);
}

// Goes through two indexes: with tankOrder {2, 0, 1}, position 0 leads to tanks[2]. Both are
// range-checked, and a bad one gives null. The pointer refers into the configuration, which keeps
// ownership.
const Tank* PlayerDataManager::GetGarageTank(int index) {
    const Variables& config = Config();
    if (index < 0 || index >= static_cast<int>(config.tankOrder.size())) return nullptr;
    int at = config.tankOrder[index];
    if (at < 0 || at >= static_cast<int>(config.tanks.size())) return nullptr;
    return &config.tanks[at];
}

// ---- pools

TankPool PlayerDataManager::GetNonMaxedTanks() {
    TankPool pool;
    for (const Tank& tank : Config().tanks) {
        // The cast turns a negative rarity into a very large number, so the one test below skips
        // values out of range on both sides.
        auto r = static_cast<size_t>(tank.rarity);
        if (r >= pool.lists.size()) continue;
        if (!HasAllTankCards(tank)) pool.lists[r].push_back(&tank);
    }
    return pool;
}

// Starts from the tanks that are not full and drops the locked ones. Together with
// GetTanksWithNoCards it splits that pool in two, so a full tank is in neither half.
TankPool PlayerDataManager::GetTanksWithOwnedCards() {
    TankPool pool = GetNonMaxedTanks();
    for (auto& list : pool.lists)
        std::erase_if(list, [](const Tank* t) { return IsTankLocked(*t); });
    return pool;
}

TankPool PlayerDataManager::GetTanksWithNoCards() {
    TankPool pool = GetNonMaxedTanks();
    for (auto& list : pool.lists)
        std::erase_if(list, [](const Tank* t) { return !IsTankLocked(*t); });
    return pool;
}

}  // namespace game
