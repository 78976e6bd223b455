// The settings as a player changes them on the real game, headless: sound,
// language and name are set through the screens, and every one of them is
// still so after the game is closed and started again. Quitting from the
// hub's dialog saves first.
#include <gtest/gtest.h>

#include "core/player_data_manager.h"
#include "core/player_name.h"
#include "core/tank_prefs.h"
#include "engine/audio/audio_mixer.h"
#include "engine/localization.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "screens/language_menu_popup.h"
#include "screens/main_menu.h"
#include "screens/name_change_popup.h"
#include "screens/quit_dialog_popup.h"
#include "screens/reward_calendar_popup.h"
#include "screens/settings_menu.h"
#include "screens/side_menu.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"
#include "ui/tank_localization_params.h"

namespace {

using game::MenuController;
using game::SettingsMenu;
using PDM = game::PlayerDataManager;

class SettingsFlow : public testsupport::GameTest {
  protected:
    void TearDown() override {
        GameTest::TearDown();
        engine::Localization::SetLanguage("English");
    }
    SettingsMenu* OpenSettings() {
        auto* side = MenuController::instance()->sideMenu->GetComponent<game::SideMenu>();
        side->settingsButton->Press();
        Frames(2);
        EXPECT_TRUE(MenuController::IsShown<SettingsMenu>());
        return MenuController::GetMenu<SettingsMenu>();
    }
    // The second start offers the day's reward; it is claimed out of the way.
    void ToTheHub() {
        RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 120);
        MenuController::GetMenu<game::RewardCalendarPopup>()->dailyRewardOkButton->Press();
        RunUntil([] { return !MenuController::IsShown<game::RewardCalendarPopup>(); }, 300);
        ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());
    }
    void PressLanguage(const std::string& language) {
        auto* popup = MenuController::GetMenu<game::LanguageMenuPopup>();
        for (auto& b : popup->languageSetButtons)
            if (b->gameObject()->GetComponent<game::TankSetLanguage>()->language == language)
                b->Press();
        Frames(2);
    }
};

TEST_F(SettingsFlow, EverySettingIsKeptAcrossARestart) {
    BootToMenus();
    Restart();  // the first start goes into a battle; the second to the hub
    ToTheHub();
    // Sound starts on: the first run stored it.
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);

    SettingsMenu* settings = OpenSettings();
    settings->soundToggleButton->Press();
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);

    settings->languageButton->Press();
    Frames(2);
    PressLanguage("German");
    EXPECT_EQ(engine::Localization::CurrentLanguage(), "German");
    EXPECT_FALSE(MenuController::IsShown<game::LanguageMenuPopup>());

    settings->nameChangeButton->Press();
    Frames(2);
    auto* name = MenuController::GetMenu<game::NameChangePopup>();
    name->nameChangeField->SetText("Panzer Paula!");
    name->nameChangeOkButton->Press();
    Frames(2);
    EXPECT_EQ(game::PlayerName::Get(), "PanzerPaula");
    MenuController::HandleBackButton();
    Frames(2);

    // Closed as a player closes the window, and started again. A new process
    // would start in English at full volume; only what the last run stored
    // may bring the choices back.
    const std::string stored = engine::Prefs::GetString("language");
    EXPECT_EQ(stored, "German");
    engine::Localization::SetLanguage("English");
    engine::Prefs::SetString("language", stored);
    engine::AudioListener::SetVolume(1);
    Restart();
    ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_EQ(engine::Localization::CurrentLanguage(), "German");
    EXPECT_EQ(game::PlayerName::Get(), "PanzerPaula");
    auto* side = MenuController::instance()->sideMenu->GetComponent<game::SideMenu>();
    EXPECT_EQ(side->settingsButton->gameObject()->GetComponentInChildren<engine::Label>()->text(),
              "OPTIONEN");
    settings = OpenSettings();
    EXPECT_EQ(settings->soundToggleImage->sprite(), settings->audioOffIcon);
}

TEST_F(SettingsFlow, QuittingFromTheHubSavesFirst) {
    BootToMenus();
    Restart();
    ToTheHub();
    MenuController::HandleBackButton();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<game::QuitDialogPopup>());
    // Stored without a save of its own.
    PDM::SetSelectedTank(1);
    MenuController::GetMenu<game::QuitDialogPopup>()->quitButton->Press();
    EXPECT_TRUE(eng().quitRequested());
    // What is on disk now, before any quit hook could run, has it.
    game::TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetSelectedTank(), 1);
}

}  // namespace
