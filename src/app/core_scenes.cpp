#include "app/core_scenes.h"

#include "app/main_manager.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/time_manager.h"
#include "core/version_manager.h"
#include "engine/localization.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "online/analytics_manager_v2.h"
#include "online/backend_manager.h"
#include "online/notification_manager.h"
#include "online/online_links.h"
#include "online/platform_manager.h"
#include "sdk/ads_manager.h"
#include "sdk/game_setting.h"
#include "sdk/iap_manager.h"
#include "sdk/sdk_links.h"
#include "sdk/zelto_init.h"
#include "ui/audio_manager.h"
#include "ui/music_manager.h"

namespace game {

namespace {

void BuildBoot(engine::Scene&) {
    // The language chosen in an earlier run, before any screen is built.
    engine::Localization::RestoreLanguage();
    // The scene's SDK setting: the desktop takes the Android route of the
    // second SDK. It lives for the whole run, as the SDK reads it on demand.
    auto* setting = engine::GameObject::Create("GameSetting");
    setting->AddComponent<GameSetting>(GameSetting::ChannelType::Android,
                                       GameSetting::AnalyticsType::NoAnalytics);
    engine::GameObject::DontDestroyOnLoad(setting);
    auto* root = engine::GameObject::Create("ZeltoInit");
    root->AddComponent<ZeltoInit>();
}

void BuildLoading(engine::Scene&) {
    // The root is filled while inactive so that every manager exists before
    // MainManager wakes and initialises them in order.
    auto* root = engine::GameObject::Create("MainManager", nullptr, false);
    root->AddComponent<AnalyticsManagerV2>();
    root->AddComponent<PlatformManager>();
    root->AddComponent<BackendManager>();
    root->AddComponent<PlayerDataManager>();
    root->AddComponent<NotificationManager>();
    root->AddComponent<IAPManager>();
    root->AddComponent<AdsManager>();
    root->AddComponent<MainManager>();
    root->SetActive(true);

    auto* loading = engine::GameObject::Create("LoadingScreen");
    loading->AddComponent<LoadingScreen>();

    engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    MusicManager::Create();
}

}  // namespace

void RegisterCoreScenes() {
    // The services answer the profile and the loading screen below them.
    ConnectSdkLinks();
    ConnectOnlineLinks();
    // The backend reports its start-up progress and the client version here.
    BackendManager::addLoadingProgress = [](float v) { return LoadingScreen::AddProgress(v); };
    BackendManager::currentVersionNumber = [] { return VersionManager::CurrentVersionNumber; };
    // The long-term backup is kept for returning players only.
    TankPrefs::BeenInAppBeforeSource = [] { return PlayerDataManager::BeenInAppBefore; };
    // The first run switches the sound on through the sound control.
    AudioManager::Register();
    engine::SceneManager::Register("Boot", BuildBoot);
    engine::SceneManager::Register("Loading", BuildLoading);
}

}  // namespace game
