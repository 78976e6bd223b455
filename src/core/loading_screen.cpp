/*
 * Runs scene reloads as one coroutine, StartRoutine, entered from Start through FirstStart and
 * later from ReloadGame. The static isLoading_ goes up when the routine begins and down at its
 * end, on cancel or when the registered screen is destroyed; ReloadGame does nothing while it is
 * up. Static state set beforehand steers a reload: the selected mode decides which opponents are
 * waited for, BattleRunning whether a battle is loaded, OnFinish what runs afterwards. Progress
 * flows from loadingProgress into overlay.fillAmount, and the routine ends only once that bar is
 * full.
 */
#include "core/loading_screen.h"

#include <algorithm>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace game {

using engine::Log;

// The first screen to wake becomes the instance; a later one leaves it in place.
void LoadingScreen::Awake() {
    if (!instance_) instance_ = this;
    loadingProgress = 0;
}

void LoadingScreen::OnDestroy() {
    if (instance_.get() == this) {
        instance_.Reset();
        // A routine cut off by the destruction never reaches its own reset, and a flag left up
        // would make ReloadGame refuse every later call.
        isLoading_ = false;
    }
}

void LoadingScreen::ResetForTests() {
    instance_.Reset();
    isLoading_ = false;
    menuLoaded_ = false;
    OnFinish = nullptr;
}

void LoadingScreen::Start() {
    StartCoroutine(FirstStart(this));
}

// Starts the first load without going through ReloadGame, so an OnFinish queued before it, as by
// OpenShopOnLoad, is kept and runs in step 11.
engine::Routine LoadingScreen::FirstStart(LoadingScreen* self) {
    co_await engine::NextFrame();
    self->loadingRoutine = self->StartCoroutine(StartRoutine(self));
    Log::Info("zyq log loading start");
    if (StartAdServices) StartAdServices();
}

void LoadingScreen::Update() {
    if (isLoading_) overlay.fillAmount = loadingProgress;
}

void LoadingScreen::ReloadGame(std::function<void()> onFinish) {
    LoadingScreen* self = instance();
    if (isLoading_ || !self) return;
    // Replaces whatever was queued; an empty function sends step 11 down its else branch.
    OnFinish = std::move(onFinish);
    self->loadingProgress = 0;
    self->loadingRoutine = self->StartCoroutine(StartRoutine(self));
}

engine::Routine LoadingScreen::AddProgress(float value) {
    while (!instance()) co_await engine::NextFrame();
    auto* self = instance();
    self->loadingProgress = std::clamp(self->loadingProgress + value, 0.0f, 1.0f);
}

void LoadingScreen::HideMenu(const char* name) {
    if (HideMenuByName) HideMenuByName(name);
}

engine::Routine LoadingScreen::StartRoutine(LoadingScreen* self) {
    // 1
    const GameMode selectedGameMode = PlayerDataManager::SelectedGameMode;
    // Read before the first suspension, so the waits for the profile and for opponents count
    // towards the minimum second of step 12.
    const float startTime = engine::Time::time();
    isLoading_ = true;
    Log::Info("zyq log start 000");

    // 2: captions, logos, the cancel button, the overlay up
    auto& o = self->overlay;
    o.loadingText = selectedGameMode == GameMode::Adventure ||
                    PlayerDataManager::SelectedGameMode == GameMode::Event;
    o.waitingForOpponentText = selectedGameMode == GameMode::Arena;
    o.waitingForPlayersText = selectedGameMode == GameMode::Arena2v2;
    o.logos = selectedGameMode == GameMode::Adventure;
    o.cancelButton = PlayerDataManager::IsSelectedGameModePvP();
    o.shown = true;
    o.alpha = 1;
    Log::Info("zyq log start 111");

    // 3
    co_await engine::NextFrame();
    while (!PlayerDataManager::IsInitialized) co_await engine::NextFrame();

    // 4
    self->loadingProgress = std::clamp(self->loadingProgress + 0.1f, 0.0f, 1.0f);
    Log::Info("zyq log start 222");
    if (TankPrefs::IsInitialized()) {
        TankPrefs::Save();
        Log::Info("zyq log start 333");
    }

    // 5: one arena opponent
    while ((selectedGameMode == GameMode::Arena ||
            PlayerDataManager::SelectedGameMode == GameMode::Event) &&
           !PlayerDataManager::ArenaMatchData) {
        // Tested once a frame: a new request goes out only when none is under way, and the loop
        // ends when match data appears or CancelWaitingForOpponent stops the routine.
        if (!(IsRequestingChallenge && IsRequestingChallenge()) && RequestChallenge)
            RequestChallenge(PlayerDataManager::GetRating(GameMode::Arena));
        co_await engine::NextFrame();
    }
    Log::Info("zyq log start 444");

    // 6: two-against-two opponents
    while (selectedGameMode == GameMode::Arena2v2 && !PlayerDataManager::ArenaMultiMatchData) {
        if (!(IsRequestingChallenge && IsRequestingChallenge()) && RequestChallenges)
            RequestChallenges(PlayerDataManager::GetRating(selectedGameMode),
                              PlayerDataManager::ArenaMultiplayerAICount);
        co_await engine::NextFrame();
    }

    // 7
    self->loadingProgress = std::clamp(self->loadingProgress + 0.1f, 0.0f, 1.0f);
    // The waits are over and scenes are about to change, so cancelling is no longer offered.
    o.cancelButton = false;
    Log::Info("zyq log start 555");

    // 8: the old battle goes
    if (engine::SceneManager::GetSceneByName("Game")) {
        auto unload = engine::SceneManager::UnloadSceneAsync("Game");
        // The old battle must be gone before step 10 loads a scene of the same name.
        if (!unload.isDone()) co_await unload;
    }

    // 9
    self->loadingProgress = std::clamp(self->loadingProgress + 0.1f, 0.0f, 1.0f);
    Log::Info("zyq log start 666");

    // 10: a new battle, when one is to run
    if (BattleRunning) {
        Log::Info("zyq log start 777");
        auto load =
            engine::SceneManager::LoadSceneAsync("Game", engine::LoadSceneMode::Additive, 100);
        co_await load;
        // Without calls to AddProgress the bar stands at 0.1, 0.2 and 0.3 after steps 4, 7 and 9,
        // and at 0.5 here.
        self->loadingProgress = std::clamp(self->loadingProgress + 0.2f, 0.0f, 1.0f);
        Log::Info("zyq log start 888");
    }

    // 11
    std::function<void()> newReloadAction;
    Log::Info("zyq log start ccc");
    if (OnFinish) {
        // Called through a copy, so the callback may assign OnFinish without destroying the
        // function that is running. isLoading_ is still up, so a ReloadGame from inside it is
        // ignored.
        auto finish = OnFinish;
        finish();
    } else {
        Log::Info("zyq log start eee");
        if (PlayerDataManager::AppJustStarted && !PlayerDataManager::BeenInAppBefore) {
            Log::Info("zyq log start fff");
            PlayerDataManager::AppJustStarted = false;
            PlayerDataManager::SelectedGameMode = GameMode::Adventure;
            PlayerDataManager::IsFirstTimeUser = true;
            BattleRunning = true;
            // Only stored here; it runs as the OnFinish of the second reload started in step 15,
            // after that reload has loaded the battle.
            newReloadAction = [] {
                HideMenu("MainMenu");
                TankPrefs::SetInt("privacyPolicyAgreed", 1);
            };
        }
    }

    // 12: at least one second on the game clock, the rest in real time
    Log::Info("zyq log start ddd");
    float elapsed = engine::Time::time() - startTime;
    // With 0.4 s elapsed this waits 0.6 s. Real time is used because a game clock at time scale
    // zero would never finish the wait.
    if (elapsed < 1.0f)
        co_await engine::WaitForSecondsRealtime(startTime + 1.0f - engine::Time::time());

    // 13
    Log::Info("zyq log start hhh");
    engine::Time::SetTimeScale(1);
    // Adding a full 1 and clamping fills the bar whatever was added before, which lets the loop of
    // step 14 end.
    self->loadingProgress = std::clamp(self->loadingProgress + 1.0f, 0.0f, 1.0f);
    Log::Info("zyq log start iii");

    // 14
    while (o.fillAmount < 0.99f) {
        co_await engine::NextFrame();
        o.fillAmount = self->loadingProgress;
    }

    // 15
    isLoading_ = false;
    if (newReloadAction) {
        ReloadGame([newReloadAction] {
            newReloadAction();
            Log::Info("zyq log start jjj");
        });
        // Leaves without FadeOut, so the overlay stays up across both loads.
        co_return;
    }
    self->StartCoroutine(FadeOut());
    Log::Info("zyq log start kkk");
}

// Stops the waiting routine and reloads without a battle. The mode is Adventure during that reload
// because a PvP mode would wait for opponents again; the callback puts the player's choice back
// once the waits are passed.
void LoadingScreen::CancelWaitingForOpponent() {
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    StopCoroutine(loadingRoutine);
    // The stopped routine can no longer lower the flag, and ReloadGame needs it down.
    isLoading_ = false;
    BattleRunning = false;
    PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    ReloadGame([mode] {
        PlayerDataManager::SelectedGameMode = mode;
        HideMenu("GarageMenu");
    });
}

engine::Routine LoadingScreen::FadeIn() {
    auto* self = instance();
    if (!self) co_return;
    auto& o = self->overlay;
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    const bool pvp = PlayerDataManager::IsSelectedGameModePvP();
    o.loadingText = !pvp;
    o.waitingForOpponentText = mode == GameMode::Arena || mode == GameMode::Event;
    o.waitingForPlayersText = mode == GameMode::Arena2v2;
    o.cancelButton = pvp;
    o.shown = true;
    // Unscaled time keeps the fade moving while the game is paused. It lasts a quarter second: at
    // t = 0.1 alpha is 0.4.
    const float start = engine::Time::unscaledTime();
    while (true) {
        float t = engine::Time::unscaledTime() - start;
        if (t >= 0.25f) break;
        o.alpha = engine::Mathf::Lerp(0, 1, 4 * t);
        co_await engine::NextFrame();
        // The screen may have been destroyed during the frame, which would leave the overlay
        // reference dangling.
        if (!instance()) co_return;
    }
    o.alpha = 1;
}

engine::Routine LoadingScreen::FadeOut() {
    auto* self = instance();
    if (!self) co_return;
    auto& o = self->overlay;
    const float start = engine::Time::unscaledTime();
    while (true) {
        float t = engine::Time::unscaledTime() - start;
        if (t >= 0.25f) break;
        o.alpha = engine::Mathf::Lerp(1, 0, 4 * t);
        co_await engine::NextFrame();
        if (!instance()) co_return;
    }
    o.alpha = 0;
    // Hidden only after alpha has reached zero, so the overlay does not vanish mid-fade.
    o.shown = false;
}

void LoadingScreen::LoadMenu() {
    if (engine::SceneManager::GetSceneByName("Menu")) return;
    menuLoaded_ = false;
    if (!engine::SceneManager::IsRegistered("Menu")) {
        Log::Error("zyq log the menu scene cannot be loaded: it is not registered");
        return;
    }
    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Additive, 100);
    // Marks the load as started; its completion is not awaited.
    menuLoaded_ = true;
}

void LoadingScreen::LoadIfNotLoaded() {
    if (engine::SceneManager::GetSceneByName("Loading")) return;
    if (!engine::SceneManager::IsRegistered("Loading")) {
        Log::Error("zyq log the loading scene cannot be loaded: it is not registered");
        return;
    }
    engine::SceneManager::LoadSceneAsync("Loading", engine::LoadSceneMode::Additive, 100);
}

void LoadingScreen::OpenShopOnLoad(int section) {
    // The section is captured by value because the function may run long after this call;
    // ShowShopSection is looked up when it runs.
    auto show = [section] {
        if (ShowShopSection) ShowShopSection(section);
    };
    if (menuLoaded_)
        show();
    else
        OnFinish = show;
}

}  // namespace game
