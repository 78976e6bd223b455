#pragma once
// The cloud copy of the profile: at start-up a returning player whose local
// data cannot be trusted is offered the server's copy (CloudBackupPopup);
// CloudSavePopup is the manual load dialog (nothing opens it). With no
// server configured nothing is fetched and neither popup shows.
#include <functional>
#include <string>

#include "engine/datetime.h"
#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace game {

// What the cloud popups need of the battle and the hub (filled by the menu
// scene; unset, there is no match and no hub).
struct CloudSaveLinks {
    // A battle controller exists.
    std::function<bool()> battleExists;
    // TankGame::Running, read and written.
    std::function<bool()> matchRunning;
    std::function<void(bool)> setMatchRunning;
    // Hides the pause menu and the in-battle screen.
    std::function<void()> hideBattleScreens;
    // Shows the main menu after a reload.
    std::function<void()> showMainMenu;
    // The main menu's play panel, with the progress chests.
    std::function<void()> updatePlayMenu;
};

// The start-up offer of the cloud copy and the flow around it.
class CloudRestore {
  public:
    static inline CloudSaveLinks links;
    // The first retry after a failed fetch waits this long, doubling up to
    // kMaxRetrySeconds.
    static constexpr float kFirstRetrySeconds = 5;
    static constexpr float kMaxRetrySeconds = 300;

    // BackendManager::HandleIsNewUser's work.
    static void HandleIsNewUser(bool isNewUser);
    // The fetch's answer: true when one usable cloud copy arrived.
    static void OnCloudSave(bool isNewUser, bool result);
    // The two choices of the backup popup.
    static void KeepLocal();
    static void UseCloud();

    // Whether a game server is configured (no server, no fetch).
    static bool ServerConfigured();
    static float NextRetrySeconds() { return retrySeconds_; }
    static int RetriesScheduled() { return retries_; }
    static void ResetForTests();

  private:
    // Holds the game and shows the backup popup with the cloud copy's date.
    static void Offer();
    static engine::Routine OfferWhenMenuIsUp();
    static engine::Routine RetryLater(bool isNewUser, float seconds);

    static inline float retrySeconds_ = kFirstRetrySeconds;
    static inline int retries_ = 0;
    // TankGame::Running when the offer was made; keep-local restores it.
    static inline bool runningWhenOffered_ = false;
};

class CloudBackupPopup : public MenuBase<CloudBackupPopup> {
  public:
    using Action = std::function<void()>;

    engine::Ref<engine::GameObject> cloudBackupMainHeader, cloudBackupMainContainer;
    engine::Ref<engine::Label> cloudBackupDateText;
    engine::Ref<engine::Button> cloudBackupNoButton, cloudBackupYesButton;
    engine::Ref<engine::GameObject> cloudBackupConfirmationHeader, cloudBackupConfirmationContainer;
    engine::Ref<engine::Button> cloudBackupConfirmNoButton, cloudBackupConfirmYesButton;
    engine::Ref<engine::GameObject> cloudBackupLoadedHeader, cloudBackupLoadedContainer;
    engine::Ref<engine::Button> cloudBackupLoadedOkButton;

    // The main view: a backup from `cloudDate` was found.
    void Init(std::string cloudDate, Action useLocalSaveCallback, Action useCloudSaveCallback);
    // Keep the local data?
    void SetActiveCloudBackupConfirmation(std::string cloudDate, Action useLocalSaveCallback,
                                          Action useCloudSaveCallback);
    // The cloud copy replaces the local data now; OK runs `after` and
    // returns to the menus.
    void SetActiveCloudBackupLoaded(Action after);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowViews(bool main, bool confirmation, bool loaded);
};

class CloudSavePopup : public MenuBase<CloudSavePopup> {
  public:
    using Action = std::function<void()>;

    engine::Ref<engine::GameObject> cloudSaveLoadingContainer, cloudSaveLoadedContainer,
        cloudSaveLoadedSuccessContainer;
    engine::Ref<engine::Label> localSaveDateText, cloudSaveDateText;
    engine::Ref<engine::Button> useLocalSaveButton, useCloudSaveButton, cloudSaveLoadedOkButton,
        cancelCloudSaveButton;

    void SetActiveCloudSavePopup(std::string localDate, std::string cloudDate,
                                 Action useLocalSaveCallback, Action useCloudSaveCallback);
    void SetActiveCloudSaveLoadedSuccessPopup();

    void OnEnable() override;
};

// The save store's dates as the cloud popups show them.
std::string CloudDateText(const engine::DateTime& date);

}  // namespace game
