// The seven-day calendar on the fake wall clock: claims on consecutive days
// and across midnight in three time zones, the doubled claim by a simulated
// video that a later OK cannot downgrade, the missed day made up, and the
// seventh day wrapping to the first.
#include <functional>

#include "core/extensions.h"
#include "engine/ui/localized_text.h"
#include "screens/reward_calendar_popup.h"
#include "test_meta_fixture.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"

namespace {

using game::MenuController;
using game::RewardCalendarPopup;
using metatest::DateTime;
using PDM = game::PlayerDataManager;

class CalendarTest : public metatest::MetaScreenTest {
  protected:
    RewardCalendarPopup* Open() {
        auto* p = MenuController::ShowMenu<RewardCalendarPopup>();
        EXPECT_NE(p, nullptr);
        Frames(1);
        return p;
    }
    // The claim window stored as opening at local midnight of `begin`.
    static void Window(DateTime begin, int index) {
        game::TankPrefs::SetString("nextDailyBonusBeginTime",
                                   game::Extensions::DateTimeToString(begin));
        game::TankPrefs::SetString("nextDailyBonusEndTime",
                                   game::Extensions::DateTimeToString(begin.AddDays(1)));
        game::TankPrefs::SetInt("dailyBonusIndex", index);
    }
    static std::string Text(RewardCalendarPopup* p, int tile) {
        return p->rewardDays[tile]->dayText->text();
    }
    static bool Checked(RewardCalendarPopup* p, int tile) {
        return p->rewardDays[tile]->checkmark->enabled();
    }
    // The checkmarks of the seven tiles as a string of 0 and 1.
    static std::string Checks(RewardCalendarPopup* p) {
        std::string s;
        for (int i = 0; i < 7; ++i) s += Checked(p, i) ? '1' : '0';
        return s;
    }
    void RunUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        ASSERT_TRUE(done());
    }
    static int Amount(int tile) { return garagetest::Shipped()->dailyBonusAmounts[tile]; }
};

TEST_F(CalendarTest, ConsecutiveDaysAndAClaimAcrossMidnightInThreeTimeZones) {
    for (const char* tz : {"UTC0", "JST-9", "PST8PDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(tz);
        UseTimeZone(tz);
        game::TankPrefs::SetString("nextDailyBonusBeginTime", "");
        game::TankPrefs::SetString("nextDailyBonusEndTime", "");
        game::TankPrefs::SetInt("dailyBonusIndex", 0);
        const int gems = PDM::GetGems();

        // A first run, two seconds before midnight: tile 0 is today's.
        SetLocalNow(DateTime(2024, 3, 14, 23, 59, 58));
        RewardCalendarPopup* p = Open();
        EXPECT_TRUE(p->dailyRewardOkButton->interactable());
        EXPECT_TRUE(p->doubleRewardButton->interactable());
        EXPECT_FALSE(garagetest::Shown(p->retrospectiveButton));
        EXPECT_EQ(Text(p, 0), "TODAY");
        EXPECT_EQ(Text(p, 1), "DAY 2");
        EXPECT_EQ(p->rewardDays[6]->rewardAmount->text(), std::to_string(Amount(6)));
        EXPECT_EQ(Checks(p), "0000000");

        // Pressed before midnight, granted as the popup hides after it.
        p->dailyRewardOkButton->Press();
        EXPECT_FALSE(p->dailyRewardOkButton->interactable());
        SetLocalNow(DateTime(2024, 3, 15, 0, 0, 1));
        Frames(66);  // the check mark comes after a second
        EXPECT_TRUE(Checked(p, 0));
        EXPECT_TRUE(MenuController::IsShown<RewardCalendarPopup>());
        Frames(80);
        EXPECT_FALSE(MenuController::IsShown<RewardCalendarPopup>());
        EXPECT_EQ(PDM::GetGems(), gems + Amount(0));
        EXPECT_EQ(game::TankPrefs::GetInt("dailyBonusIndex"), 1);
        EXPECT_EQ(game::TankPrefs::GetString("nextDailyBonusBeginTime"), "03/15/2024 00:00:00");

        // The next day is claimable at once (it is the 15th now).
        p = Open();
        EXPECT_TRUE(p->dailyRewardOkButton->interactable());
        EXPECT_EQ(Text(p, 1), "TODAY");
        EXPECT_EQ(Checks(p), "1000000");
        p->dailyRewardOkButton->Press();
        Frames(150);
        EXPECT_EQ(PDM::GetGems(), gems + Amount(0) + Amount(1));

        // Later that day the calendar shows the claim done.
        SetLocalNow(DateTime(2024, 3, 15, 21, 0, 0));
        p = Open();
        EXPECT_TRUE(p->isGet);
        EXPECT_FALSE(p->dailyRewardOkButton->interactable());
        EXPECT_FALSE(p->doubleRewardButton->interactable());
        EXPECT_FALSE(garagetest::Shown(p->retrospectiveButton));
        EXPECT_EQ(Text(p, 1), "TODAY");
        EXPECT_EQ(Checks(p), "1100000");
        p->OnOkButton();  // nothing to claim
        MenuController::HideMenu<RewardCalendarPopup>();
        EXPECT_EQ(PDM::GetGems(), gems + Amount(0) + Amount(1));

        // The day after, local midnight opens the third tile; chosen just
        // before the next midnight, it is granted after it, and the fourth
        // tile is that new day's.
        SetLocalNow(DateTime(2024, 3, 16, 0, 0, 0));
        EXPECT_EQ(PDM::GetDailyBonusIndex(), 2);
        SetLocalNow(DateTime(2024, 3, 16, 23, 59, 59));
        p = Open();
        p->dailyRewardOkButton->Press();
        SetLocalNow(DateTime(2024, 3, 17, 0, 0, 1));
        Frames(150);
        EXPECT_FALSE(MenuController::IsShown<RewardCalendarPopup>());
        EXPECT_EQ(PDM::GetGems(), gems + Amount(0) + Amount(1) + Amount(2));
        EXPECT_EQ(game::TankPrefs::GetString("nextDailyBonusBeginTime"), "03/17/2024 00:00:00");
        EXPECT_EQ(PDM::GetDailyBonusIndex(), 3);
    }
}

TEST_F(CalendarTest, DoubleClaimBySimulatedVideoIsNotDowngradedByALaterOk) {
    UseSimulatedAds();
    SetLocalNow(DateTime(2024, 3, 14, 10, 0, 0));
    Window(DateTime(2024, 3, 14), 3);
    const int gems = PDM::GetGems();
    RewardCalendarPopup* p = Open();
    // A refused video changes nothing.
    p->OnDoubleVideo(game::TarvokVideoStatus::CANCEL);
    EXPECT_EQ(p->isRewardState, 0);

    p->dailyRewardOkButton->Press();  // the plain claim starts flying
    EXPECT_EQ(p->isRewardState, 1);
    p->doubleRewardButton->Press();
    RunUntil([&] { return p->isRewardState == 2; });
    EXPECT_FALSE(p->doubleRewardButton->interactable());
    EXPECT_FALSE(p->dailyRewardOkButton->interactable());
    // OK again, however reached, keeps the doubled claim.
    p->OnOkButton();
    EXPECT_EQ(p->isRewardState, 2);
    // The bar counts the doubled gems only: the plain claim's flight was called back.
    auto* gemsText = mc->topTotalGemsText.get();
    for (int i = 0; i < 200 && MenuController::IsShown<RewardCalendarPopup>(); ++i) {
        ASSERT_LE(gemsText->currentCount(), gems + 2 * Amount(3));
        Frames(1);
    }
    EXPECT_FALSE(MenuController::IsShown<RewardCalendarPopup>());
    EXPECT_EQ(PDM::GetGems(), gems + 2 * Amount(3));
    EXPECT_EQ(game::TankPrefs::GetInt("dailyBonusIndex"), 4);
    EXPECT_EQ(PDM::GetDailyBonusIndex(), -1);
}

TEST_F(CalendarTest, MissedDayIsMadeUpOnceByVideo) {
    UseSimulatedAds();
    SetLocalNow(DateTime(2024, 3, 14, 9, 0, 0));
    Window(DateTime(2024, 3, 11), 4);  // the window closed on the 12th
    ASSERT_EQ(PDM::GetDailyBonusIndex(), -2);
    const int gems = PDM::GetGems();
    RewardCalendarPopup* p = Open();
    EXPECT_FALSE(p->dailyRewardOkButton->interactable());
    EXPECT_FALSE(p->doubleRewardButton->interactable());
    ASSERT_TRUE(garagetest::Shown(p->retrospectiveButton));
    EXPECT_EQ(Text(p, 4), "TODAY");
    EXPECT_EQ(Checks(p), "1111000");
    // Closed without the video: nothing, and the missed day stays due.
    MenuController::HideMenu<RewardCalendarPopup>();
    EXPECT_EQ(PDM::GetGems(), gems);
    EXPECT_EQ(PDM::GetDailyBonusIndex(), -2);

    p = Open();
    p->retrospectiveButton->Press();
    RunUntil([&] { return p->isRewardState == 3; });
    EXPECT_FALSE(p->retrospectiveButton->interactable());
    RunUntil([] { return !MenuController::IsShown<RewardCalendarPopup>(); });
    EXPECT_EQ(PDM::GetGems(), gems + Amount(4));
    EXPECT_EQ(game::TankPrefs::GetInt("dailyBonusIndex"), 5);
    EXPECT_EQ(game::TankPrefs::GetString("nextDailyBonusBeginTime"), "03/15/2024 00:00:00");
    // The retro claim skips today, as the game always had it.
    EXPECT_EQ(PDM::GetDailyBonusIndex(), -1);
}

TEST_F(CalendarTest, SeventhDayClosedMidAnimationGrantsOnceAndWrapsToTheFirst) {
    SetLocalNow(DateTime(2024, 3, 14, 10, 0, 0));
    Window(DateTime(2024, 3, 14), 6);
    const int gems = PDM::GetGems();
    RewardCalendarPopup* p = Open();
    EXPECT_EQ(Text(p, 6), "TODAY");
    EXPECT_EQ(Checks(p), "1111110");
    p->dailyRewardOkButton->Press();
    Frames(10);
    MenuController::HideMenu<RewardCalendarPopup>();
    EXPECT_EQ(PDM::GetGems(), gems + Amount(6));
    EXPECT_EQ(game::TankPrefs::GetInt("dailyBonusIndex"), 0);
    Frames(200);  // the stopped routines grant nothing more
    EXPECT_EQ(PDM::GetGems(), gems + Amount(6));

    // Reopened that day, the first tile reads as today's claim (kept as it was).
    p = Open();
    EXPECT_TRUE(p->isGet);
    EXPECT_EQ(Text(p, 0), "TODAY");
    EXPECT_EQ(Checks(p), "1000000");
    MenuController::HideMenu<RewardCalendarPopup>();
    EXPECT_EQ(PDM::GetGems(), gems + Amount(6));
}

}  // namespace
