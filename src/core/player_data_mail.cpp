// Mailbox rewards (shown and silent claims), the garage's bundle gate, the
// rating prompt, the no-ads offer counters and the free boss-rush flag.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "core/backend_protocol.h"
#include "core/player_data_keys.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/system_info.h"

namespace game {

using engine::Log;
namespace services = profileservices;
namespace keys = profilekeys;

namespace {

// A mail brings its rarity as a plain int, which has to be in range before AddRewardItem casts it
// to Rarity.
bool IsRarity(int value) {
    return value >= 0 && value < kRarityCount;
}

// Used for balances after a deduction: below zero becomes 0, and above the int range becomes the
// largest int.
int Floor0(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// The level a booster's cards hold: the highest level whose card count is
// owned (the table counts the cards needed in total).
int BoosterLevelHeld(int cards) {
    const auto& table = PlayerDataManager::Config().boosterCardsPerLevelUp;
    int level = 0;
    // The loop runs through the whole table and keeps the last match, so the table has to rise.
    // With 0, 2, 5, 10 and 6 cards, entries 0 to 2 match and the level is 2. If nothing matches,
    // the level is 0.
    for (size_t n = 0; n < table.size(); ++n)
        if (table[n] <= cards) level = static_cast<int>(n);
    return level;
}

// A reward's target, checked before anything is granted.
bool RewardTargetKnown(const BackendReward& item) {
    switch (static_cast<RewardType>(item.type)) {
        case RewardType::Chest:
            if (IsRarity(item.rarity)) return true;
            Log::Warningf("profile: mail chest of rarity {} skipped", item.rarity);
            return false;
        case RewardType::TankCard:
            if (PlayerDataManager::Config().GetTank(item.data)) return true;
            Log::Warningf("profile: mail cards of unknown tank \"{}\" skipped", item.data);
            return false;
        case RewardType::BoosterCard:
            if (PlayerDataManager::IsKnownBoosterId(item.data)) return true;
            Log::Warningf("profile: mail cards of unknown booster \"{}\" skipped", item.data);
            return false;
        // Coins and gems have no target to look up. Unknown types pass as well and then fall
        // through the default branches of the callers without effect.
        default:
            return true;
    }
}

}  // namespace

// ---- rewards

void PlayerDataManager::ApplyNegativeReward(const BackendReward& item) {
    switch (static_cast<RewardType>(item.type)) {
        case RewardType::Coin:
            // The amount is negative, so adding it deducts: 30 coins and an amount of -50 give 0,
            // not -20. Writing the balance directly leaves the spending totals and their events
            // alone, which TakeCoins would change.
            TankPrefs::SetInt(keys::Coins, Floor0(int64_t{GetCoins()} + item.amount));
            break;
        case RewardType::Gem:
            TankPrefs::SetInt(keys::Gems, Floor0(int64_t{GetGems()} + item.amount));
            break;
        case RewardType::TankCard: {
            const Tank* tank = Config().GetTank(item.data);
            if (!tank) return;
            const int cards = Floor0(int64_t{GetTankCardCount(*tank)} + item.amount);
            SetTankCardCount(*tank, cards);
            // Taking cards away never raises a level that was bought.
            SetTankUpgradeLevel(*tank,
                                std::min(GetTankUpgradeLevel(*tank), GetTankPossibleLevel(*tank)));
            // With its last card gone the tank is locked again. The clamp above has already turned
            // a negative count into 0.
            if (cards <= 0) TankPrefs::SetInt(keys::Tank(*tank, "_unlocked"), 0);
            break;
        }
        case RewardType::BoosterCard: {
            const int cards = Floor0(int64_t{GetBoosterCardCount(item.data)} + item.amount);
            TankPrefs::SetInt(item.data + "Count", cards);
            // The level follows the cards down but not up. With a table of 0, 2, 5, a booster at
            // level 2 with 6 cards that loses 3 keeps 3 cards, which hold level 1, so it drops to
            // 1.
            const int level = std::min(GetBoosterLevel(item.data), BoosterLevelHeld(cards));
            TankPrefs::SetInt(item.data + "Level", std::max(0, level));
            break;
        }
        default:
            break;
    }
}

void PlayerDataManager::AddRewardItem(const BackendReward& item) {
    if (!RewardTargetKnown(item)) return;
    const auto type = static_cast<RewardType>(item.type);
    // Chests are kept out of the deduction path because there is no chest balance to reduce; a
    // negative amount makes the loop below run zero times.
    if (item.amount < 0 && type != RewardType::Chest) {
        ApplyNegativeReward(item);
        return;
    }
    switch (type) {
        case RewardType::Coin:
            // Coins, gems and cards are granted here without asking for a save, which is left to
            // the caller. The chest branch differs: OpenChestQueue ends in a cloud save once the
            // queue is empty.
            AddCoins(item.amount, false, false);
            break;
        case RewardType::Gem:
            AddGems(item.amount, false);
            break;
        case RewardType::Chest:
            for (int i = 0; i < item.amount; ++i)
                AddToChestOpenQueue(static_cast<Rarity>(item.rarity));
            // The chests go into the stored queue first and are then opened one after another. If
            // no popup can be shown now, they wait there for a later attempt.
            OpenChestQueue(nullptr);
            break;
        case RewardType::TankCard:
            AddTankCards(item.data, item.amount);
            break;
        case RewardType::BoosterCard:
            AddBoosterCards(item.data, item.amount);
            break;
        default:
            break;
    }
}

// ---- silent claims

void PlayerDataManager::HandleSilentMailboxItems() {
    PlayerDataManager* self = instance();
    std::optional<std::vector<Mail>>* mailbox = services::Mailbox();
    // A mailbox can be missing, not fetched yet or empty; in none of these cases is there a reason
    // to start a coroutine.
    if (!self || !mailbox || !*mailbox || (*mailbox)->empty()) return;
    self->StartCoroutine(SilentClaimRoutine());
}

engine::Routine PlayerDataManager::SilentClaimRoutine() {
    while (!TankPrefs::IsInitialized()) co_await engine::NextFrame();
    // Set by the reply handlers when a claim succeeds and read after the loop, so one cloud save
    // covers several mails.
    updateCloud_ = false;
    std::set<std::string> removed;
    std::optional<std::vector<Mail>>* mailbox = services::Mailbox();
    // A copy, because the routine sleeps between mails and the mailbox may be replaced or changed
    // during that time.
    const std::vector<Mail> mails =
        mailbox ? mailbox->value_or(std::vector<Mail>{}) : std::vector<Mail>{};
    for (const Mail& mail : mails) {
        const auto type = static_cast<MailboxType>(mail.mailType);
        if (type == MailboxType::ModifySaveData || type == MailboxType::Silent) {
            removed.insert(mail.mailId);
            // The reward is copied into the callback, which may run after this routine and its
            // list of mails are gone.
            BackendReward reward = mail.reward;
            bool asked;
            if (type == MailboxType::ModifySaveData)
                asked = services::ClaimMailboxItem(
                    mail.mailId,
                    [reward](const ClaimMailboxItemResponse& r) { OnSaveKeyReply(r, reward); },
                    true);
            else
                asked = services::ClaimMailboxItem(
                    mail.mailId,
                    [reward](const ClaimMailboxItemResponse& r) { OnSilentRewardReply(r, reward); },
                    true);
            // A false return means that the request was not sent, so no reply will come for this
            // mail.
            if (!asked) Log::Warningf("profile: no backend client to claim mail {}", mail.mailId);
        }
        // Spaces the requests one second apart and gives the last one time to be answered before
        // the flag is read.
        co_await engine::WaitForSeconds(1);
    }
    if (updateCloud_) TankPrefs::SaveAndSendToCloud(true);
    // Fetched again, since the pointer from before the waits may be out of date. Mails are then
    // matched by id rather than by position, which leaves newly arrived ones in the list.
    mailbox = services::Mailbox();
    if (mailbox && *mailbox) {
        std::erase_if(**mailbox, [&](const Mail& m) { return removed.count(m.mailId) > 0; });
    }
}

void PlayerDataManager::OnSilentRewardReply(const ClaimMailboxItemResponse& response,
                                            const BackendReward& reward) {
    // The reward is granted only after the backend confirms the claim; a refused claim changes
    // nothing in the profile.
    if (response.error != BackendError::Ok) return;
    updateCloud_ = true;
    AddRewardItemSilently(reward);
}

// Works like AddRewardItem, but without the chest branch, which would bring up a popup during a
// claim meant to go unseen.
void PlayerDataManager::AddRewardItemSilently(const BackendReward& reward) {
    const auto type = static_cast<RewardType>(reward.type);
    // Silent mails carry no chests.
    if (type == RewardType::Chest) return;
    if (!RewardTargetKnown(reward)) return;
    if (reward.amount < 0) {
        ApplyNegativeReward(reward);
        return;
    }
    switch (type) {
        case RewardType::Coin:
            AddCoins(reward.amount, false, false);
            break;
        case RewardType::Gem:
            AddGems(reward.amount, false);
            break;
        case RewardType::TankCard:
            AddTankCards(reward.data, reward.amount);
            break;
        case RewardType::BoosterCard:
            AddBoosterCards(reward.data, reward.amount);
            break;
        default:
            break;
    }
}

void PlayerDataManager::OnSaveKeyReply(const ClaimMailboxItemResponse& response,
                                       const BackendReward& reward) {
    if (response.error != BackendError::Ok) return;
    updateCloud_ = true;
    if (reward.id.empty()) {
        Log::Warning("profile: a save-data mail without a key is ignored");
        return;
    }
    // For these mails the type is not a RewardType but the kind of value: 0 stores the text in
    // data, 1 stores the number in amount, and others are ignored. The value replaces the old one,
    // so an amount of 5 sets the key to 5 instead of adding 5.
    if (reward.type == 0)
        TankPrefs::SetString(reward.id, reward.data);
    else if (reward.type == 1)
        TankPrefs::SetInt(reward.id, reward.amount);
}

// ---- bundle gate

bool PlayerDataManager::IsTimeToShowBundle(const Product*& bundleProduct) {
    const auto& bundles = Config().bundles;
    while (true) {
        bundleProduct = nullptr;
        if (!services::PurchasingInitialized()) return false;
        if (!engine::SystemInfo::internetReachable()) return false;
        const int i = TankPrefs::GetInt("bundleIndex", 0);
        const int stop = TankPrefs::GetInt("bundleStopIndex", 0);
        // The index runs down from the end of the list towards the stop index, which is itself
        // excluded. A missing index reads as 0 and so offers nothing.
        if (i < 0 || i <= stop || i >= static_cast<int>(bundles.size())) return false;
        const int c = TankPrefs::GetInt("bundleCounter", 0);
        TankPrefs::SetInt("bundleCounter", c - 1);
        // The counter falls by one per call, and a bundle is due once it has come down to the
        // bundle's own number. For a bundle with 10 and a counter of 13, two calls leave 12 and 11
        // and return false; the third reaches 10 and goes on.
        if (c - 1 > bundles[i].showAfterTimesTried) {
            TankPrefs::Save();
            return false;
        }
        // Moved on and saved before the offer is made, so this bundle is used up even if the game
        // closes while it is on screen.
        TankPrefs::SetInt("bundleIndex", i - 1);
        TankPrefs::Save();
        // No product (or no tank it sells) is nothing to offer: go on to the next bundle.
        bundleProduct = services::GetProduct(bundles[i].iapId);
        std::vector<std::string> payouts;
        if (bundleProduct) payouts = services::PayoutSubtypes(*bundleProduct);
        const Tank* tank = bundleProduct ? Config().FindTankFromProduct(&payouts) : nullptr;
        // A bundle is worth showing only for a tank the player does not have yet.
        if (tank && IsTankLocked(*tank)) return true;
        if (i - 1 < 1) return false;
        // One above the next bundle's number, so that the decrement in the next pass makes it due
        // at once instead of starting another wait.
        TankPrefs::SetInt("bundleCounter", bundles[i - 1].showAfterTimesTried + 1);
        TankPrefs::SetInt("bundleIndex", i - 1);
        TankPrefs::Save();
    }
}

int PlayerDataManager::GetGarageVisitCount() {
    const auto& bundles = Config().bundles;
    if (bundles.empty()) return 0;
    const int t = bundles.back().showAfterTimesTried;
    // Turns the falling counter into a rising count. If the last bundle has 10, the start is 13,
    // so a stored 10 means 3 visits; with nothing stored the result is 0.
    return t + 3 - TankPrefs::GetInt("bundleCounter", t + 3);
}

// ---- prompts and flags

void PlayerDataManager::InterstitialShown() {
    TankPrefs::SetInt("totalInterstitialsShown", GetTotalInterstitialsShown() + 1);
    TankPrefs::Save();
}

int PlayerDataManager::GetTotalInterstitialsShown() {
    return TankPrefs::GetInt("totalInterstitialsShown", 0);
}

bool PlayerDataManager::IsTimeForNoAdsPopup() {
    // Compares the count with the configured threshold alone. Whether the offer has been shown
    // before is a separate question, answered by HasNoAdsPopupBeenShown.
    return GetTotalInterstitialsShown() >= Config().showAdsBeforeOffer;
}

bool PlayerDataManager::HasNoAdsPopupBeenShown() {
    return TankPrefs::GetInt("noAdsOfferShown", 0) == 1;
}

void PlayerDataManager::SetNoAdsPopupShown() {
    TankPrefs::SetInt("noAdsOfferShown", 1);
    TankPrefs::Save();
}

bool PlayerDataManager::AskRating() {
    // True from the third played day on, until SetRatingAsked stores its flag.
    return !GetRatingAsked() && TankPrefs::GetInt("playedDays", 0) > 2;
}

bool PlayerDataManager::GetRatingAsked() {
    return TankPrefs::GetInt("ratingAsked", 0) == 1;
}

void PlayerDataManager::SetRatingAsked() {
    TankPrefs::SetInt("ratingAsked", 1);
    TankPrefs::Save();
}

void PlayerDataManager::SetNextBossRushFree(bool value) {
    // Stored as 1 or 0 because the flag is kept as an int; the getter takes 1 alone as true. The
    // flag stays set until a caller clears it.
    TankPrefs::SetInt("isNextBossRushFree", value ? 1 : 0);
    TankPrefs::Save();
}

bool PlayerDataManager::IsNextBossRushFree() {
    return TankPrefs::GetInt("isNextBossRushFree", 0) == 1;
}

}  // namespace game
