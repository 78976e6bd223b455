// The reward calendar, the classic menu and the booster popup as the player
// sees them at 1280 x 720 (and the calendar at 4:3 and 21:9):
// calendar.png, classic_menu.png, booster_popup.png ... in the build folder
// (or the folder named by TREADFIRE_SHOTS) for a person to look over.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "core/extensions.h"
#include "engine/render/render_system.h"
#include "screens/booster_popup.h"
#include "screens/classic_mode_menu.h"
#include "screens/reward_calendar_popup.h"
#include "support/shots.h"
#include "test_meta_fixture.h"

namespace {

using testsupport::PixelAt;
using testsupport::ShotFolder;

using game::MenuController;
using metatest::DateTime;
using PDM = game::PlayerDataManager;

class MetaLook : public metatest::MetaScreenTest {
  protected:
    void Use(int w, int h) {
        testsupport::DrawOffscreen(eng().GetSystem<engine::RenderSystem>(), w, h);
    }
    // Draws a frame into `name`; answers how many of a row of samples across
    // the middle differ from the left edge (something is drawn there).
    int Capture(const char* name, int w, int h) {
        return testsupport::SamplesOffTheEdge(
            testsupport::CaptureShot(eng().GetSystem<engine::RenderSystem>(), name,
                                     [this] { Frames(1); }),
            w, h / 2);
    }
};

TEST_F(MetaLook, CalendarClassicMenuAndBoosterPopup) {
    Use(1280, 720);
    // The calendar on day 4 of the streak, the first three tiles claimed.
    game::TankPrefs::SetString("nextDailyBonusBeginTime",
                               game::Extensions::DateTimeToString(DateTime::Today()));
    game::TankPrefs::SetString("nextDailyBonusEndTime",
                               game::Extensions::DateTimeToString(DateTime::Today().AddDays(1)));
    game::TankPrefs::SetInt("dailyBonusIndex", 3);
    PDM::AddGems(42, false);
    PDM::AddCoins(2600, false, false);
    ASSERT_NE(MenuController::ShowMenu<game::RewardCalendarPopup>(), nullptr);
    Frames(30);
    EXPECT_GT(Capture("calendar.png", 1280, 720), 10);
    MenuController::HideMenu<game::RewardCalendarPopup>();

    PDM::UnlockLevel(0);
    PDM::UnlockLevel(1);
    PDM::SetLeaderboardScore(game::LeaderboardID::SolsticeSiege, 1840);
    ASSERT_NE(MenuController::ShowMenu<game::ClassicModeMenu>(), nullptr);
    Frames(30);
    EXPECT_GT(Capture("classic_menu.png", 1280, 720), 10);
    MenuController::HideMenu<game::ClassicModeMenu>();

    Own(0, 1);
    const game::Tank& viper = At(0);
    using game::BoosterGameplayType;
    auto set = [&](BoosterGameplayType type, int level, int cards) {
        game::TankPrefs::SetInt(PDM::GetBoosterId(viper, type) + "Level", level);
        game::TankPrefs::SetInt(PDM::GetBoosterId(viper, type) + "Count", cards);
    };
    set(BoosterGameplayType::Airstrike, 2, 8);
    set(BoosterGameplayType::RepairKit, 0, 3);
    set(BoosterGameplayType::Mine, 14, 230);
    Open(0);
    auto* popup = MenuController::ShowMenu<game::BoosterPopup>();
    ASSERT_NE(popup, nullptr);
    popup->SetSelectedBooster(PDM::GetBoosterId(viper, BoosterGameplayType::RepairKit));
    Frames(30);
    EXPECT_GT(Capture("booster_popup.png", 1280, 720), 10);
}

TEST_F(MetaLook, ScreensFrameAtFourThreeAndTwentyOneNine) {
    PDM::UnlockLevel(0);
    for (auto [w, h, tag] : {std::tuple{960, 720, "4x3"}, std::tuple{1680, 720, "21x9"}}) {
        Use(w, h);
        ASSERT_NE(MenuController::ShowMenu<game::RewardCalendarPopup>(), nullptr);
        Frames(20);
        EXPECT_GT(Capture((std::string("calendar_") + tag + ".png").c_str(), w, h), 8);
        MenuController::HideMenu<game::RewardCalendarPopup>();
        ASSERT_NE(MenuController::ShowMenu<game::ClassicModeMenu>(), nullptr);
        Frames(20);
        EXPECT_GT(Capture((std::string("classic_menu_") + tag + ".png").c_str(), w, h), 8);
        MenuController::HideMenu<game::ClassicModeMenu>();
        Own(0, 1);
        Open(0);
        ASSERT_NE(MenuController::ShowMenu<game::BoosterPopup>(), nullptr);
        Frames(20);
        EXPECT_GT(Capture((std::string("booster_popup_") + tag + ".png").c_str(), w, h), 8);
        MenuController::HideMenu<game::BoosterPopup>();
        MenuController::HideMenu<game::GarageMenu>();
    }
}

}  // namespace
