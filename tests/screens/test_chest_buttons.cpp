// The hub's free video chest on the fake clock with the developer's simulated
// ad network: a watched video opens a Lite chest without the open-another
// offer and spends one of the day's five, each use setting the next opening
// half an hour on; at none left the chest goes, and the next day's first
// start brings the five back. A video that is not watched opens nothing.
#include "chest_fixture.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "screens/main_menu.h"

namespace chesttest {
namespace {

using game::MainMenu;
using game::TarvokAdManager;

class VideoChestTest : public ChestTest {
  protected:
    MainMenu* Hub() {
        auto* hub = MenuController::ShowMenu<MainMenu>();
        EXPECT_NE(hub, nullptr);
        Frames(2);
        return hub;
    }
    void RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        ASSERT_TRUE(done());
    }
};

TEST_F(VideoChestTest, FiveWatchedVideosADayEachHalfAnHourOnThenNoneUntilTomorrow) {
    UseSimulatedAds();
    MainMenu* hub = Hub();
    ASSERT_TRUE(hub->videoChest->activeSelf());
    auto* ads = TarvokAdManager::Instance();
    for (int used = 1; used <= 5; ++used) {
        SCOPED_TRACE(used);
        const int lite = PDM::GetChestsOpenedCount(Rarity::Lite);
        hub->videoChestButton->Press();
        RunUntil([] { return MenuController::IsShown<ChestPopup>(); });
        EXPECT_EQ(Popup()->currentRarity, Rarity::Lite);
        EXPECT_FALSE(Popup()->ShowOpenAnother);
        EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Lite), lite + 1);
        EXPECT_EQ(engine::Prefs::GetInt("VIDEO_CHEST_COUNT_LEFT", -9), 5 - used);
        EXPECT_EQ(ads->GetVideoChestNextOpenTime(), now_.ToLocalTime().AddSeconds(1800));
        MenuController::HideMenu<ChestPopup>();
        Frames(2);
        EXPECT_EQ(hub->videoChest->activeSelf(), used < 5);
        now_ = now_.AddMinutes(40);
    }

    // The next day's first start resets the day's count.
    SetLocalNow(metatest::DateTime(2024, 3, 15, 8, 0, 0));
    TarvokAdManager::ResetForTests();
    TarvokAdManager::Instance()->Init();
    hub->UpdatePlayMenu(false);
    EXPECT_TRUE(hub->videoChest->activeSelf());
    EXPECT_EQ(TarvokAdManager::Instance()->GetVideoChestCountLeft(), 5);
}

TEST_F(VideoChestTest, AVideoNotWatchedOpensNothingAndSpendsNothing) {
    MainMenu* hub = Hub();  // no ad network on the desktop: the video answers CANCEL
    auto* ads = TarvokAdManager::Instance();
    const auto before = ads->GetVideoChestNextOpenTime();
    hub->videoChestButton->Press();
    Frames(30);
    EXPECT_FALSE(MenuController::IsShown<ChestPopup>());
    for (auto status : {game::TarvokVideoStatus::FAIL, game::TarvokVideoStatus::CANCEL,
                        game::TarvokVideoStatus::CLOSE})
        hub->OnVideoChestAnswer(status);
    EXPECT_FALSE(MenuController::IsShown<ChestPopup>());
    EXPECT_EQ(ads->GetVideoChestCountLeft(), 5);
    EXPECT_EQ(ads->GetVideoChestNextOpenTime(), before);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Lite), 0);
}

TEST_F(VideoChestTest, TheVideoChestReadsFreeAndDrawsTheEye) {
    MainMenu* hub = Hub();
    game::VideoChestButton* v = hub->videoChestView.get();
    ASSERT_NE(v, nullptr);
    v->openable = false;
    RunFor(0.2f);
    EXPECT_TRUE(v->openable) << "always openable";
    EXPECT_EQ(v->timeText->text(), "FREE");
    auto* sheen = v->openableSheen->GetComponent<engine::RectTransform>();
    auto& tilt = hub->videoChestButton->transform();
    EXPECT_GT(sheen->anchoredPosition().x, v->sheenOriginalPosition.x + 50);
    EXPECT_GE(tilt.localRotation(), -7.01f);
    EXPECT_LE(tilt.localRotation(), 3.51f);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(tilt.localRotation(), 0);
    EXPECT_FLOAT_EQ(sheen->anchoredPosition().x, v->sheenOriginalPosition.x);
}

}  // namespace
}  // namespace chesttest
