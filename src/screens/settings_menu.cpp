/*
 * Turns presses on the settings screen into sound changes, popups, a purchase restore, a browser
 * page or a clipboard copy. The layout builder fills the widget references first; Start then
 * applies the stored sound setting and attaches the button actions, while OnEnable and OnEnter
 * refresh what depends on settings and preferences. The stored setting and the sound button both
 * end in SetSoundOn or SetSoundOff, which keep the icon in step with AudioManager. Widgets are
 * tested before use, so a layout may leave some out.
 */
#include "screens/settings_menu.h"

#include <fmt/format.h>

#include "engine/ui/graphic.h"  // the button needs it whole

#include "core/extensions.h"
#include "core/version_manager.h"
#include "engine/application.h"
#include "engine/audio/audio_mixer.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "screens/language_menu_popup.h"
#include "screens/name_change_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "ui/audio_manager.h"
#include "ui/menu_controller.h"
#include "ui/small_popups.h"
#include "ui/toggle_button.h"
#include "ui/ui_helpers.h"

namespace game {

void SettingsMenu::InitAudio() {
    if (engine::Prefs::GetInt("audioOn", 0) == 1)
        SetSoundOn();
    else
        SetSoundOff();
}

void SettingsMenu::SoundToggle() {
    // The live volume decides, not the stored preference, so a press reverses what is heard now:
    // 0.5 goes to off, 0 goes to on.
    if (engine::AudioListener::volume() != 0)
        SetSoundOff();
    else
        SetSoundOn();
}

void SettingsMenu::SetSoundOn() {
    AudioManager::SetSoundOn();
    if (soundToggleImage) soundToggleImage->SetSprite(audioOnIcon);
}

void SettingsMenu::SetSoundOff() {
    AudioManager::SetSoundOff();
    if (soundToggleImage) soundToggleImage->SetSprite(audioOffIcon);
}

void SettingsMenu::OnPrivacyButton() {
    const std::string url = engine::Settings::GetString(kPrivacyUrlSetting);
    if (url.empty()) return;
    // Only a secure web page; the address comes from a settings file.
    if (!url.starts_with("https://")) {
        engine::Log::Warningf("SettingsMenu: the privacy policy address is not https; not opened");
        return;
    }
    engine::Application::OpenURL(url);
}

void SettingsMenu::CopyId() {
    // The id is read again at the press and not taken from previousId, so the clipboard gets the
    // value stored now.
    const std::string id = engine::Prefs::GetString(kShortIdKey);
    if (id.empty()) return;
    Extensions::CopyToClipboard(id);
    if (copyHelperText) copyHelperText->SetText(engine::Localization::Get("Copied"));
}

void SettingsMenu::OnEnter() {
    if (versionText)
        versionText->SetText(fmt::format("krv1 {}", VersionManager::CurrentVersionString));
    const std::string id = engine::Prefs::GetString(kShortIdKey);
    // One flag drives the text, the copy button and the helper, so they appear and vanish
    // together. For the id "A1B2" the label reads "id #A1B2", while CopyId copies the bare "A1B2".
    const bool hasId = !id.empty();
    if (idText) {
        idText->gameObject()->SetActive(hasId);
        idText->SetText(fmt::format("id #{}", id));
    }
    if (idCopyButton) idCopyButton->SetActive(hasId);
    if (copyHelperText) copyHelperText->gameObject()->SetActive(hasId);
    previousId = id;
}

void SettingsMenu::Start() {
    // Listeners add up, so they are attached here and not in OnEnable, which runs at each showing.
    // A second SoundToggle on the same button would undo the first.
    InitAudio();
    if (restorePurchasesButton)
        restorePurchasesButton->onClick.AddListener([] { IAPManager::RestorePurchases(); });
    if (soundToggleButton) soundToggleButton->onClick.AddListener([this] { SoundToggle(); });
    if (nameChangeButton)
        nameChangeButton->onClick.AddListener([] { MenuController::ShowMenu<NameChangePopup>(); });
    if (languageButton)
        languageButton->onClick.AddListener([] { MenuController::ShowMenu<LanguageMenuPopup>(); });
    if (idCopyButton) idCopyButton->AddListener([this] { CopyId(); });
    if (facebookButton) {
        // Both toggle states get the same callback, and the action it passes on is empty, so no
        // account is linked here.
        auto online = [] { NeedToBeOnlinePopup::OnlineAction([] {}); };
        facebookButton->defaultCallback = online;
        facebookButton->toggledCallback = online;
    }
    if (privacyButton) privacyButton->onClick.AddListener([this] { OnPrivacyButton(); });
}

void SettingsMenu::OnEnable() {
    SetInstance(this);
    // The platform sign-in and the social toggle are never offered here.
    if (googlePlayButton) googlePlayButton->gameObject()->SetActive(false);
    if (facebookButton) facebookButton->gameObject()->SetActive(false);
    // Asked at each showing, so a changed setting takes effect on the next visit. Only emptiness
    // counts here; the https test is made at the press.
    if (privacyButton)
        privacyButton->gameObject()->SetActive(
            !engine::Settings::GetString(kPrivacyUrlSetting).empty());
    AdsManager::ShowInterstitial();
    AdsManager::ShowBanner();
}

void SettingsMenu::OnDisable() {
    // Pairs with the ShowBanner in OnEnable.
    AdsManager::HideBanner();
}

}  // namespace game
