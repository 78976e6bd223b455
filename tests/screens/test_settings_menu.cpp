// The settings screen and its popups on the menu scene: the sound switch,
// the version and id lines, the language popup, the player name with its
// cleaning and profanity rules, and the hub's quit dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu_scene.h"
#include "core/config_loader.h"
#include "core/player_data_manager.h"
#include "core/player_name.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/audio/audio_mixer.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/platform/social.h"
#include "engine/prefs.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "screens/language_menu_popup.h"
#include "screens/main_menu.h"
#include "screens/name_change_popup.h"
#include "screens/quit_dialog_popup.h"
#include "screens/reward_calendar_popup.h"
#include "screens/settings_menu.h"
#include "screens/side_menu.h"
#include "screens/side_other_menu.h"
#include "support/engine_fixture.h"
#include "support/run_state.h"
#include "ui/menu_controller.h"
#include "ui/tank_localization_params.h"
#include "ui/toggle_button.h"
#include "ui/ui_helpers.h"

namespace {

using game::LanguageMenuPopup;
using game::MainMenu;
using game::MenuController;
using game::NameChangePopup;
using game::NameNotAllowedPopup;
using game::PlayerName;
using game::QuitDialogPopup;
using game::SettingsMenu;
using game::TankPrefs;

// Loaded on first use and kept until the process ends, so the bare pointer given to Variables
// stays good across tests. It is null when loading failed, which SetUp checks for.
const game::Variables* Shipped() {
    static game::ConfigLoadResult result = game::ConfigLoader::LoadDefault();
    return result.variables.get();
}

// A platform that names its local user.
struct NamedPlatform final : engine::SocialPlatform {
    // Stands in for a signed-out platform that still knows a name. Sign-in and reports are dropped
    // without calling back, so a caller waiting for Done would wait for good.
    explicit NamedPlatform(std::string n) : name(std::move(n)) {}
    bool IsSignedIn() const override { return false; }
    std::string LocalUserName() const override { return name; }
    void Authenticate(Done) override {}
    void ReportScore(int64_t, std::string_view, Done) override {}
    void ReportProgress(std::string_view, double, Done) override {}
    std::string name;
};

// Brings up the whole hub in English with the shipped configuration. The tests then reach the
// screens by pressing the same buttons a player would.
class SettingsTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::ResetGameRunState();
        MenuController::ResetForTests();
        TankPrefs::Initialize();
        ASSERT_NE(Shipped(), nullptr);
        game::Variables::SetInstance(Shipped());
        // The texts compared below are English, and the language outlives a single test, so it is
        // set here and put back in TearDown.
        ASSERT_TRUE(engine::Localization::SetLanguage("English"));
        // Runs once the stored preferences are ready but before any menu exists, the one point
        // where a test can plant a setting for the hub to find as it starts.
        BeforeMenu();
        mc = game::BuildMenu();
        Frames(2);
        ASSERT_TRUE(MenuController::IsShown<MainMenu>());
    }
    void TearDown() override {
        MenuController::ResetForTests();
        // Takes away a platform set by a test, so its user name can't turn up as the suggested
        // name in the next one.
        engine::Social::SetPlatform(nullptr);
        EngineTest::TearDown();
        testsupport::ResetGameRunState();
        game::Variables::SetInstance(nullptr);
        engine::Localization::SetLanguage("English");
    }
    // Empty here; a derived fixture overrides it to prepare the stored state.
    virtual void BeforeMenu() {}
    // Goes through the button in the side strip, so that the screen's own opening steps run. Tests
    // lean on this to have the screen read changed settings again.
    SettingsMenu* OpenSettings() {
        auto* side = mc->sideMenu->GetComponent<game::SideMenu>();
        side->settingsButton->Press();
        Frames(1);
        EXPECT_TRUE(MenuController::IsShown<SettingsMenu>());
        return MenuController::GetMenu<SettingsMenu>();
    }
    NameChangePopup* OpenNamePopup() {
        OpenSettings()->nameChangeButton->Press();
        Frames(1);
        EXPECT_TRUE(MenuController::IsShown<NameChangePopup>());
        return MenuController::GetMenu<NameChangePopup>();
    }
    // The popup has two OK buttons, a live one and a greyed one, and exactly one of them must be
    // active. Each call checks that as well as answering whether the live one is up.
    static bool OkShown(NameChangePopup* p) {
        bool ok = p->nameChangeOkButton->gameObject()->activeSelf();
        EXPECT_NE(ok, p->nameChangeOkButtonDisabled->gameObject()->activeSelf());
        return ok;
    }

    game::MenuController* mc = nullptr;
};

TEST_F(SettingsTest, SideStripsOpenTheSettingsAndTheCalendarAfterAQuarterSecond) {
    OpenSettings();
    // Back to the bare hub, so the calendar is opened from the other strip with nothing over it.
    MenuController::HideMenu<SettingsMenu>();
    Frames(1);
    auto* other = mc->otherMenu->GetComponent<game::OtherMenu>();
    // Game time: nothing while the game stands still.
    engine::Time::SetTimeScale(0);
    other->dailyButton->Press();
    // A full second of frames, four times the delay, but at time scale 0 no game time passes and
    // the calendar must stay shut.
    Frames(60);
    EXPECT_FALSE(MenuController::IsShown<game::RewardCalendarPopup>());
    engine::Time::SetTimeScale(1);
    Frames(14);  // 0.233 s
    EXPECT_FALSE(MenuController::IsShown<game::RewardCalendarPopup>());
    Frames(2);  // 0.267 s
    EXPECT_TRUE(MenuController::IsShown<game::RewardCalendarPopup>());
}

TEST_F(SettingsTest, TheStoredSoundSettingDecidesAndTheSwitchFlipsIt) {
    struct Case {
        // Just a stored 1 means on. A missing key counts as off, and so does an unexpected value
        // such as 7.
        int stored;  // -1: no key
        bool on;
    } cases[] = {{1, true}, {0, false}, {-1, false}, {7, false}};
    // The menu object exists from the moment the scene is built, so it can be used here without
    // being shown.
    auto* settings = MenuController::GetMenu<SettingsMenu>();
    ASSERT_NE(settings, nullptr);
    for (const auto& c : cases) {
        if (c.stored < 0)
            engine::Prefs::DeleteKey("audioOn");
        else
            engine::Prefs::SetInt("audioOn", c.stored);
        // Called directly so that each stored value is applied without opening the screen four
        // times.
        settings->InitAudio();
        EXPECT_EQ(engine::AudioListener::volume(), c.on ? 1.0f : 0.0f) << c.stored;
        EXPECT_EQ(settings->soundToggleImage->sprite(),
                  c.on ? settings->audioOnIcon : settings->audioOffIcon);
    }
    // The switch goes by what the listener hears, and is kept at once.
    engine::Prefs::SetInt("audioOn", 1);
    // The loop ended on 7, with the sound off. Volume 1 on the next line therefore shows that
    // opening the screen applies the stored value.
    OpenSettings();
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    settings->soundToggleButton->Press();
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    // -1 as the default tells a stored 0 from a key that isn't there.
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", -1), 0);
    EXPECT_EQ(settings->soundToggleImage->sprite(), settings->audioOffIcon);
    settings->soundToggleButton->Press();
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", -1), 1);
    EXPECT_EQ(settings->soundToggleImage->sprite(), settings->audioOnIcon);
}

// The same hub, started with the sound stored as off.
class SoundOffAtStart : public SettingsTest {
    void BeforeMenu() override {
        engine::Prefs::SetInt("audioOn", 0);
        // The listener is set loud on purpose, so the silence found later must come from the
        // stored setting being applied.
        engine::AudioListener::SetVolume(1);
    }
};

TEST_F(SoundOffAtStart, TheHubAppliesTheStoredSoundOnItsFirstFrame) {
    // Nobody opened the settings; the hub's first frame applied the setting.
    EXPECT_FALSE(MenuController::IsShown<SettingsMenu>());
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
}

TEST_F(SettingsTest, VersionLineAndTheIdRowThatNeedsAnId) {
    auto* settings = OpenSettings();
    EXPECT_EQ(settings->versionText->text(), "krv1 1.0.1");
    // With no id stored the whole row is hidden: the text, the copy button and the helper line.
    EXPECT_FALSE(settings->idText->gameObject()->activeSelf());
    EXPECT_FALSE(settings->idCopyButton->gameObject()->activeSelf());
    EXPECT_FALSE(settings->copyHelperText->gameObject()->activeSelf());
    // Copying without an id does nothing.
    settings->CopyId();
    EXPECT_EQ(settings->copyHelperText->text(), "");
    // The social toggles are never offered; the privacy button needs an address.
    EXPECT_FALSE(settings->googlePlayButton->gameObject()->activeSelf());
    EXPECT_FALSE(settings->facebookButton->gameObject()->activeSelf());
    EXPECT_FALSE(settings->privacyButton->gameObject()->activeSelf());

    engine::Prefs::SetString("shortId", "K7Q2");
    // The id is read when the screen opens, so the screen has to be closed and opened again for
    // the new one to show.
    MenuController::HideMenu<SettingsMenu>();
    OpenSettings();
    EXPECT_TRUE(settings->idText->gameObject()->activeSelf());
    EXPECT_EQ(settings->idText->text(), "id #K7Q2");
    settings->idCopyButton->button->Press();
    EXPECT_EQ(settings->copyHelperText->text(), "Copied!");
}

TEST_F(SettingsTest, APrivacyAddressOpensOnlyWhenItIsHttps) {
    // Has to exist before the button's handler runs, since it counts the messages logged while it
    // is alive.
    engine::LogCapture log;
    auto* settings = MenuController::GetMenu<SettingsMenu>();
    ASSERT_TRUE(engine::Settings::Set(SettingsMenu::kPrivacyUrlSetting, "file:///etc/passwd"));
    // The handler is called directly because it must refuse a wrong address by itself, however it
    // is reached. The refusal is seen as one log line.
    settings->OnPrivacyButton();
    EXPECT_EQ(log.Count("not https"), 1);
    ASSERT_TRUE(engine::Settings::Set(SettingsMenu::kPrivacyUrlSetting, "https://example.org/p"));
    // Opening the screen decides again whether the button is offered, and with an https address
    // set it is.
    OpenSettings();
    EXPECT_TRUE(settings->privacyButton->gameObject()->activeSelf());
}

TEST_F(SettingsTest, TheLanguagePopupSwitchesRetranslatesAndCloses) {
    auto* settings = OpenSettings();
    settings->languageButton->Press();
    Frames(1);
    ASSERT_TRUE(MenuController::IsShown<LanguageMenuPopup>());
    auto* popup = MenuController::GetMenu<LanguageMenuPopup>();
    const auto languages = engine::Localization::Languages();
    // Buttons and marks run parallel to the language list: entry i of each belongs to
    // languages[i].
    ASSERT_EQ(popup->languageSetButtons.size(), languages.size());
    engine::Button* russian = nullptr;
    for (size_t i = 0; i < languages.size(); ++i) {
        auto* button = popup->languageSetButtons[i].get();
        // Only the current language's button cannot be pressed.
        EXPECT_EQ(button->interactable(), languages[i] != "English") << languages[i];
        EXPECT_EQ(popup->currentMarks[i]->activeSelf(), languages[i] == "English");
        if (languages[i] == "Russian") russian = button;
    }
    ASSERT_NE(russian, nullptr);
    russian->Press();
    Frames(1);
    EXPECT_EQ(engine::Localization::CurrentLanguage(), "Russian");
    // The choice is also stored under its own key, apart from the language in use.
    EXPECT_EQ(engine::Prefs::GetString("language"), "Russian");
    EXPECT_FALSE(MenuController::IsShown<LanguageMenuPopup>());
    EXPECT_TRUE(MenuController::IsShown<SettingsMenu>());

    // Every label on show now reads the Russian text of its term, and so
    // does every label of the hub once it shows again.
    auto expectAllTranslated = [&](int atLeast) {
        // Counted so that the check can't pass by finding no labels at all.
        int checked = 0;
        std::vector<std::string> stale;
        // The false leaves out inactive objects, so the labels of hidden menus are not judged
        // here. The hub gets its own check after it is shown again.
        for (auto* text : mc->gameObject()->GetComponentsInChildren<engine::LocalizedText>(false)) {
            auto* label = text->gameObject()->GetComponent<engine::Label>();
            // A switched-off translator no longer decides what its label reads, so a difference
            // there would mean nothing.
            if (!label || !text->enabled()) continue;
            ++checked;
            // Gathers the terms and goes on, so that one failure tells how many labels are stale.
            if (label->text() != text->Translation()) stale.push_back(text->term());
        }
        // The message below may call front() on the list, because GoogleTest builds it just when
        // the check fails, and then the list isn't empty.
        EXPECT_GE(checked, atLeast);
        EXPECT_TRUE(stale.empty())
            << stale.size() << " labels kept their old text, e.g. " << stale.front();
    };
    expectAllTranslated(10);
    // Takes the first active translated text under the settings screen, so the title must stay
    // ahead of the others in the tree.
    auto* title = MenuController::GetMenu<SettingsMenu>()
                      ->gameObject()
                      ->GetComponentInChildren<engine::LocalizedText>(false);
    EXPECT_EQ(title->gameObject()->GetComponent<engine::Label>()->text(), "НАСТРОЙКИ");

    // Opened again, Russian is the one that cannot be pressed.
    settings->languageButton->Press();
    Frames(1);
    // The popup brings its buttons up to date each time it opens, so the one pressed before is now
    // the one that's locked.
    EXPECT_FALSE(russian->interactable());
    MenuController::HideMenu<LanguageMenuPopup>();
    MenuController::HideMenu<SettingsMenu>();
    Frames(1);
    ASSERT_TRUE(MenuController::IsShown<MainMenu>());
    expectAllTranslated(15);
    auto* shop = mc->sideMenu->GetComponent<game::SideMenu>()->shopMenuButton.get();
    EXPECT_EQ(shop->gameObject()->GetComponentInChildren<engine::Label>()->text(), "МАГАЗИН");
}

// Runs without the engine, as cleaning is a plain function on text. A name needs 3 to 16
// characters after cleaning, so "a b" becomes "ab" and can't be confirmed, although three were
// typed.
TEST(PlayerNameRules, CleaningKeepsLettersDigitsAndThreeMarks) {
    struct Case {
        const char* name;
        std::string typed;
        const char* kept;
        bool confirmable;
    } cases[] = {
        {"blank dropped", "a b", "ab", false},
        {"three letters", "abc", "abc", true},
        {"marks kept", "Sgt._Tank-1", "Sgt._Tank-1", true},
        {"symbols dropped", "a!b@c#d$%^&*()+=", "abcd", true},
        {"accents and Chinese", "Jos\u00e9\u4e2d\u6587", "Jos\u00e9\u4e2d\u6587", true},
        {"Cyrillic", "\u0418\u0432\u0430\u043d", "\u0418\u0432\u0430\u043d", true},
        {"emoji dropped", "Ace\U0001F680\U0001F600", "Ace", true},
        {"controls dropped", "Ac\te\n\x01\x7f", "Ace", true},
        {"zero-width and bidi dropped", "A\u200bc\u202ee", "Ace", true},
        {"invalid UTF-8 dropped", "Ab\xff\xfe\xc3", "Ab", false},
        {"only symbols", "!!! ???", "", false},
        {"twenty kept to sixteen", "abcdefghijklmnopqrst", "abcdefghijklmnop", true},
        {"sixteen wide characters", std::string(20, 'x'), "xxxxxxxxxxxxxxxx", true},
        {"two", "ab", "ab", false},
    };
    for (const auto& c : cases) {
        std::string cleaned = PlayerName::Clean(c.typed);
        EXPECT_EQ(cleaned, c.kept) << c.name;
        EXPECT_EQ(PlayerName::HasValidLength(cleaned), c.confirmable) << c.name;
    }
    // Sixteen Chinese characters are sixteen, however many bytes they take.
    std::string wide;
    // Each of these takes three bytes in UTF-8, 60 in all. The sixteen that are kept fill 48
    // bytes, so a limit counted in bytes would cut far too early.
    for (int i = 0; i < 20; ++i) wide += "\u6587";
    EXPECT_EQ(PlayerName::Length(PlayerName::Clean(wide)), 16);
}

TEST_F(SettingsTest, TypingKeepsOnlyWhatANameMayHoldAndGatesOk) {
    auto* popup = OpenNamePopup();
    auto* field = popup->nameChangeField.get();
    // Emptied first, since the field opens filled with the player's current name.
    field->SetText("");
    field->ActivateInputField();
    // Typed one character at a time, because the field cleans its text after every insertion. The
    // blank vanishes at once and OK stays locked until the third letter.
    field->Insert("a");
    field->Insert(" ");
    field->Insert("b");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_FALSE(OkShown(popup));
    field->Insert("c");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(OkShown(popup));
    // Pasting 20 allowed characters keeps the first 16.
    field->SetText("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(field->text(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(OkShown(popup));
    // Nothing but dropped characters cannot be confirmed.
    field->SetText("  ***  \U0001F600");
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(OkShown(popup));
    // Calls the handler past the locked button: it must refuse an empty name itself, leaving the
    // popup open and nothing stored.
    popup->OnOk();
    EXPECT_TRUE(MenuController::IsShown<NameChangePopup>());
    EXPECT_EQ(TankPrefs::GetString(PlayerName::kKey), "");
}

TEST_F(SettingsTest, AValidNameIsStoredAndSaved) {
    auto* popup = OpenNamePopup();
    popup->nameChangeField->SetText("Iron_Duke");
    ASSERT_TRUE(OkShown(popup));
    // Cleared first, so that finding it set afterwards shows that confirming the name asked for a
    // cloud save.
    game::PlayerDataManager::SaveToCloudOnNextInterval = false;
    popup->nameChangeOkButton->Press();
    EXPECT_EQ(TankPrefs::GetString(PlayerName::kKey), "Iron_Duke");
    EXPECT_TRUE(game::PlayerDataManager::SaveToCloudOnNextInterval);
    EXPECT_FALSE(MenuController::IsShown<NameChangePopup>());
    // Saved: a fresh load of the store has it.
    TankPrefs::Initialize();
    EXPECT_EQ(TankPrefs::GetString(PlayerName::kKey), "Iron_Duke");
    // Opened again, the stored name fills the field and the placeholder.
    popup = OpenNamePopup();
    EXPECT_EQ(popup->nameChangeField->text(), "Iron_Duke");
    EXPECT_EQ(popup->nameChangePlaceholder->text(), "Iron_Duke");
}

TEST_F(SettingsTest, AProfaneNameIsMaskedNotStoredAndTheTextComesBack) {
    // A known name to start from, which must survive every refused attempt below.
    TankPrefs::SetString(PlayerName::kKey, "Old_Name");
    struct Case {
        const char* typed;
        // One star for each character hidden, not for each byte: the second row has two Cyrillic
        // letters of two bytes each, and still gets seven stars. Marks between the letters of the
        // word are hidden with it, the one after the word stays.
        const char* shown;  // the masked name in the popup's message
    } cases[] = {
        {"bigBULLSHITguy", "big********guy"},
        {"b\u0430st\u0430rd99", "*******99"},  // Cyrillic look-alikes
        {"4ssh0l3", "*******"},                // digits for letters
        {"t.w.a.t.x", "*******.x"},            // marks inside the word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* popup = OpenNamePopup();
        popup->nameChangeField->SetText(c.typed);
        // The live button is up, since length alone decides that. The profanity check comes when
        // OK is pressed.
        ASSERT_TRUE(OkShown(popup));
        popup->nameChangeOkButton->Press();
        Frames(1);
        EXPECT_EQ(TankPrefs::GetString(PlayerName::kKey), "Old_Name");
        ASSERT_TRUE(MenuController::IsShown<NameNotAllowedPopup>());
        auto* notAllowed = MenuController::GetMenu<NameNotAllowedPopup>();
        // The masked name goes in as the NAME parameter, and the label is then searched for it to
        // prove that the translated message really uses it.
        EXPECT_EQ(notAllowed->textComponent->parameters().at("NAME"), c.shown);
        const std::string message =
            notAllowed->textComponent->gameObject()->GetComponent<engine::Label>()->text();
        EXPECT_NE(message.find(c.shown), std::string::npos) << message;
        // The back key closes it and returns to the name, still holding the text.
        MenuController::HandleBackButton();
        Frames(1);
        EXPECT_FALSE(MenuController::IsShown<NameNotAllowedPopup>());
        ASSERT_TRUE(MenuController::IsShown<NameChangePopup>());
        EXPECT_EQ(popup->nameChangeField->text(), PlayerName::Clean(c.typed));
        // Once the message has closed, the back key must be free again, or it would go on acting
        // for a popup that's no longer there.
        EXPECT_FALSE(MenuController::HasBackButtonOverride());
        // Both screens are closed so that the next word starts from the bare hub again.
        MenuController::HideMenu<NameChangePopup>();
        MenuController::HideMenu<SettingsMenu>();
    }
    // Its OK button leads back too.
    auto* popup = OpenNamePopup();
    popup->nameChangeField->SetText("shitty");
    popup->nameChangeOkButton->Press();
    MenuController::GetMenu<NameNotAllowedPopup>()->okButton->Press();
    Frames(1);
    EXPECT_TRUE(MenuController::IsShown<NameChangePopup>());
    EXPECT_EQ(popup->nameChangeField->text(), "shitty");
}

TEST_F(SettingsTest, WithoutAStoredNameThePlatformNameIsOfferedCleaned) {
    // The blank, the direction mark, the emoji and the exclamation mark all have to go, which
    // leaves nine letters.
    engine::Social::SetPlatform(std::make_unique<NamedPlatform>("Anna Maria\u202e\U0001F600!"));
    // Cleaning happens when the name is read, so each caller gets a name that would pass the
    // field's own rules.
    EXPECT_EQ(PlayerName::Get(), "AnnaMaria");
    auto* popup = OpenNamePopup();
    EXPECT_EQ(popup->nameChangeField->text(), "AnnaMaria");
    ASSERT_TRUE(OkShown(popup));
    popup->nameChangeOkButton->Press();
    // The platform's name is just a suggestion until OK is pressed; now it's stored like a typed
    // one.
    EXPECT_EQ(TankPrefs::GetString(PlayerName::kKey), "AnnaMaria");
}

TEST_F(SettingsTest, BackOnTheLoneHubAsksBeforeQuittingAndQuitSaves) {
    MenuController::HandleBackButton();
    Frames(1);
    ASSERT_TRUE(MenuController::IsShown<QuitDialogPopup>());
    // Fetched once and used again after the dialog has been closed and reopened, so hiding a menu
    // has to keep its object.
    auto* dialog = MenuController::GetMenu<QuitDialogPopup>();
    // Its back button returns to the hub.
    dialog->quitBackButton->Press();
    Frames(1);
    EXPECT_FALSE(MenuController::IsShown<QuitDialogPopup>());
    EXPECT_TRUE(MenuController::IsShown<MainMenu>());

    // A selection is stored without a save of its own; quitting keeps it.
    MenuController::HandleBackButton();
    Frames(1);
    // Changes the selection in memory alone, which gives the quit button something to save.
    game::PlayerDataManager::SetSelectedTank(2);
    // Makes sure that opening the dialog hasn't asked the engine to quit already, so the request
    // seen next comes from the button.
    EXPECT_FALSE(eng().quitRequested());
    dialog->quitButton->Press();
    EXPECT_TRUE(eng().quitRequested());
    // Loads the store afresh, so the selection is found again just because quitting saved it.
    TankPrefs::Initialize();
    EXPECT_EQ(game::PlayerDataManager::GetSelectedTank(), 2);
}

}  // namespace
