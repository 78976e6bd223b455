#pragma once
// The player profile: currencies, tanks, cards, skins, boosters, progress,
// ratings, streaks, chests, the daily calendar, the daily chest, mailbox
// rewards and the daily offers. Every operation reads and writes keys of the
// save store (TankPrefs); the profile keeps no copy of the player's data, only
// the run state of this application run (never saved).
//
// Almost everything is static. Operations change the store in memory and save
// only where their comment says so; the rest is saved by the caller, by the
// deferred save (three frames after TankPrefs::SaveAtEndOfFrame), by the
// interval cloud save, or when the application quits.
//
// The one component lives in the scene "Loading" for the whole run;
// MainManager calls Initialize after the save store has loaded. Main thread only.
//
// Clock: engine::DateTime::Now/UtcNow/Today (tests replace it with
// DateTime::SetClockForTests). Random draws: SetRandomGenerator.
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/arena_match_data.h"
#include "core/backend_records.h"
#include "core/booster.h"
#include "core/chest_generation_settings.h"
#include "core/chest_rewards.h"
#include "core/game_types.h"
#include "core/manager.h"
#include "core/player_collection.h"
#include "core/product.h"
#include "core/shop_item.h"
#include "core/tank.h"
#include "core/transaction_cost.h"
#include "engine/datetime.h"
#include "engine/random.h"
#include "engine/routine.h"

namespace game {

class Variables;
struct FetchCountryCodeResponse;
struct ClaimMailboxItemResponse;

class PlayerDataManager : public Manager<PlayerDataManager> {
  public:
    // `config`: the balance configuration; nullptr uses Variables::instance().
    explicit PlayerDataManager(const Variables* config = nullptr) : variables(config) {}

    // ---- editor fields

    const Variables* variables = nullptr;
    // Seconds the menu screens must be open before a requested cloud save is made.
    float mainMenuCloudSaveInterval = 15;
    // The deferred save: the frame it is made in, and whether one is scheduled.
    int saveFrame = 0;
    bool saveFrameSet = false;

    // ---- run state (not saved; zero at application start)

    static inline bool IsInitialized = false;
    static inline bool AppJustStarted = false;
    static inline bool IsFirstTimeUser = false;
    // The end-of-match screen adds one when it is left.
    static inline int GamesThisSession = 0;
    static inline GameMode SelectedGameMode = GameMode::Adventure;
    static bool IsSelectedGameModePvP();
    static inline std::optional<game::ArenaMatchData> ArenaMatchData;
    static inline std::optional<game::ArenaMultiMatchData> ArenaMultiMatchData;
    static inline int ArenaMultiplayerAICount = 0;
    static inline int SelectedArenaLevel = 0;
    static inline bool BeenInAppBefore = false;
    // Local midnight of the player's first day.
    static inline engine::DateTime FirstOnline;
    static inline float MenuSaveTimer = 0;
    static inline bool SaveToCloudOnNextInterval = false;
    // Chests waiting to be opened, first in first out. Mirrored into the
    // store ("chestOpenQueue") at every change, saved with the next save and
    // read back when the profile starts, so a queued chest survives a restart.
    static inline std::deque<Rarity> chestQueue;

    // Puts the run state back to its start values (a new run in tests).
    static void ResetRunState();

    // ---- seams to the screens and sound (set by their owners; unset: see each)

    // Shows the out-of-currency popup for the currency and the missing amount
    // (MenuController.ShowMenu<OutOfCurrencyPopup> + SetCurrency). Unset: logged.
    static inline std::function<void(CurrencyType currency, int amount)> ShowOutOfCurrencyPopup;
    // True when the screen stack and the main menu exist and the main menu,
    // shop, settings or garage screen is active. Unset: false (no interval save).
    static inline std::function<bool()> IsCloudSaveMenuOpen;
    // Switches the sound on (AudioManager.SetSoundOn). Unset: the engine
    // preference "audioOn" = 1 is stored, which the sound settings read.
    static inline std::function<void()> SetSoundOn;
    // Shows the chest popup and opens a chest of `rarity` in it, passing the
    // popup's own ShowOpenAnother back to it; the popup runs `onHidden` when it
    // is hidden. Answers false when no popup could be shown. Unset: false.
    static inline std::function<bool(Rarity rarity, std::function<void()> onHidden)>
        OpenChestInPopup;
    // True while the chest popup is busy with a chest; the queue then waits a
    // frame rather than start a second chest in it. Unset: never busy.
    static inline std::function<bool()> IsChestPopupBusy;

    // ---- random draws

    // The generator for chest rarities and daily offers; nullptr: the engine's.
    static void SetRandomGenerator(engine::Rng* rng) { rng_ = rng; }
    static engine::Rng& Rng();

    // ---- component

    // Becomes the instance and starts the start-up routine. A second profile
    // destroys its own object and does nothing else.
    void Initialize();
    void OnDestroy() override;
    // The interval cloud save.
    void Update() override;
    // The deferred save.
    void LateUpdate() override;
    // On resume (pause false) with the profile initialised: counts the played day.
    void OnApplicationPause(bool pause) override;
    // With the profile initialised: saves, so changes left to a later save are kept.
    void OnApplicationQuit() override;
    // Runs `callback` on the profile one frame later, after `delay` more
    // seconds of game time when above 0. Dropped (logged) without a profile.
    static void OnNextFrame(std::function<void()> callback, float delay = 0);

    // ---- currencies (amounts are ints)

    static int GetCoins();
    static int GetGems();
    // Adds and answers the new balance; with cloudSync saves with cloud
    // hand-off, else with sync saves, else does not save.
    static int AddCoins(int coins, bool sync, bool cloudSync);
    // With cloudSync saves with cloud hand-off; otherwise does not save.
    static void AddGems(int amount, bool cloudSync);
    // False and no change when the balance would go below 0; otherwise pays and
    // counts the spending. Does not save.
    static bool TakeCoins(int coins);
    static bool TakeGems(int amount);
    static bool HasCurrency(CurrencyType currency, int amount);
    static int GetCurrency(CurrencyType type);
    // TakeGems / TakeCoins, ignoring their result.
    static void TakeCurrency(CurrencyType type, int amount);
    // AddGems / AddCoins without saving.
    static void AddCurrency(CurrencyType type, int amount);
    static void RefundTransaction(const TransactionCost& transaction);
    // Pays and runs onSuccess when affordable; otherwise runs onFailure, or
    // shows the out-of-currency popup when no onFailure is given. Never saves.
    static void OnTransaction(CurrencyType currency, int amount, std::function<void()> onSuccess,
                              std::function<void()> onFailure);
    static void OnTransaction(const TransactionCost& cost, std::function<void()> onSuccess,
                              std::function<void()> onFailure);

    // ---- tanks, cards, skins and upgrades (nothing saves unless it says so)

    static int GetTankCardCount(const Tank& tank);
    // Stores count clamped to 0 ... the tank's maximum card count.
    static void SetTankCardCount(const Tank& tank, int count);
    // By tank id; an unknown id is skipped with a log line.
    static void AddTankCards(const std::string& id, int count);
    // Adds cards; a tank's first cards mark it unlocked and unlock its first
    // skin. With updateDailies, a tank's first cards mark its daily offer
    // bought and a tank made full loses its offer (the offers are then saved).
    static void AddTankCards(const Tank& tank, int count, bool updateDailies);
    static bool IsTankLocked(const Tank& tank);
    static bool HasAllTankCards(const Tank& tank);
    static bool AllTanksUnlocked();
    static int GetTankUpgradeLevel(const Tank& tank);
    // Stores and saves.
    static void SetTankUpgradeLevel(const Tank& tank, int level);
    static bool IsTankFullyUpgraded(const Tank& tank);
    // -1 when the tank's rarity has no costs for its level.
    static int GetCoinsNeededForLevelUp(const Tank& tank);
    static int GetCardsNeededForLevelUp(const Tank& tank);
    static int GetCardsNeededForLevelUp(const Tank& tank, int level);
    // Cards are never spent: the total owned must reach this.
    static int GetCardsNeededForLevelUpCumulative(const Tank& tank);
    static bool CanLevelUpTank(const Tank& tank);
    // One level up for coins; false (nothing changed) when at the top, short
    // of coins or cards, or when the level has no price. Saves.
    static bool BuyTankUpgrade(const Tank& tank);
    // The same without coins (the rewarded-video upgrade).
    static bool FreeTankUpgrade(const Tank& tank);
    static int GetTankPossibleLevel(const Tank& tank);
    // Largest 2 x level + best booster level over all tanks.
    static int GetPowerLevel();
    // The stored skin index, or 0 (logged) when it is not one of the tank's skins.
    static int GetSelectedSkin(const Tank& tank);
    static void SetSelectedSkin(const Tank& tank, int skin);
    static bool SkinLocked(const Tank& tank, int skin);
    static void UnlockSkin(const Tank& tank, int skin, bool save);
    // Pays the skin's price in coins and unlocks it with a save; false when
    // short of coins or when the tank has no such skin.
    static bool BuySkin(const Tank& tank, int skinIndex);
    // Garage position of the selected tank; 0 (logged) when the stored one is
    // not a garage position.
    static int GetSelectedTank();
    static void SetSelectedTank(int index);
    // The tank at a garage position, or nullptr outside the garage order.
    static const Tank* GetGarageTank(int index);
    // Pools by rarity, each in configuration order.
    static TankPool GetNonMaxedTanks();
    static TankPool GetTanksWithOwnedCards();
    static TankPool GetTanksWithNoCards();

    // ---- boosters (nothing saves unless it says so)

    // The tank's name in lower case followed by the type's name.
    static std::string GetBoosterId(const Tank& tank, BoosterGameplayType type);
    // A fresh copy of the configured booster filled with the player's values.
    static Booster GetBooster(const Tank& tank, BoosterGameplayType type);
    // By booster id: the configured booster and tank whose ids occur in it
    // (the last match wins); type None on the first Viper tank when none does.
    static Booster GetBoosterFromId(const std::string& id);
    static Booster GetBooster(const std::string& id) { return GetBoosterFromId(id); }
    // A record of the id's type with these values; reads and writes nothing.
    static Booster SetUpBooster(const std::string& id, int level, int count);
    static int GetBoosterLevel(const std::string& id);
    static int GetBoosterLevel(const Tank& tank, BoosterGameplayType type);
    static int GetBoosterCardCount(const std::string& id);
    // Level + 1, never past the top level.
    static void AddBoosterLevel(const std::string& id);
    // Adds cards up to the most a booster can hold; first cards mark it unseen.
    static void AddBoosterCards(const std::string& id, int count);
    static void SetBoosterSeen(const std::string& id, bool val);
    static bool GetBoosterSeen(const std::string& id);
    static bool CanLevelUpBooster(const std::string& id);
    static bool CanLevelUpBooster(const Booster& b);
    // One level up for coins; saves. False and priceCount 0 when it cannot.
    static bool BuyBooster(const std::string& id, int& priceCount);
    static std::vector<Booster> GetTankBoosters(const Tank& tank);
    // Boosters of owned tanks that can still take cards, tank by tank.
    static std::vector<Booster> GetBoostersForOwnedTanks();
    static std::string GetSelectedBoosterId(const Tank& tank);
    static Booster GetSelectedBooster(const Tank& tank);
    // False (nothing stored) for a locked tank, a booster without cards, or
    // the booster already selected.
    static bool SetSelectedBooster(const Tank& tank, const std::string& id);
    // The id names a booster of a configured tank.
    static bool IsKnownBoosterId(const std::string& id);

    // ---- progress (nothing saves unless it says so)

    static int GetSelectedLevel(GameMode mode);
    static void SetSelectedLevel(int level, GameMode mode);
    static int GetCurrentAdventureLevel();
    static void SetCurrentAdventureLevel(int level);
    static int GetCurrentStage();
    static void SetCurrentStage(int stage);
    static bool LevelLocked(int level);
    static void UnlockLevel(int level);
    static int GetLeaderboardScore(LeaderboardID lid);
    // Keeps the best and reports it with every score achievement below it.
    static void SetLeaderboardScore(LeaderboardID lid, int highscore);
    static int GetXP();
    // Adds, asks for a deferred save and reports every rank reached.
    static void AddXP(int add);
    static int GetPvpGamesPlayedCount();
    // Every 20th match refreshes the country code.
    static void PvpGamePlayed();
    static std::string GetCountryCode();
    static void SetCountryCode(const std::string& code);
    static void FetchCountryCode(bool forced);

    // ---- arena rating, win streaks, event flags (nothing saves)

    static int GetRating(GameMode mode);
    static void AddWinRating(GameMode mode);
    static void AddLoseRating(GameMode mode);
    static void AddWinStreakRating(GameMode mode);
    // Arena and Arena2v2 only; other modes read 0 and write nothing.
    static int GetWinStreak(GameMode mode);
    static int GetBestWinStreak(GameMode mode);
    static void SetWinStreak(GameMode mode, int streak);
    static void SetBestWinStreak(GameMode mode, int streak);
    static void ResetWinStreak(GameMode mode);
    static void AdvanceWinStreak(GameMode mode);
    // Week of the weekly event's start, or of yesterday in UTC while unknown.
    static int GetEventWeek();
    static bool GetCurrentEventSeen();
    static void SetCurrentEventSeen();
    static bool GetEventEndRewardOfferSeen();
    static void SetEventEndRewardOfferSeen(bool seen);

    // ---- chests

    static int GetChestProgress(ChestProgressionType type);
    static void SetChestProgress(ChestProgressionType type, int value);
    static void AddToChestProgress(ChestProgressionType type, int amount);
    // A track whose points needed are 0 or less is not configured: 0 %, never
    // ready, opening does nothing (logged once per run).
    static float GetChestProgressPercentage(ChestProgressionType type);
    static bool IsReadyToOpenChest(ChestProgressionType type);
    // Takes the points needed off and draws the track's next rarity.
    static void ChestOpened(ChestProgressionType type);
    static void SetNextChestRarity(ChestProgressionType type);
    // Lite (logged) for a stored value that is no rarity.
    static Rarity GetNextChestRarity(ChestProgressionType type);
    // An empty record (logged) when the rarity has no chest.
    static ChestStruct GetNextChest(ChestProgressionType type);
    static bool CanBuyChest(Rarity rarity);
    // Writes one chest's contents into the profile; one save with cloud hand-off.
    static void AddChestRewards(const ChestRewards& rewards);
    // Draws one chest of `rarity` (empty, and logged, when the rarity has no
    // pool), writes it into the profile with AddChestRewards, counts it for
    // the luck counters and saves once: whatever the caller changed for this
    // chest beforehand (a chest taken off the queue, gems paid) is in the same
    // save as the contents.
    static ChestRewards GrantChest(Rarity rarity);
    // Appends to the queue (in the store too, not saved).
    static void AddToChestOpenQueue(Rarity rarity);
    // Reads the stored queue (the profile's start-up does, once the store is
    // loaded); entries that are no rarity are dropped and logged.
    static void LoadChestQueue();
    // Opens the queued chests one after another in the chest popup, each one
    // frame after the previous popup was hidden; then saves with cloud
    // hand-off (forced) and runs `after`. Without a popup the chests stay
    // queued; while the popup is busy with a chest the queue waits a frame.
    // A chest leaves the queue in the save that grants it (GrantChest).
    static void OpenChestQueue(std::function<void()> after);
    static void OnChestOpened(Rarity rarity, bool gotNewCards);
    static int GetChestsOpenedCount(Rarity rarity);
    static int GetChestsOpenedUnluckyCount(Rarity rarity);
    static void SetChestLuckyNow(Rarity rarity);
    static engine::DateTime GetChestUnluckySince(Rarity rarity);
    static int GetDaysUnlucky(Rarity rarity);
    // The profile as chest generation reads it.
    static const PlayerCollection& Collection();

    // ---- daily calendar, daily chest, daily gem

    static engine::DateTime NextDailyBonusBeginTime();
    static engine::DateTime NextDailyBonusEndTime();
    // The day to claim (0 ... 6), -1 when no claim is due yet, -2 when a missed
    // day can still be claimed.
    static int GetDailyBonusIndex();
    static bool IsTimeForDailyBonus();
    // Claims (each saves with cloud hand-off when it grants).
    static void GetDailyBonusAndSetNext();
    static void GetDoubleDailyBonusAndSetNext();
    static void GetRetDailyBonusAndSetNext();
    // The same claims as they stood at `asOf`, the moment the player chose
    // them: the calendar grants as it hides, which may be past the midnight
    // that closed the window. The next window follows asOf's day.
    static void GetDailyBonusAndSetNext(engine::DateTime asOf);
    static void GetDoubleDailyBonusAndSetNext(engine::DateTime asOf);
    static void GetRetDailyBonusAndSetNext(engine::DateTime asOf);
    static bool IsDailyChestReady();
    static bool IsDailyGemReady();
    static void HandleDailyChestNotification();
    // After the daily video chest: reminders, the next alert and reset; saves
    // with cloud hand-off.
    static void DailyChestOpened();
    static void SetNextDailyChestAlert(engine::DateTime date);
    static engine::DateTime GetNextDailyChestAlertTime();
    static engine::DateTime GetDailyChestResetTime();
    static bool IsTimeForDailyChestAlert();

    // ---- mailbox rewards, prompts and popup gates

    // Grants a claimed mail's reward. Unknown tank or booster ids and chest
    // rarities are skipped (logged); negative amounts never leave less than 0.
    static void AddRewardItem(const BackendReward& item);
    static void HandleSilentMailboxItems();
    // The replies to the silent claims: only an error-free reply counts. A
    // reward reply grants like AddRewardItem (chests excepted); a save-key
    // reply stores `data` (type 0) or `amount` (type 1) under the key `id`.
    static void OnSilentRewardReply(const ClaimMailboxItemResponse& response,
                                    const BackendReward& reward);
    static void OnSaveKeyReply(const ClaimMailboxItemResponse& response,
                               const BackendReward& reward);
    // Whether the garage offers a bundle now, and the store's product of the
    // bundle looked at (nullptr when none).
    static bool IsTimeToShowBundle(const Product*& bundleProduct);
    static int GetGarageVisitCount();
    static void InterstitialShown();
    static int GetTotalInterstitialsShown();
    static bool IsTimeForNoAdsPopup();
    static bool HasNoAdsPopupBeenShown();
    static void SetNoAdsPopupShown();
    static bool AskRating();
    static bool GetRatingAsked();
    static void SetRatingAsked();
    static bool IsTimeForFacebookPrompt() { return false; }
    static void SetNextBossRushFree(bool value);
    static bool IsNextBossRushFree();

    // ---- daily offers

    static bool HasActiveDailyOffer();
    // The stored offers, whatever their expiry; empty when unreadable. Offers
    // naming an unknown tank or an out-of-range value are skipped (logged).
    static std::vector<ShopItem> GetActiveDailyOffers();
    // Stores the offers and saves; offers that cannot be converted leave the
    // stored text unchanged (the save still happens).
    static void SetDailyOffers(const std::vector<ShopItem>& items);
    static void SetDailyOfferTime();
    static void ResetDailyOffers();
    // False for an index outside the set, an offer already bought or one
    // without a price; otherwise marks it bought (saves). Takes no currency.
    static bool BuyDailyOffer(int index);
    static void DailyOfferBought(int index);
    // A new set of up to four offers; stores nothing.
    static std::vector<ShopItem> GenerateDailyOffers();
    // One offer; its price is -1 (cannot be bought) when the tank's rarity has
    // no card values.
    static ShopItem GenerateDailyOffer(const Tank& tank, int count, CurrencyType currency);

    // ---- shared

    // The configuration in use: this profile's, else Variables::instance(),
    // else an empty one (logged).
    static const Variables& Config();

  private:
    engine::Routine StartUpRoutine();
    static engine::Routine NextFrameRoutine(std::function<void()> callback, float delay);
    static engine::Routine SilentClaimRoutine();
    static void CheckAndSetPlayedDays();
    void IntervalCloudSave();
    void DeferredSave();

    static void ApplyNegativeReward(const BackendReward& item);
    static void AddRewardItemSilently(const BackendReward& reward);
    static void ClaimDailyBonus(int multiplier, engine::DateTime asOf);
    static int DailyBonusAmount(int index);
    static std::optional<int> ChestPointsNeeded(ChestProgressionType type);

    static inline engine::Rng* rng_ = nullptr;
    static inline bool updateCloud_ = false;
    // A track without a points need is reported once per run.
    static inline std::array<bool, 2> unconfiguredTrackLogged_{};
};

}  // namespace game
