// The menu scene as the game builds it: the main menu comes up on an empty
// stack, the top bar follows the top screen, the hub's fitting and chest
// rules, and the out-of-currency popup.
#include <gtest/gtest.h>

#include "app/menu_scene.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/net/http_client.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_builder.h"
#include "screens/main_menu.h"
#include "screens/out_of_currency_popup.h"
#include "sdk/tarvok_ad_manager.h"
#include "support/engine_fixture.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/country_code.h"
#include "ui/menu_controller.h"
#include "ui/small_popups.h"
#include "ui/tank_localization_params.h"

namespace {

using game::CurrencyType;
using game::MainMenu;
using game::MenuController;

// Runs the menu scene made by BuildMenu through its controller: the menu stack, the top bar,
// flying currency, flags and pictures, hub layout and small popups. SetUp clears the menus and the
// saved preferences before building, then runs two frames so that the main menu can come up on the
// empty stack. Tests replace static hooks with counting lambdas to see what a screen asks for, and
// set them back to null where the lambda refers to locals.
class MenuSceneTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MenuController::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        mc = game::BuildMenu();
        Frames(2);
    }
    void TearDown() override {
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::TankPrefs::ResetForTests();
    }
    MenuController* mc = nullptr;
};

TEST_F(MenuSceneTest, MainMenuComesUpWhenTheStackIsEmpty) {
    ASSERT_TRUE(MenuController::IsShown<MainMenu>());
    EXPECT_EQ(mc->visibleMenus.size(), 1u);
    // The back key on the lone main menu asks to quit rather than closing it.
    int asked = 0;
    MainMenu::showQuitDialog = [&] { ++asked; };
    MenuController::HandleBackButton();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(MenuController::IsShown<MainMenu>());
    MainMenu::showQuitDialog = nullptr;

    // Closed some other way, it is back at the end of the frame.
    MenuController::HideNewestMenu();
    EXPECT_TRUE(mc->visibleMenus.empty());
    Frames(1);
    EXPECT_TRUE(MenuController::IsShown<MainMenu>());
}

TEST_F(MenuSceneTest, TopBarFollowsTheTopScreensFlags) {
    EXPECT_TRUE(mc->topTotalCoinsText->gameObject()->activeSelf());
    EXPECT_TRUE(mc->topBuyGemsButton->gameObject()->activeSelf());
    EXPECT_TRUE(mc->topTotalChestsContainer->activeSelf());
    EXPECT_FALSE(mc->exitButton->gameObject()->transform().parent()->gameObject()->activeSelf());

    // Currencies off: hidden and not refreshed; the chests keep their last value.
    mc->topTotalCoinsText->Init(77, 0);
    mc->topTotalChestsText->Init(5, 0);
    MenuController::SetTopMenu(false, false, true, false, false, true);
    EXPECT_FALSE(mc->topTotalCoinsText->gameObject()->activeSelf());
    EXPECT_FALSE(mc->topTotalGemsImage->gameObject()->activeSelf());
    EXPECT_FALSE(mc->topBuyCoinsButton->gameObject()->activeSelf());
    EXPECT_TRUE(mc->exitButton->gameObject()->transform().parent()->gameObject()->activeSelf());
    EXPECT_FALSE(mc->topMenuBg->activeSelf());
    EXPECT_EQ(mc->topTotalCoinsText->currentCount(), 77);
    EXPECT_EQ(mc->topTotalChestsText->currentCount(), 5);
    MenuController::SetTopMenu(true, false, false, true, true, false);
    EXPECT_EQ(mc->topTotalCoinsText->currentCount(), game::PlayerDataManager::GetCoins());
    EXPECT_FALSE(mc->topTotalChestsContainer->activeSelf());
    EXPECT_TRUE(mc->topSubInfoContainer->activeSelf());
    EXPECT_EQ(mc->topSubStatusText->text(), "Active");
}

TEST_F(MenuSceneTest, GemsFlyIntoTheBarAndTickItsCounter) {
    mc->topTotalGemsText->Init(100, 0);
    // Thirty gems with a last argument of 10 make three icons, and once they have landed the
    // counter has gone from 100 to 130. The 120 frames below are two seconds.
    MenuController::AnimateCurrency(CurrencyType::Gems, 30, {300, 300, 0}, 10);
    auto* acc = game::AnimatedCurrencyController::instance();
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->inFlightCount(), 3);
    Frames(120, 1.0 / 60);
    EXPECT_EQ(mc->topTotalGemsText->currentCount(), 130);
    // A currency value outside the expected ones must be ignored and not be counted as gems.
    MenuController::AnimateCurrency(static_cast<CurrencyType>(7), 30, {300, 300, 0}, 10);
    Frames(120, 1.0 / 60);
    EXPECT_EQ(mc->topTotalGemsText->currentCount(), 130);
    // Closing the newest screen drops the icons in the air.
    MenuController::AnimateCurrency(CurrencyType::Gems, 30, {300, 300, 0}, 10);
    Frames(10);
    // Ten frames are too few for an icon to land, so the counter still reads 130; dropping the
    // icons must not add their amounts.
    MenuController::HideNewestMenu();
    EXPECT_EQ(acc->inFlightCount(), 0);
    EXPECT_EQ(mc->topTotalGemsText->currentCount(), 130);
    Frames(120);
    // The main menu came back and the bar read the balance again.
    EXPECT_EQ(mc->topTotalGemsText->currentCount(), game::PlayerDataManager::GetGems());
}

TEST_F(MenuSceneTest, CountryFlags) {
    auto de = engine::Art::GetSprite("coin");
    mc->flags.assign(250, {});
    mc->flags[game::CountryCodeIndex("DE")].sprite = de;
    // "ZW" has index 249 and now lies past the end of the table, so the lookup has to check the
    // table's size and not only that the code is known.
    mc->flags.resize(240);  // a table shorter than the list
    engine::UiNode n(mc->bg.get());
    auto* img = mc->bg->GetComponent<engine::Image>();
    MenuController::SetCountryFlag("DE", img);
    EXPECT_EQ(img->sprite(), de);
    for (const char* code : {"de", "", "XX", "ZW"}) {
        // Puts a real flag up first; otherwise the unknown flag left by the previous code would
        // let the next check pass by itself. Lower-case "de" counts as unknown too.
        MenuController::SetCountryFlag("DE", img);
        MenuController::SetCountryFlag(code, img);
        EXPECT_EQ(img->sprite(), mc->unknownFlag) << code;
    }
    EXPECT_EQ(game::CountryCodeIndex("AF"), 0);
    EXPECT_EQ(game::CountryCodeIndex("YE"), 247);
    EXPECT_EQ(game::CountryCodeIndex("ZW"), 249);
}

TEST_F(MenuSceneTest, ProfilePictureIdsAreCheckedBeforeAnyRequest) {
    // With a base address configured, a missing request is due to the id check and not to a
    // missing address.
    engine::Settings::Set("social.profilePictureBaseUrl", "https://pictures.example/");
    engine::UiNode canvas = engine::UiNode::CreateCanvas("Pic", 0);
    engine::UiNode raw = canvas.AddRawImage("Raw", nullptr);
    canvas.Activate();
    auto* image = raw.Get<engine::RawImage>();
    for (const char* id : {"", "../../admin", "a/b", "x?y=1", "..", "id#frag", "a b", "%2e%2e"}) {
        // Cleared for each id, so the default picture must be set anew every time. No frame runs
        // between StartCoroutine and the checks, so it has to happen in the coroutine's first
        // step.
        image->SetTexture(nullptr);
        mc->StartCoroutine(MenuController::SetFacebookProfilePhoto(id, image));
        EXPECT_EQ(image->texture(), mc->defaultProfilePicture) << id;
        EXPECT_EQ(engine::Engine::Current().GetSystem<engine::HttpClient>().inFlight(), 0) << id;
    }
    // Digits, letters, dots, underscores and hyphens pass, though ".." alone was refused above; a
    // refused id gives an empty address.
    EXPECT_EQ(MenuController::ProfilePictureUrl("1234.ab_c-d"),
              "https://pictures.example/1234.ab_c-d/picture?type=square");
    EXPECT_EQ(MenuController::ProfilePictureUrl("a/b"), "");
}

TEST_F(MenuSceneTest, GridFitsTheAspectRatio) {
    auto* mm = MenuController::GetMenu<MainMenu>();
    // The values run linearly from 4:3 to 16:9 and are clamped outside. At 1.5 the way covered is
    // (1.5 - 1.3333) / (1.7778 - 1.3333) = 0.375, so scale is 0.9 + 0.1 * 0.375 = 0.9375, width
    // 185 + 3 * 0.375 = 186.125 and spacing 10 * 0.375 = 3.75.
    struct Case {
        float aspect, scale, width, spacing;
    } cases[] = {{1.25f, 0.9f, 185, 0},
                 {4.0f / 3, 0.9f, 185, 0},
                 {1.5f, 0.9375f, 186.125f, 3.75f},
                 {16.0f / 9, 1, 188, 10},
                 {2.2f, 1, 188, 10}};
    for (const auto& c : cases) {
        auto g = mm->FitForAspect(c.aspect);
        EXPECT_NEAR(g.scale.x, c.scale, 1e-4) << c.aspect;
        EXPECT_NEAR(g.scale.z, 1, 1e-6);
        EXPECT_NEAR(g.cellWidth, c.width, 1e-3) << c.aspect;
        EXPECT_NEAR(g.spacing, c.spacing, 1e-3) << c.aspect;
    }
}

TEST_F(MenuSceneTest, ChestBarsAndTheVideoChest) {
    EXPECT_FLOAT_EQ(MainMenu::ChestFill(5, 10), 0.5f);
    // 25 of 10 is capped at a full bar; a target of zero or less gives an empty bar instead of a
    // division.
    EXPECT_FLOAT_EQ(MainMenu::ChestFill(25, 10), 1.0f);
    EXPECT_FLOAT_EQ(MainMenu::ChestFill(5, 0), 0.0f);
    EXPECT_FLOAT_EQ(MainMenu::ChestFill(5, -1), 0.0f);
    auto* mm = MenuController::GetMenu<MainMenu>();
    auto* ads = game::TarvokAdManager::Instance();
    // The expected state is worked out from the ad manager, which may be null; the video chest
    // must then be hidden.
    EXPECT_EQ(mm->videoChest->activeSelf(), ads && ads->GetVideoChestCountLeft() > 0);
}

TEST_F(MenuSceneTest, CalendarGateStaysClosedWithoutACalendar) {
    auto* mm = MenuController::GetMenu<MainMenu>();
    // Agreement is given, so the missing hook is what keeps the gate closed. That entry must not
    // use up the offer, or the later one with a hook would show nothing.
    game::TankPrefs::SetInt("privacyPolicyAgreed", 1);
    MainMenu::showRewardCalendar = nullptr;
    mm->OnEnter();
    EXPECT_FALSE(mm->calendarOfferedThisActivation());
    ASSERT_EQ(game::TankPrefs::GetInt("privacyPolicyAgreed"), 1);

    int shown = 0;
    MainMenu::showRewardCalendar = [&] { ++shown; };
    // Whether a bonus is due is decided outside this test, so the timed part runs only when it is.
    if (game::PlayerDataManager::IsTimeForDailyBonus()) {
        mm->OnEnter();
        mm->OnEnter();  // offered once per activation
        EXPECT_TRUE(mm->calendarOfferedThisActivation());
        // With frames of 1/60 second, ten take about 0.17 seconds and thirty take 0.5, one on each
        // side of the delay.
        Frames(10);
        EXPECT_EQ(shown, 0);  // after a quarter second
        Frames(20);
        EXPECT_EQ(shown, 1);
    }
    MainMenu::showRewardCalendar = nullptr;
}

TEST_F(MenuSceneTest, OutOfCurrencyPopupShowsTheMissingCurrencyAndLeadsToTheShop) {
    // Emptied first, so the call below can only reach what RegisterMenuScene installed.
    game::PlayerDataManager::ShowOutOfCurrencyPopup = nullptr;
    game::RegisterMenuScene();  // fills the seams
    game::PlayerDataManager::ShowOutOfCurrencyPopup(CurrencyType::Gems, 40);
    auto* p = MenuController::GetMenu<game::OutOfCurrencyPopup>();
    ASSERT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    EXPECT_TRUE(p->outOfGemsHeader->activeSelf());
    EXPECT_FALSE(p->outOfCoinsText->activeSelf());
    EXPECT_EQ(p->count, 40);
    EXPECT_TRUE(mc->popupDimmer->activeSelf());

    // Both start as the opposite of what is expected, so a hook that is never called fails the
    // checks.
    CurrencyType asked = CurrencyType::Coins;
    bool overChest = true;
    game::OutOfCurrencyPopup::openShopAt = [&](CurrencyType c, bool hide) {
        asked = c;
        overChest = hide;
    };
    Frames(1);  // the button is wired on the popup's first frame
    p->okButton->Press();
    EXPECT_EQ(asked, CurrencyType::Gems);
    EXPECT_FALSE(overChest);
    EXPECT_FALSE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    game::OutOfCurrencyPopup::openShopAt = nullptr;
}

TEST_F(MenuSceneTest, SmallPopups) {
    // The connection-error action runs once per showing.
    int ran = 0;
    auto* ce = MenuController::ShowMenu<game::ConnectionErrorPopup>();
    ASSERT_NE(ce, nullptr);
    ce->SetOnDisable([&] { ++ran; });
    MenuController::HideMenu<game::ConnectionErrorPopup>();
    MenuController::HideMenu<game::ConnectionErrorPopup>();
    EXPECT_EQ(ran, 1);

    int online = 0;
    // A null action must be accepted. The real one is counted with no frame in between, so it has
    // to run within the call.
    game::NeedToBeOnlinePopup::OnlineAction(nullptr);
    game::NeedToBeOnlinePopup::OnlineAction([&] { ++online; });
    EXPECT_EQ(online, 1);

    EXPECT_TRUE(game::TankPrefs::ShowDiskFullPopup == nullptr ||
                game::TankPrefs::ShowDiskFullPopup());
}

TEST_F(MenuSceneTest, SocialPlatformParameter) {
    EXPECT_EQ(game::TankLocalizationParams::GetParameterValue("SOCIAL_PLATFORM"),
              "Google Play Games");
    // An unknown name yields the text "null" and not an empty string, which is why a label's own
    // parameters have to be looked up first.
    EXPECT_EQ(game::TankLocalizationParams::GetParameterValue("SCORE"), "null");
    EXPECT_EQ(engine::Localization::ApplyParameters("Sign in to {[SOCIAL_PLATFORM]}"),
              "Sign in to Google Play Games");
    // A label's own parameter comes before the global source's "null".
    EXPECT_EQ(engine::Localization::ApplyParameters("{[SCORE]}", {{"SCORE", "12"}}), "12");
    auto* params = mc->gameObject()->GetComponent<game::TankLocalizationParams>();
    params->SetEnabled(false);
    // If enabling again added a second entry, the single disable below would leave one behind and
    // the last check would fail.
    params->SetEnabled(true);  // still a single entry
    EXPECT_TRUE(engine::Localization::HasParameterSource(params));
    params->SetEnabled(false);
    EXPECT_FALSE(engine::Localization::HasParameterSource(params));
}

}  // namespace

namespace {

TEST_F(MenuSceneTest, HubHooksRunThroughTheStack) {
    auto* mm = MenuController::GetMenu<MainMenu>();
    ASSERT_TRUE(mm->settings.onEnter);
    ASSERT_TRUE(mm->settings.onLeave);
    // Leaving the top cancels the hub's flying currency.
    mc->topTotalGemsText->Init(0, 0);
    MenuController::AnimateCurrency(CurrencyType::Gems, 30, {300, 300, 0}, 10);
    // Covering the hub has to drop the icons at once: the count is read without running a frame.
    MenuController::ShowMenu<game::InfoPopup>();
    EXPECT_EQ(game::AnimatedCurrencyController::instance()->inFlightCount(), 0);
}

}  // namespace
