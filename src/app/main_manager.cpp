/*
 * Starts the managers that sit on the same object, in the order written, and ties them to pause,
 * resume and quit. Awake does the early part, while Start runs a coroutine that holds the store
 * and the ads back until the main menu is up. Going to the background and quitting both hand the
 * daily chest notification to the player profile. Coming back removes the unopened-chest notice
 * and, after a long absence, closes the online screens.
 */
#include "app/main_manager.h"

#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/datetime.h"
#include "engine/log.h"
#include "online/analytics_manager_v2.h"
#include "online/backend_manager.h"
#include "online/notification_manager.h"
#include "online/platform_manager.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"

namespace game {

void MainManager::Awake() {
    SetInstance(this);
    engine::GameObject::DontDestroyOnLoad(gameObject());
    // The configuration was loaded and validated before the first scene.
    if (auto* analytics = GetComponent<AnalyticsManagerV2>()) analytics->Initialize();
    StartCoroutine(LoadingScreen::AddProgress(0.15f));
    if (auto* platform = GetComponent<PlatformManager>()) platform->Initialize();
    if (auto* backend = GetComponent<BackendManager>()) backend->Initialize();
    TankPrefs::Initialize();
    if (auto* profile = GetComponent<PlayerDataManager>()) profile->Initialize();
}

void MainManager::Start() {
    StartCoroutine(StartRoutine(this));
}

engine::Routine MainManager::StartRoutine(MainManager* self) {
    if (auto* notifications = self->GetComponent<NotificationManager>())
        notifications->Initialize();
    self->StartCoroutine(LoadingScreen::AddProgress(0.05f));
    // The function is tested before it is called because calling an empty std::function throws.
    // The condition is looked at again once a frame.
    while (!(LoadingScreen::MenuLoaded() && IsMainMenuActive && IsMainMenuActive()))
        co_await engine::NextFrame();
    if (auto* iap = self->GetComponent<IAPManager>()) iap->Initialize();
    if (auto* ads = self->GetComponent<AdsManager>()) ads->Initialize();
}

void MainManager::OnApplicationPause(bool paused) {
    if (paused) {
        PlayerDataManager::HandleDailyChestNotification();
        return;
    }
    OnResume();
}

void MainManager::OnResume() {
    if (auto* notifications = NotificationManager::instance();
        notifications && notifications->IsInitialized())
        NotificationManager::RemoveNotificationsOfType("chestUnopened");
    // While this flag is set the pause time is not consulted, so no screen is closed.
    if (PlayerDataManager::AppJustStarted) return;
    double minutes = (engine::DateTime::Now() - AdsManager::ApplicationPausedAt).TotalMinutes();
    // The test is strict: exactly 10 minutes away leaves the screens open, 10.5 closes them.
    if (minutes > kResumeCloseMinutes) {
        if (HideMenuByName) {
            HideMenuByName("LeaderboardPopup");
            HideMenuByName("EventMenu");
            HideMenuByName("GarageMenu");
        }
        if (auto* backend = BackendManager::instance()) backend->FetchEventStatus(nullptr, false);
    }
}

void MainManager::OnApplicationQuit() {
    // A repeated quit call must not handle the notification twice.
    if (quitHandled_) return;
    quitHandled_ = true;
    PlayerDataManager::HandleDailyChestNotification();
}

}  // namespace game
