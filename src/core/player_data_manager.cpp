// The profile component: start-up, the save cadence, resume and quit, the
// run state, and the currencies with their transactions.
#include "core/player_data_manager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "core/extensions.h"
#include "core/game_mode_traits.h"
#include "core/player_data_keys.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"

namespace game {

using engine::DateTime;
using engine::Log;
namespace services = profileservices;
namespace keys = profilekeys;

namespace {

// Balances are computed in 64 bits and pinned to the int range here, so a huge grant stops at the
// largest int instead of turning negative.
int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Sends one attribution event per threshold that the spending crosses.
void CountSpending(std::string_view key, int amount, const std::array<int, 3>& thresholds,
                   services::Attribution event) {
    int64_t spent = TankPrefs::GetInt(key, 0);
    int64_t after = spent + amount;
    for (int t : thresholds)
        if (spent < t && after >= t) services::NewAttributionEvent(event, t);
    TankPrefs::SetInt(key, ClampToInt(after));
}

}  // namespace

// ---- run state

bool PlayerDataManager::IsSelectedGameModePvP() {
    return IsPvp(SelectedGameMode);
}

// This state is static and outlives the component, so a new run in the same process has to clear
// it. Only memory is touched: the stored profile, including the stored chest queue, stays and is
// read again by StartUpRoutine.
void PlayerDataManager::ResetRunState() {
    IsInitialized = false;
    AppJustStarted = false;
    IsFirstTimeUser = false;
    GamesThisSession = 0;
    SelectedGameMode = GameMode::Adventure;
    ArenaMatchData.reset();
    ArenaMultiMatchData.reset();
    ArenaMultiplayerAICount = 0;
    SelectedArenaLevel = 0;
    BeenInAppBefore = false;
    FirstOnline = DateTime();
    MenuSaveTimer = 0;
    SaveToCloudOnNextInterval = false;
    chestQueue.clear();
    updateCloud_ = false;
    unconfiguredTrackLogged_ = {};
    SetInstance(nullptr);
}

engine::Rng& PlayerDataManager::Rng() {
    // A generator set in rng_ takes precedence, which makes chest draws repeatable; otherwise the
    // engine's shared one is used.
    return rng_ ? *rng_ : engine::Random::Shared();
}

const Variables& PlayerDataManager::Config() {
    // The component's own configuration wins over the shared one. If neither exists, an empty
    // static object is returned, so callers can keep the reference without a null check, and
    // lookups in it find nothing. The error is logged once because this is called from many
    // getters.
    if (PlayerDataManager* self = instance(); self && self->variables) return *self->variables;
    if (const Variables* shared = Variables::instance()) return *shared;
    static const Variables empty;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Error("profile: no balance configuration is loaded; using an empty one");
    }
    return empty;
}

// ---- component

void PlayerDataManager::Initialize() {
    // A second component gives way to the first and removes its whole game object, before it has
    // registered a handler or started a routine.
    if (PlayerDataManager* existing = instance(); existing && existing != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    SetInstance(this);
    AppJustStarted = true;
    services::ConnectAnalytics();
    // Taking the server's copy of the save makes this a returning player.
    TankPrefs::OnCloudSaveTaken().RemoveKey(this);
    TankPrefs::OnCloudSaveTaken().Add([] { BeenInAppBefore = true; }, this);
    StartCoroutine(StartUpRoutine());
}

engine::Routine PlayerDataManager::StartUpRoutine() {
    Log::Info("zyq log PlayerDataManager.InitStart");
    while (!TankPrefs::IsInitialized()) co_await engine::NextFrame();

    Log::Info("zyq log PlayerDataManager.Init");
    // Read before the marker is written, or each player would look like a returning one. There is
    // no wait from here to the last save of this block, so the marker and the first grants are set
    // within one frame.
    BeenInAppBefore = TankPrefs::GetInt("BeenInAppBefore", 0) == 1;
    TankPrefs::SetInt("BeenInAppBefore", 1);
    // Loaded before anything can add a chest, because loading clears the queue in memory.
    LoadChestQueue();

    if (!BeenInAppBefore) {
        services::NewAttributionEvent(services::Attribution::FirstOpen, 0);
        if (const Tank* first = GetGarageTank(0)) {
            SetTankCardCount(*first, 1);
            SetTankUpgradeLevel(*first, 0);
        } else {
            Log::Error("profile: no tank in the garage order; the first tank is not granted");
        }
        if (auto need = ChestPointsNeeded(ChestProgressionType::Adventure))
            SetChestProgress(ChestProgressionType::Adventure, *need);
        TankPrefs::SetInt("saveFileConverted", 1);
        TankPrefs::SetInt("whatsNewSeen", 1);
        if (SetSoundOn)
            SetSoundOn();
        else
            engine::Prefs::SetInt("audioOn", 1);
        TankPrefs::Save();
    }

    DateTime today = DateTime::Today();
    std::string firstOnline = TankPrefs::GetString("firstOnline", "");
    if (!firstOnline.empty()) {
        // A text that does not parse is left as it is.
        FirstOnline = Extensions::DateTimeParse(firstOnline, today);
    } else {
        TankPrefs::SetString("firstOnline", Extensions::DateTimeToString(today));
        FirstOnline = today;
    }
    // Written at each start, not just the first, so the flag is restored if a negative mail reward
    // has cleared it for the tank with this id.
    TankPrefs::SetInt("tank0_unlocked", 1);
    // Every garage position, however many the configuration has.
    const int positions = static_cast<int>(Config().tankOrder.size());
    for (int i = 0; i < positions; ++i)
        if (const Tank* tank = GetGarageTank(i)) UnlockSkin(*tank, 0, false);
    UnlockLevel(0);
    TankPrefs::Save();

    co_await engine::NextFrame();
    if (services::FetchingMailbox()) co_await engine::NextFrame();

    services::ProcessVersion();

    while (!services::IsLoggedIn()) co_await engine::NextFrame();

    services::LoadMenu();
    // Set only after the login, which is awaited without a time limit. Until then, resuming does
    // not count a played day and quitting does not save.
    IsInitialized = true;
    Log::Info("zyq log PlayerDataManager.Init Success0");

    while (services::IsLoading()) co_await engine::NextFrame();

    Log::Info("zyq log PlayerDataManager.Init Success1");
    CheckAndSetPlayedDays();
    // Counted at the very end, so a start that does not get past login or loading is not a
    // session. The new count goes out with a later save.
    TankPrefs::SetInt("sessionCount", TankPrefs::GetInt("sessionCount", 0) + 1);
    StartCoroutine(services::AddLoadingProgress(0.1f));
}

void PlayerDataManager::OnDestroy() {
    // The handler was registered under this address, so the entry has to go before the object
    // does.
    TankPrefs::OnCloudSaveTaken().RemoveKey(this);
}

void PlayerDataManager::Update() {
    // A duplicate component may still get calls before its destruction takes effect; this check
    // keeps it from saving too.
    if (instance() != this) return;
    IntervalCloudSave();
}

void PlayerDataManager::LateUpdate() {
    if (instance() != this) return;
    DeferredSave();
}

void PlayerDataManager::IntervalCloudSave() {
    if (!SaveToCloudOnNextInterval) return;
    // The timer stands still while the menu is closed, and it keeps its value, so the time spent
    // in several menu visits adds up to one interval.
    if (!IsCloudSaveMenuOpen || !IsCloudSaveMenuOpen()) return;
    if (MenuSaveTimer >= mainMenuCloudSaveInterval) {
        MenuSaveTimer = 0;
        TankPrefs::SaveAndSendToCloud(false);
        SaveToCloudOnNextInterval = false;
    }
    MenuSaveTimer += engine::Time::deltaTime();
}

void PlayerDataManager::DeferredSave() {
    const int frame = engine::Time::frameCount();
    // The first request fixes the save three frames ahead, and later ones before it join in:
    // requests in frames 100 and 102 lead to a single save in frame 103.
    if (TankPrefs::SavingEOF && !saveFrameSet) {
        saveFrame = frame + 3;
        saveFrameSet = true;
    }
    if (saveFrameSet && frame == saveFrame) {
        TankPrefs::SavingEOF = false;
        saveFrameSet = false;
        TankPrefs::Save();
    }
}

void PlayerDataManager::OnApplicationPause(bool pause) {
    if (instance() != this) return;
    // The day may have changed while the app was in the background. Before start-up is complete
    // this is skipped, because StartUpRoutine makes the same check at its end.
    if (!pause && IsInitialized) CheckAndSetPlayedDays();
}

void PlayerDataManager::OnApplicationQuit() {
    if (instance() != this) return;
    // Closing the window is the normal way out on the desktop; keep what
    // was left to a later save (selections, counters, deferred payments).
    if (IsInitialized) TankPrefs::Save();
}

void PlayerDataManager::OnNextFrame(std::function<void()> callback, float delay) {
    // The call is static, but a coroutine needs a living component to run on.
    PlayerDataManager* self = instance();
    if (!self) {
        Log::Error("profile: OnNextFrame without a profile component; the action is dropped");
        return;
    }
    self->StartCoroutine(NextFrameRoutine(std::move(callback), delay));
}

// Both parameters are taken by value, so the suspended coroutine owns them and the caller's
// callback may go out of scope. The delay comes on top of the one frame; 0 means just the next
// frame.
engine::Routine PlayerDataManager::NextFrameRoutine(std::function<void()> callback, float delay) {
    co_await engine::NextFrame();
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    if (callback) callback();
}

// ---- currencies

int PlayerDataManager::GetCoins() {
    return TankPrefs::GetInt(keys::Coins, 0);
}

int PlayerDataManager::GetGems() {
    return TankPrefs::GetInt(keys::Gems, 0);
}

int PlayerDataManager::AddCoins(int coins, bool sync, bool cloudSync) {
    int balance = ClampToInt(int64_t{GetCoins()} + coins);
    TankPrefs::SetInt(keys::Coins, balance);
    // The cloud save takes precedence over the local one, so no call saves twice. With both flags
    // false, the caller has to see to saving.
    if (cloudSync)
        TankPrefs::SaveAndSendToCloud(false);
    else if (sync)
        TankPrefs::Save();
    return balance;
}

void PlayerDataManager::AddGems(int amount, bool cloudSync) {
    TankPrefs::SetInt(keys::Gems, ClampToInt(int64_t{GetGems()} + amount));
    if (cloudSync) TankPrefs::SaveAndSendToCloud(false);
}

bool PlayerDataManager::TakeCoins(int coins) {
    int64_t after = int64_t{GetCoins()} - coins;
    // A balance that would fall below zero is refused whole, before anything is changed; paying
    // the exact balance is allowed and leaves 0.
    if (after < 0) return false;
    TankPrefs::SetInt(keys::Coins, ClampToInt(after));
    // Counted only after the payment has gone through. Neither the balance nor the total is saved
    // here.
    CountSpending(keys::CoinsSpent, coins, {1000, 5000, 10000}, services::Attribution::CoinsSpent);
    return true;
}

bool PlayerDataManager::TakeGems(int amount) {
    int gems = GetGems();
    if (gems < amount) return false;
    TankPrefs::SetInt(keys::Gems, ClampToInt(std::max<int64_t>(0, int64_t{gems} - amount)));
    CountSpending(keys::GemsSpent, amount, {50, 250, 1000}, services::Attribution::GemsSpent);
    return true;
}

bool PlayerDataManager::HasCurrency(CurrencyType currency, int amount) {
    switch (currency) {
        case CurrencyType::Gems:
            return GetGems() >= amount;
        case CurrencyType::Coins:
            return GetCoins() >= amount;
    }
    // An unknown currency counts as not affordable, which sends OnTransaction down its failure
    // path.
    return false;
}

int PlayerDataManager::GetCurrency(CurrencyType type) {
    switch (type) {
        case CurrencyType::Gems:
            return GetGems();
        case CurrencyType::Coins:
            return GetCoins();
    }
    return 0;
}

// The result of the payment is dropped, so callers that need to know check HasCurrency first, as
// OnTransaction does.
void PlayerDataManager::TakeCurrency(CurrencyType type, int amount) {
    if (type == CurrencyType::Gems)
        TakeGems(amount);
    else if (type == CurrencyType::Coins)
        TakeCoins(amount);
}

void PlayerDataManager::AddCurrency(CurrencyType type, int amount) {
    if (type == CurrencyType::Gems)
        AddGems(amount, false);
    else if (type == CurrencyType::Coins)
        AddCoins(amount, false, false);
}

void PlayerDataManager::RefundTransaction(const TransactionCost& transaction) {
    // Gives the balance back without saving. The spending totals keep the refunded amount, since
    // they are raised only when paying.
    AddCurrency(transaction.currency, transaction.amount);
}

void PlayerDataManager::OnTransaction(CurrencyType currency, int amount,
                                      std::function<void()> onSuccess,
                                      std::function<void()> onFailure) {
    if (HasCurrency(currency, amount)) {
        // Paid before the callback runs, so onSuccess sees the reduced balance and can save it
        // together with what was bought.
        TakeCurrency(currency, amount);
        if (onSuccess) onSuccess();
        return;
    }
    // The caller's own failure handler replaces the popup; the popup is for callers that pass
    // none.
    if (onFailure) {
        onFailure();
        return;
    }
    if (ShowOutOfCurrencyPopup)
        ShowOutOfCurrencyPopup(currency, amount);
    else
        Log::Warningf("profile: cannot pay {} {} and no out-of-currency popup to show", amount,
                      EnumName(currency));
}

void PlayerDataManager::OnTransaction(const TransactionCost& cost, std::function<void()> onSuccess,
                                      std::function<void()> onFailure) {
    OnTransaction(cost.currency, cost.amount, std::move(onSuccess), std::move(onFailure));
}

}  // namespace game
