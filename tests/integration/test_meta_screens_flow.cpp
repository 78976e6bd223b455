// From the hub to the reward calendar, the classic menu and the booster
// popup and back, headless on the fake clock, then into a classic match from
// the classic menu: a second start of the game (the first goes straight into
// a battle and agrees to the privacy policy, so the due calendar is offered).
#include <gtest/gtest.h>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "screens/booster_popup.h"
#include "screens/classic_mode_menu.h"
#include "screens/garage_menu.h"
#include "screens/main_menu.h"
#include "screens/reward_calendar_popup.h"
#include "screens/side_other_menu.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"

namespace {

using game::MenuController;
using game::TankGame;
using PDM = game::PlayerDataManager;

using MetaScreensFlow = testsupport::GameTest;

TEST_F(MetaScreensFlow, HubToEachScreenAndBackThenAClassicMatch) {
    BootToMenus();
    Restart();
    ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());
    auto* hub = MenuController::GetMenu<game::MainMenu>();

    // The day's reward is due: the hub offers the calendar; it is claimed and
    // the popup closes itself.
    RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 120);
    auto* calendar = MenuController::GetMenu<game::RewardCalendarPopup>();
    const int gems = PDM::GetGems();
    calendar->dailyRewardOkButton->Press();
    RunUntil([] { return !MenuController::IsShown<game::RewardCalendarPopup>(); }, 300);
    EXPECT_GT(PDM::GetGems(), gems);
    EXPECT_TRUE(MenuController::IsShown<game::MainMenu>());

    // The side menu's daily button opens it again, claimed; the back key closes it.
    auto* other = MenuController::instance()->otherMenu->GetComponent<game::OtherMenu>();
    ASSERT_NE(other, nullptr);
    other->dailyButton->Press();
    RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 60);
    EXPECT_TRUE(calendar->isGet);
    MenuController::HandleBackButton();
    Frames(2);
    EXPECT_FALSE(MenuController::IsShown<game::RewardCalendarPopup>());
    EXPECT_TRUE(MenuController::IsShown<game::MainMenu>());

    // The classic button and back.
    hub->classicModeButton.button->Press();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<game::ClassicModeMenu>());
    EXPECT_FALSE(MenuController::IsShown<game::MainMenu>());
    MenuController::HandleBackButton();
    Frames(2);
    EXPECT_FALSE(MenuController::IsShown<game::ClassicModeMenu>());
    EXPECT_TRUE(MenuController::IsShown<game::MainMenu>());

    // The garage's booster slot opens the booster popup; its back button returns.
    hub->playAdventureButton.button->Press();
    Frames(2);
    auto* garage = MenuController::GetMenu<game::GarageMenu>();
    ASSERT_TRUE(MenuController::IsShown<game::GarageMenu>());
    ASSERT_TRUE(garage->openBoosterPopupButton->gameObject()->activeInHierarchy());
    garage->openBoosterPopupButton->Press();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<game::BoosterPopup>());
    auto* boosters = MenuController::GetMenu<game::BoosterPopup>();
    EXPECT_FALSE(boosters->boosterHeaderText->text().empty());
    boosters->boosterBackToGarage->Press();
    Frames(2);
    EXPECT_FALSE(MenuController::IsShown<game::BoosterPopup>());
    EXPECT_TRUE(MenuController::IsShown<game::GarageMenu>());
    garage->ExitButton->Press();
    Frames(2);
    EXPECT_TRUE(MenuController::IsShown<game::MainMenu>());

    // A classic level from the classic menu, through the garage, into a match.
    hub->classicModeButton.button->Press();
    Frames(2);
    auto* classic = MenuController::GetMenu<game::ClassicModeMenu>();
    ASSERT_FALSE(classic->levelButtons.empty());
    ASSERT_FALSE(PDM::LevelLocked(0));
    classic->levelButtons[0]->button->Press();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<game::GarageMenu>());
    EXPECT_EQ(PDM::SelectedGameMode, game::GameMode::Classic);
    garage->playButton->Press();
    EXPECT_TRUE(game::LoadingScreen::IsLoading());
    RunUntil([] { return !game::LoadingScreen::IsLoading(); });
    Frames(30);
    ASSERT_TRUE(TankGame::instance) << "the battle is up";
    EXPECT_EQ(PDM::SelectedGameMode, game::GameMode::Classic);
    EXPECT_FALSE(MenuController::IsShown<game::ClassicModeMenu>());
    EXPECT_NE(engine::SceneManager::GetSceneByName("Game"), nullptr);
}

TEST_F(MetaScreensFlow, PaidBossRushFromTheClassicMenuIsSpentWhenTheMatchBegins) {
    BootToMenus();
    Restart();
    RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 120);
    MenuController::HideMenu<game::RewardCalendarPopup>();
    auto* hub = MenuController::GetMenu<game::MainMenu>();
    const game::TransactionCost cost = PDM::Config().bossRushCost;
    if (cost.currency == game::CurrencyType::Gems)
        PDM::AddGems(cost.amount, false);
    else
        PDM::AddCoins(cost.amount, false, false);
    const int before = PDM::GetCurrency(cost.currency);

    hub->classicModeButton.button->Press();
    Frames(2);
    auto* classic = MenuController::GetMenu<game::ClassicModeMenu>();
    ASSERT_TRUE(MenuController::IsShown<game::ClassicModeMenu>());
    classic->bossRushBuyButton->Press();
    Frames(2);
    EXPECT_EQ(PDM::GetCurrency(cost.currency), before - cost.amount);
    EXPECT_TRUE(PDM::IsNextBossRushFree());
    ASSERT_TRUE(MenuController::IsShown<game::GarageMenu>());
    EXPECT_EQ(PDM::SelectedGameMode, game::GameMode::BossRush);

    MenuController::GetMenu<game::GarageMenu>()->playButton->Press();
    RunUntil([] { return !game::LoadingScreen::IsLoading(); });
    RunUntil([] { return TankGame::instance && !PDM::IsNextBossRushFree(); }, 600);
    EXPECT_EQ(PDM::SelectedGameMode, game::GameMode::BossRush);
}

}  // namespace
