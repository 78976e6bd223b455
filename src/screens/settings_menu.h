#pragma once
// The settings screen: the sound switch, restore purchases, the player-name
// and language buttons, the version line and the player's short id with a
// copy button. The stored sound setting is applied on its first frame and
// by the hub's first frame (InitAudio), so sound starts as it was left.
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class Sprite;
}  // namespace engine

namespace game {

class ToggleButton;
class TouchAreaButton;

class SettingsMenu : public MenuBase<SettingsMenu> {
  public:
    // The engine preference of the player's short id; nothing writes it yet.
    static constexpr const char* kShortIdKey = "shortId";
    // The setting holding the privacy policy's web address (https only).
    static constexpr const char* kPrivacyUrlSetting = "settings.privacyPolicyUrl";

    std::shared_ptr<engine::Sprite> audioOnIcon, audioOffIcon;
    engine::Ref<engine::Button> soundToggleButton;
    engine::Ref<engine::Button> languageButton;
    engine::Ref<engine::Button> restorePurchasesButton;
    engine::Ref<engine::Button> nameChangeButton;
    engine::Ref<ToggleButton> googlePlayButton;
    engine::Ref<ToggleButton> facebookButton;
    engine::Ref<engine::Image> soundToggleImage;
    engine::Ref<engine::Label> versionText;
    engine::Ref<engine::Label> idText;
    engine::Ref<engine::Label> copyHelperText;
    engine::Ref<TouchAreaButton> idCopyButton;
    // The layout's privacy-policy control; shown only when its address is set.
    engine::Ref<engine::Button> privacyButton;
    std::string previousId;

    // Applies the stored sound setting: "audioOn" 1 is on; anything else,
    // a missing key included, is off.
    void InitAudio();
    // Off while the listener hears anything, else on.
    void SoundToggle();
    void SetSoundOn();
    void SetSoundOff();
    // Opens the privacy policy in the browser; nothing without an https address.
    void OnPrivacyButton();
    // Puts the short id on the clipboard and says so; nothing without an id.
    void CopyId();

    void OnEnter() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Builds the settings screen and its popups (language, name, name not
// allowed, quit dialog, what's new) into the screen container.
SettingsMenu* BuildSettingsMenu(engine::UiNode container);

}  // namespace game
