// Chests in the profile: the two progress tracks and their next rarity, chest
// contents written into the profile, the queue of chests to open, and the
// luck counters that chest generation reads.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/player_data_keys.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/utc.h"
#include "core/variables.h"
#include "engine/log.h"

namespace game {

using engine::DateTime;
using engine::Log;
namespace keys = profilekeys;

namespace {

// Guards the casts from plain integers to Rarity: a stored or queued value outside 0 to
// kRarityCount - 1 is turned away before it can become an enum member.
bool IsRarity(int value) {
    return value >= 0 && value < kRarityCount;
}

// The store keeps plain ints, so a 64-bit number is pinned to the nearer end of the int range
// instead of wrapping round. Both time stamps and chest progress sums go through here.
int ToStamp(int64_t seconds) {
    return static_cast<int>(std::clamp<int64_t>(seconds, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// The profile read by chest generation.
class ProfileCollection final : public PlayerCollection {
  public:
    // The overrides keep no copy of the profile. They forward to the static getters at the moment
    // of the call, so a draw sees the cards and luck counters as they stand just then.
    TankPool GetNonMaxedTanks() const override { return PlayerDataManager::GetNonMaxedTanks(); }
    TankPool GetTanksWithOwnedCards() const override {
        return PlayerDataManager::GetTanksWithOwnedCards();
    }
    TankPool GetTanksWithNoCards() const override {
        return PlayerDataManager::GetTanksWithNoCards();
    }
    int GetTankCardCount(const Tank& tank) const override {
        return PlayerDataManager::GetTankCardCount(tank);
    }
    std::vector<Booster> GetTankBoosters(const Tank& tank) const override {
        return PlayerDataManager::GetTankBoosters(tank);
    }
    std::vector<Booster> GetBoostersForOwnedTanks() const override {
        return PlayerDataManager::GetBoostersForOwnedTanks();
    }
    int GetChestsOpenedUnluckyCount(Rarity rarity) const override {
        return PlayerDataManager::GetChestsOpenedUnluckyCount(rarity);
    }
    int GetDaysUnlucky(Rarity rarity) const override {
        return PlayerDataManager::GetDaysUnlucky(rarity);
    }
};

}  // namespace

// ---- progress tracks

std::optional<int> PlayerDataManager::ChestPointsNeeded(ChestProgressionType type) {
    // A need of zero or less means the track is not configured. Callers get nullopt rather than a
    // number they would divide by or compare with: the percentage becomes 0, the track is not
    // ready, and ChestOpened changes nothing.
    const int need = Config().GetChestPointsNeeded(type);
    if (need > 0) return need;
    auto i = static_cast<size_t>(type);
    // The error is logged once per track until ResetRunState clears the flags, because the
    // progress getters come through here on each call. The size check keeps a type outside the
    // array from indexing it.
    if (i < unconfiguredTrackLogged_.size() && !unconfiguredTrackLogged_[i]) {
        unconfiguredTrackLogged_[i] = true;
        Log::Errorf("profile: chest track {} needs {} points; treated as not configured",
                    EnumName(type), need);
    }
    return std::nullopt;
}

int PlayerDataManager::GetChestProgress(ChestProgressionType type) {
    return TankPrefs::GetInt(keys::Of("chestProgress", type), 0);
}

void PlayerDataManager::SetChestProgress(ChestProgressionType type, int value) {
    TankPrefs::SetInt(keys::Of("chestProgress", type), value);
}

void PlayerDataManager::AddToChestProgress(ChestProgressionType type, int amount) {
    // Added in 64 bits, so a sum beyond the int range is clamped by ToStamp instead of
    // overflowing.
    int64_t sum = int64_t{GetChestProgress(type)} + amount;
    SetChestProgress(type, ToStamp(sum));
}

float PlayerDataManager::GetChestProgressPercentage(ChestProgressionType type) {
    auto need = ChestPointsNeeded(type);
    if (!need) return 0;
    // The share is not capped at 1: 150 points on a track that needs 100 give 1.5.
    return static_cast<float>(GetChestProgress(type)) / static_cast<float>(*need);
}

bool PlayerDataManager::IsReadyToOpenChest(ChestProgressionType type) {
    auto need = ChestPointsNeeded(type);
    return need && GetChestProgress(type) >= *need;
}

void PlayerDataManager::ChestOpened(ChestProgressionType type) {
    auto need = ChestPointsNeeded(type);
    if (!need) return;
    // The need is subtracted rather than the progress zeroed, so surplus points carry over: 130
    // points with a need of 100 leave 30 towards the next chest. Readiness is not checked here;
    // that is for the caller to do with IsReadyToOpenChest.
    SetChestProgress(type, GetChestProgress(type) - *need);
    // The rarity of the following chest is drawn now and stored, so GetNextChestRarity keeps
    // giving the same answer until the next draw.
    SetNextChestRarity(type);
}

void PlayerDataManager::SetNextChestRarity(ChestProgressionType type) {
    const auto& chests = Config().chests;
    if (chests.empty()) {
        Log::Error("profile: no chests configured; the next chest rarity is not drawn");
        return;
    }
    float total = 0;
    // The probabilities are relative weights and need not add up to 1 or 100, because the random
    // value is scaled by their sum.
    for (const ChestStruct& c : chests) total += c.dropProbability;
    float r = total * Rng().Value();
    size_t i = 0;
    // Walks the weights, taking each one passed off r. With weights 50, 30, 20 and a random value
    // of 0.65, r starts at 65, drops to 15 after the first entry and stops at the second, since 15
    // is below 30. The bound i + 1 makes the last entry the fallback when rounding leaves r too
    // large.
    while (i + 1 < chests.size() && r >= chests[i].dropProbability) {
        r -= chests[i].dropProbability;
        ++i;
    }
    TankPrefs::SetInt(keys::Of("chestRarity", type), static_cast<int>(chests[i].rarity));
}

Rarity PlayerDataManager::GetNextChestRarity(ChestProgressionType type) {
    // A track with no draw stored yet reads as 0 and passes the range check without a warning.
    int value = TankPrefs::GetInt(keys::Of("chestRarity", type), 0);
    if (!IsRarity(value)) {
        Log::Warningf("profile: stored chest rarity {} of track {} is no rarity; Lite is used",
                      value, EnumName(type));
        return Rarity::Lite;
    }
    return static_cast<Rarity>(value);
}

ChestStruct PlayerDataManager::GetNextChest(ChestProgressionType type) {
    const Rarity rarity = GetNextChestRarity(type);
    const auto& chests = Config().chests;
    // The rarity value is used directly as an index, so the configured chests have to stand in
    // rarity order, without gaps. CanBuyChest relies on the same order.
    auto i = static_cast<size_t>(rarity);
    if (i >= chests.size()) {
        Log::Errorf("profile: no chest of rarity {} configured", EnumName(rarity));
        return ChestStruct{};
    }
    return chests[i];
}

bool PlayerDataManager::CanBuyChest(Rarity rarity) {
    const auto& chests = Config().chests;
    auto i = static_cast<size_t>(rarity);
    // A rarity with no configured chest cannot be bought, and a gem balance equal to the price is
    // enough. Nothing is paid here.
    return i < chests.size() && GetGems() >= chests[i].gemValue;
}

// ---- rewards and queue

void PlayerDataManager::AddChestRewards(const ChestRewards& rewards) {
    for (const Card& card : rewards.cards) {
        if (card.type == CardType::BoosterCard) {
            if (IsKnownBoosterId(card.id))
                AddBoosterCards(card.id, card.count);
            else
                Log::Warningf("profile: {} cards of unknown booster \"{}\" skipped", card.count,
                              card.id);
        } else if (card.type == CardType::TankCard) {
            AddTankCards(card.id, card.count);
        }
    }
    // One cloud save covers the whole reward. With gems, the coins are added unsaved and the gem
    // call saves both; without gems, the coin call has to do the saving itself.
    if (rewards.gems > 0) {
        AddCoins(rewards.coins, false, false);
        AddGems(rewards.gems, true);
    } else {
        AddCoins(rewards.coins, true, true);
    }
}

ChestRewards PlayerDataManager::GrantChest(Rarity rarity) {
    // One save for the whole chest: a kill at any moment leaves it either
    // still to open or opened with all its contents, never half or twice.
    TankPrefs::SaveScope oneSave;
    // Drawn before anything is added, so the generator sees the collection as it was before this
    // chest.
    std::optional<ChestRewards> drawn = Config().GenerateChestRewards(rarity, Collection(), Rng());
    if (!drawn)
        Log::Errorf("profile: no contents for a chest of rarity {}; it opens empty",
                    EnumName(rarity));
    ChestRewards rewards = drawn.value_or(ChestRewards{});
    AddChestRewards(rewards);
    const bool gotNew = std::any_of(rewards.cards.begin(), rewards.cards.end(), [](const Card& c) {
        return c.type == CardType::TankCard && c.isNew;
    });
    // Runs after the cards are in the profile, so the check for all tanks being unlocked in
    // OnChestOpened takes this chest's cards into account. An empty chest is counted as opened
    // too.
    OnChestOpened(rarity, gotNew);
    TankPrefs::Save();
    return rewards;
}

namespace {

constexpr std::string_view kChestQueueKey = "chestOpenQueue";
// More chests than anyone earns between two openings; a longer stored list
// is damage and is cut here.
constexpr size_t kMaxQueuedChests = 1000;

// Writes the queue as rarity numbers separated by commas, front first, such as "0,2,1"; an empty
// queue becomes an empty text. This sets the value in TankPrefs but does not ask for a save.
void StoreChestQueue(const std::deque<Rarity>& queue) {
    std::string text;
    for (Rarity r : queue) {
        if (!text.empty()) text += ',';
        text += std::to_string(static_cast<int>(r));
    }
    TankPrefs::SetString(kChestQueueKey, text);
}

}  // namespace

void PlayerDataManager::AddToChestOpenQueue(Rarity rarity) {
    if (!IsRarity(static_cast<int>(rarity))) {
        Log::Warningf("profile: chest of rarity {} skipped", static_cast<int>(rarity));
        return;
    }
    // The same limit applies in LoadChestQueue, so a queue built here is not cut when it is read
    // back.
    if (chestQueue.size() >= kMaxQueuedChests) {
        Log::Warningf("profile: {} chests queued already; a chest of rarity {} skipped",
                      chestQueue.size(), EnumName(rarity));
        return;
    }
    chestQueue.push_back(rarity);
    StoreChestQueue(chestQueue);
}

void PlayerDataManager::LoadChestQueue() {
    chestQueue.clear();
    const std::string text = TankPrefs::GetString(kChestQueueKey, "");
    int dropped = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view item(text.data() + at, end - at);
        int value = -1;
        // The item must be a number from start to end. For "1,2x,,0" the queue becomes 1, 0 and
        // two items are dropped: "2x" because the parse stops before its end, the empty one
        // because there is no number in it.
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (ec == std::errc{} && ptr == item.data() + item.size() && IsRarity(value) &&
            chestQueue.size() < kMaxQueuedChests)
            chestQueue.push_back(static_cast<Rarity>(value));
        else
            ++dropped;
        // Steps over the comma. After the last item this lands past the end of the text and ends
        // the loop, so a trailing comma adds no empty item.
        at = end + 1;
    }
    if (dropped > 0) {
        Log::Warningf("profile: {} stored queued chests are unreadable and dropped", dropped);
        // The cleaned list replaces the damaged text, so the same items are not reported again at
        // the next load.
        StoreChestQueue(chestQueue);
    }
}

void PlayerDataManager::OpenChestQueue(std::function<void()> after) {
    // The end of the chain: each chest shown leads back here through next, and the empty queue is
    // what triggers the cloud save and the call to after.
    if (chestQueue.empty()) {
        TankPrefs::SaveAndSendToCloud(true);
        if (after) after();
        return;
    }
    if (!OpenChestInPopup) {
        Log::Error("profile: no chest popup to open the queued chests in; they stay queued");
        return;
    }
    if (IsChestPopupBusy && IsChestPopupBusy()) {
        // A second chest started in the busy popup would merge into the first.
        OnNextFrame([after] { OpenChestQueue(after); }, 0);
        return;
    }
    // Taken off in memory only: the popup grants the chest at once, and that
    // save is the one that removes it from the stored queue.
    const Rarity rarity = chestQueue.front();
    chestQueue.pop_front();
    StoreChestQueue(chestQueue);
    // Handed to the popup to continue the queue. The extra frame lets the popup's own call finish
    // before the queue is looked at again.
    auto next = [after] { OnNextFrame([after] { OpenChestQueue(after); }, 0); };
    if (!OpenChestInPopup(rarity, next)) {
        // Nothing was shown: keep the chest for the next attempt.
        chestQueue.push_front(rarity);
        StoreChestQueue(chestQueue);
        Log::Error("profile: the chest popup could not be shown; the queued chests stay queued");
    }
}

// ---- luck

void PlayerDataManager::OnChestOpened(Rarity rarity, bool gotNewCards) {
    if (gotNewCards) {
        SetChestLuckyNow(rarity);
        TankPrefs::SetInt(keys::Of("unluckyCount", rarity), 0);
    } else if (!AllTanksUnlocked()) {
        TankPrefs::SetInt(keys::Of("unluckyCount", rarity),
                          GetChestsOpenedUnluckyCount(rarity) + 1);
    }
    TankPrefs::SetInt(keys::Of("chestsOpened", rarity), GetChestsOpenedCount(rarity) + 1);
}

int PlayerDataManager::GetChestsOpenedCount(Rarity rarity) {
    return TankPrefs::GetInt(keys::Of("chestsOpened", rarity), 0);
}

int PlayerDataManager::GetChestsOpenedUnluckyCount(Rarity rarity) {
    return TankPrefs::GetInt(keys::Of("unluckyCount", rarity), 0);
}

void PlayerDataManager::SetChestLuckyNow(Rarity rarity) {
    TankPrefs::SetInt(keys::Of("unluckySince", rarity), ToStamp(Utc::TimestampNow()));
}

DateTime PlayerDataManager::GetChestUnluckySince(Rarity rarity) {
    int64_t stamp =
        TankPrefs::GetInt(keys::Of("unluckySince", rarity), ToStamp(Utc::TimestampNow()));
    return Utc::ToDateTime(stamp);
}

int PlayerDataManager::GetDaysUnlucky(Rarity rarity) {
    int days = (DateTime::UtcNow() - GetChestUnluckySince(rarity)).Days();
    // A device clock set back can put the stamp in the future; the negative span then counts as 0
    // days.
    return std::max(0, days);
}

const PlayerCollection& PlayerDataManager::Collection() {
    // The collection has no state of its own, so one shared object serves all callers and the
    // reference stays valid until the program ends.
    static const ProfileCollection collection;
    return collection;
}

}  // namespace game
