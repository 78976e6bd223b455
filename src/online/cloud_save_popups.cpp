/*
 * Fetches a returning player's cloud save at start-up and offers it when the local data is in
 * doubt; a second popup loads a save on request. HandleIsNewUser asks for the copy, OnCloudSave
 * decides between an offer, a retry and doing nothing, and Offer stops time and passes KeepLocal
 * and UseCloud to CloudBackupPopup as its two outcomes. That popup moves between a main, a
 * confirmation and a loaded view by rewiring its buttons. The parts share CloudSyncComplete, which
 * ends further offers, the engine's time scale, and the links through which battle and menus are
 * reached.
 */
#include "online/cloud_save_popups.h"

#include <algorithm>

#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "online/backend_manager.h"
#include "online/platform_manager.h"
#include "online/tank_analytics.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"

namespace game {

using engine::Log;

namespace {

bool Call(const std::function<bool()>& f) {
    return f && f();
}
void Call(const std::function<void()>& f) {
    if (f) f();
}
void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
// The popups wire the same buttons again each time a view opens, so the old listeners go first;
// otherwise a second visit would run the action twice.
void OnClick(const engine::Ref<engine::Button>& button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

}  // namespace

std::string CloudDateText(const engine::DateTime& date) {
    return date.ToString(engine::DateTimeFormat::AmPm);
}

// ---------------------------------------------------------------- the flow

bool CloudRestore::ServerConfigured() {
    return BackendManager::IsConnected();
}

void CloudRestore::ResetForTests() {
    links = {};
    retrySeconds_ = kFirstRetrySeconds;
    retries_ = 0;
    runningWhenOffered_ = false;
}

void CloudRestore::HandleIsNewUser(bool isNewUser) {
    if (isNewUser) {
        // Set without sending a request. OnCloudSave reads this same flag on a false result to
        // tell an absent copy from a failed fetch.
        TankPrefs::HasCloudBeenFetched = true;
        TankPrefs::SetInt("whatsNewSeen", 1);
        TankPrefs::SaveAtEndOfFrame();
        return;
    }
    // Without a server the fetch would wait for a session for ever.
    if (!ServerConfigured()) {
        Log::Info("cloud save: no game server configured; no cloud copy is fetched");
        return;
    }
    TankPrefs::GetCloudSave([isNewUser](bool result) { OnCloudSave(isNewUser, result); });
}

void CloudRestore::OnCloudSave(bool isNewUser, bool result) {
    if (result) {
        retrySeconds_ = kFirstRetrySeconds;
        const bool trusted =
            TankPrefs::LocalLoadSucceeded() && !PlatformManager::ReconnectingWithGooglePlay;
        // Local data counts as trusted only if it loaded and no Google Play reconnect is under
        // way. During a reconnect even a good local load leads to the offer, unless the sync is
        // already settled or the popup is deferred.
        if (!(trusted || TankPrefs::CloudSyncComplete || TankPrefs::DeferCloudRestorePopup)) {
            if (MenuController::GetMenu<CloudBackupPopup>()) {
                Offer();
            } else if (BackendManager* backend = BackendManager::instance()) {
                // The answer came before the menus were built: offer it once they are.
                backend->StartCoroutine(OfferWhenMenuIsUp());
            }
        }
    } else if (TankPrefs::HasCloudBeenFetched) {
        // The server has no copy of this player: there is nothing to wait for.
        Log::Info("cloud save: the server holds no copy; nothing to restore");
    } else {
        Log::Error("Cloud save not yet gotten, will try again!");
        if (BackendManager* backend = BackendManager::instance()) {
            ++retries_;
            // The current wait is used before it is doubled, so repeated failures wait 5, 10, 20,
            // 40, 80 and 160 seconds, then 300, as min(320, 300) caps the next step. A success
            // goes back to 5.
            backend->StartCoroutine(RetryLater(isNewUser, retrySeconds_));
            retrySeconds_ = std::min(retrySeconds_ * 2, kMaxRetrySeconds);
        }
    }
    // Cleared whatever the result, after the trust test above has read it, so one reconnect
    // affects one answer.
    PlatformManager::ReconnectingWithGooglePlay = false;
}

void CloudRestore::Offer() {
    engine::Time::SetTimeScale(0);
    runningWhenOffered_ = Call(links.matchRunning);
    auto* popup = MenuController::ShowMenu<CloudBackupPopup>();
    if (!popup) {
        // A game held at time scale 0 with no popup to release it would freeze.
        engine::Time::SetTimeScale(1);
        Log::Warning("cloud save: the cloud-backup popup cannot be shown");
        return;
    }
    popup->Init(CloudDateText(TankPrefs::CloudFileTime), KeepLocal, UseCloud);
}

engine::Routine CloudRestore::OfferWhenMenuIsUp() {
    while (!MenuController::GetMenu<CloudBackupPopup>()) co_await engine::NextFrame();
    // The wait can last many frames, and the sync may have been settled meanwhile; a late offer
    // would then reopen a closed question.
    if (!TankPrefs::CloudSyncComplete) Offer();
}

engine::Routine CloudRestore::RetryLater(bool isNewUser, float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    HandleIsNewUser(isNewUser);
}

void CloudRestore::KeepLocal() {
    // The match flag as it was when the offer came up: setting it outside a
    // match would send the next reload into a battle.
    if (links.setMatchRunning) links.setMatchRunning(runningWhenOffered_);
    engine::Time::SetTimeScale(1);
    TankPrefs::CloudSyncComplete = true;
}

// The OK button of the loaded view leads here, when the cloud data has already replaced the local
// data. What remains is to make the game show it: a running match is dropped by a full reload,
// otherwise refreshing the menus is enough.
void CloudRestore::UseCloud() {
    PlayerDataManager::BeenInAppBefore = true;
    engine::Time::SetTimeScale(1);
    if (Call(links.matchRunning)) {
        if (PlayerDataManager::IsFirstTimeUser) {
            PlayerDataManager::IsFirstTimeUser = false;
            TankAnalytics::CloudRestoreLoaded();
        }
        if (links.setMatchRunning) links.setMatchRunning(false);
        Call(links.hideBattleScreens);
        LoadingScreen::ReloadGame([] {
            Call(links.showMainMenu);
            Call(links.updatePlayMenu);
        });
        return;
    }
    MenuController::UpdateTopMenu();
    Call(links.updatePlayMenu);
}

// ---------------------------------------------------------------- backup popup

void CloudBackupPopup::OnEnable() {
    MenuController::HideMenu<CloudSavePopup>();
}

// Runs however the popup is closed, so the game does not stay stopped at time scale 0 and
// OnCloudSave makes no second offer.
void CloudBackupPopup::OnDisable() {
    engine::Time::SetTimeScale(1);
    TankPrefs::CloudSyncComplete = true;
}

void CloudBackupPopup::ShowViews(bool main, bool confirmation, bool loaded) {
    SetActive(cloudBackupMainHeader, main);
    SetActive(cloudBackupMainContainer, main);
    SetActive(cloudBackupConfirmationHeader, confirmation);
    SetActive(cloudBackupConfirmationContainer, confirmation);
    SetActive(cloudBackupLoadedHeader, loaded);
    SetActive(cloudBackupLoadedContainer, loaded);
}

// Also the way back from the confirmation view, which is why the date and both callbacks travel
// along in the button closures: they are needed to build this view again.
void CloudBackupPopup::Init(std::string cloudDate, Action useLocal, Action useCloud) {
    if (Call(CloudRestore::links.battleExists) && Call(CloudRestore::links.matchRunning))
        engine::Time::SetTimeScale(0);
    if (cloudBackupDateText) cloudBackupDateText->SetText(cloudDate);
    OnClick(cloudBackupNoButton, [this, cloudDate, useLocal, useCloud] {
        SetActiveCloudBackupConfirmation(cloudDate, useLocal, useCloud);
    });
    OnClick(cloudBackupYesButton, [this, useCloud] { SetActiveCloudBackupLoaded(useCloud); });
    ShowViews(true, false, false);
}

void CloudBackupPopup::SetActiveCloudBackupConfirmation(std::string cloudDate, Action useLocal,
                                                        Action useCloud) {
    OnClick(cloudBackupConfirmNoButton,
            [this, cloudDate, useLocal, useCloud] { Init(cloudDate, useLocal, useCloud); });
    OnClick(cloudBackupConfirmYesButton, [useLocal] {
        MenuController::HideMenu<CloudBackupPopup>();
        if (useLocal) useLocal();
    });
    ShowViews(false, true, false);
}

void CloudBackupPopup::SetActiveCloudBackupLoaded(Action after) {
    OnClick(cloudBackupLoadedOkButton, [after] {
        // `after` has to run before the match flag is cleared: UseCloud reads that flag to choose
        // between reloading the game and refreshing the menus, and would otherwise take the second
        // path even in a match.
        if (after) after();
        if (CloudRestore::links.setMatchRunning) CloudRestore::links.setMatchRunning(false);
        MenuController::HideMenu<CloudBackupPopup>();
        Call(CloudRestore::links.hideBattleScreens);
        MusicManager::CrossFadeToMenu(3, true);
    });
    TankPrefs::OverrideLocalWithCloudData();
    ShowViews(false, false, true);
}

// ---------------------------------------------------------------- manual popup

void CloudSavePopup::OnEnable() {
    OnClick(cancelCloudSaveButton, [] { MenuController::HideMenu<CloudSavePopup>(); });
    SetActive(cloudSaveLoadingContainer, true);
    BackendManager* backend = BackendManager::instance();
    if (backend && backend->IsAuthenticated()) {
        SetActive(cloudSaveLoadedContainer, false);
        SetActive(cloudSaveLoadedSuccessContainer, false);
        engine::Ref<CloudSavePopup> self(this);
        TankPrefs::GetCloudSave([self](bool result) {
            // The answer comes later, when the popup may be gone, so `self` is tested before use.
            if (!result || !self) return;
            self->SetActiveCloudSavePopup(CloudDateText(TankPrefs::LocalFileTime()),
                                          CloudDateText(TankPrefs::CloudFileTime), nullptr,
                                          [] { TankPrefs::OverrideLocalWithCloudData(); });
        });
        return;
    }
    // Without an authenticated session no cloud copy is asked for; a Google Play reconnect is
    // started instead, and its first callback closes the popup.
    engine::Ref<engine::GameObject> loading = cloudSaveLoadingContainer;
    PlatformManager::ReconnectWithGooglePlay(
        [loading] {
            SetActive(loading, false);
            MenuController::HideMenu<CloudSavePopup>();
        },
        nullptr);
}

void CloudSavePopup::SetActiveCloudSavePopup(std::string localDate, std::string cloudDate,
                                             Action useLocal, Action useCloud) {
    SetActive(cloudSaveLoadingContainer, false);
    SetActive(cloudSaveLoadedSuccessContainer, false);
    SetActive(cloudSaveLoadedContainer, true);
    if (localSaveDateText) localSaveDateText->SetText(localDate);
    if (cloudSaveDateText) cloudSaveDateText->SetText(cloudDate);
    OnClick(useLocalSaveButton, [useLocal] {
        if (useLocal) useLocal();
        MenuController::HideMenu<CloudSavePopup>();
    });
    OnClick(useCloudSaveButton, [this, useCloud] {
        // The data is replaced first, so that the top menu and the play panel are then updated
        // from the new profile.
        if (useCloud) useCloud();
        SetActiveCloudSaveLoadedSuccessPopup();
        MenuController::UpdateTopMenu();
        Call(CloudRestore::links.updatePlayMenu);
    });
}

void CloudSavePopup::SetActiveCloudSaveLoadedSuccessPopup() {
    SetActive(cloudSaveLoadedContainer, false);
    SetActive(cloudSaveLoadingContainer, false);
    SetActive(cloudSaveLoadedSuccessContainer, true);
    OnClick(cloudSaveLoadedOkButton, [] { MenuController::HideMenu<CloudSavePopup>(); });
}

}  // namespace game
