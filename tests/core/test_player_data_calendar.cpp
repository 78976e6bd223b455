// The seven-day calendar with its retro claim, across month ends and a
// daylight-saving change, and the daily chest's alert and reset times.
#include "core/extensions.h"
#include "engine/engine.h"
#include "engine/platform/notifications.h"
#include "player_data_fixture.h"

namespace profiletest {
namespace {

// Stores a claim window that ended at local midnight of `endDay`.
void WindowEndedOn(DateTime endDay, int index) {
    TankPrefs::SetString("nextDailyBonusBeginTime",
                         game::Extensions::DateTimeToString(endDay.AddDays(-1)));
    TankPrefs::SetString("nextDailyBonusEndTime", game::Extensions::DateTimeToString(endDay));
    TankPrefs::SetInt("dailyBonusIndex", index);
}

TEST_F(ProfileTest, FirstClaimOpensTomorrowsWindow) {
    EXPECT_TRUE(PDM::IsTimeForDailyBonus());
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 0);
    const int writes = files_.writes;
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 5);
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_EQ(Int("dailyBonusIndex"), 1);
    EXPECT_EQ(Text("nextDailyBonusBeginTime"), "03/15/2024 00:00:00");
    EXPECT_EQ(Text("nextDailyBonusEndTime"), "03/16/2024 00:00:00");
    auto& notes = dynamic_cast<engine::DesktopNotifications&>(engine::Notifications::Scheduler());
    ASSERT_EQ(notes.Scheduled().size(), 1u);
    EXPECT_EQ(notes.Scheduled()[0].type, "dailyReward");
    EXPECT_EQ(notes.Scheduled()[0].due, DateTime::Now().AddDays(1));

    // Before tomorrow's midnight nothing is due and a claim does nothing.
    SetLocalNow(DateTime(2024, 3, 14, 23, 59, 59));
    EXPECT_FALSE(PDM::IsTimeForDailyBonus());
    EXPECT_EQ(PDM::GetDailyBonusIndex(), -1);
    PDM::GetDailyBonusAndSetNext();
    PDM::GetDoubleDailyBonusAndSetNext();
    PDM::GetRetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 5);

    SetLocalNow(DateTime(2024, 3, 15, 0, 0, 0));
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 1);
    PDM::GetDoubleDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 5 + 2 * 10);
    EXPECT_EQ(Int("dailyBonusIndex"), 2);
}

TEST_F(ProfileTest, LastDayWrapsToTheFirst) {
    SetLocalNow(DateTime(2024, 3, 14, 12, 0, 0));
    WindowEndedOn(DateTime(2024, 3, 15), 6);
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 6);
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 50);
    EXPECT_EQ(Int("dailyBonusIndex"), 0);
}

TEST_F(ProfileTest, MissedDayCountsCalendarDaysAcrossMonths) {
    struct Case {
        DateTime ended, now;
        int index, expected;
    };
    const Case cases[] = {
        {DateTime(2024, 3, 10), DateTime(2024, 3, 12, 9, 0, 0), 3, -2},  // 2 + 3 < 8
        {DateTime(2024, 3, 10), DateTime(2024, 3, 20, 9, 0, 0), 3, 0},   // restart
        {DateTime(2024, 3, 10), DateTime(2024, 3, 14, 9, 0, 0), 4, 0},   // 4 + 4
        {DateTime(2024, 1, 30), DateTime(2024, 2, 2, 9, 0, 0), 4, -2},   // 3 days + 4
        {DateTime(2024, 1, 30), DateTime(2024, 2, 2, 9, 0, 0), 5, 0},    // 3 days + 5
        {DateTime(2024, 1, 10), DateTime(2024, 3, 12, 9, 0, 0), 3, 0},   // two months away
        {DateTime(2023, 12, 31), DateTime(2024, 1, 2, 9, 0, 0), 0, -2},  // year end
    };
    for (const Case& c : cases) {
        SetLocalNow(c.now);
        WindowEndedOn(c.ended, c.index);
        EXPECT_EQ(PDM::GetDailyBonusIndex(), c.expected) << c.ended << " -> " << c.now;
    }
}

TEST_F(ProfileTest, RetroClaimGrantsTheMissedDay) {
    SetLocalNow(DateTime(2024, 3, 12, 9, 0, 0));
    WindowEndedOn(DateTime(2024, 3, 10), 3);
    PDM::GetDailyBonusAndSetNext();  // -2: not a normal claim
    EXPECT_EQ(PDM::GetGems(), 0);
    PDM::GetRetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 20);
    EXPECT_EQ(Int("dailyBonusIndex"), 4);
    EXPECT_EQ(Text("nextDailyBonusBeginTime"), "03/13/2024 00:00:00");
    PDM::GetRetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 20);
}

TEST_F(ProfileTest, ClaimChosenBeforeMidnightIsGrantedAsOfThePress) {
    // Chosen at 23:59:59 on the 14th, granted as the calendar hides just after
    // midnight, when the window it was chosen in has closed.
    SetLocalNow(DateTime(2024, 3, 14, 12, 0, 0));
    WindowEndedOn(DateTime(2024, 3, 15), 2);
    const DateTime pressed(2024, 3, 14, 23, 59, 59);
    SetLocalNow(DateTime(2024, 3, 15, 0, 0, 1));
    ASSERT_EQ(PDM::GetDailyBonusIndex(), -2);
    PDM::GetDoubleDailyBonusAndSetNext(pressed);
    EXPECT_EQ(PDM::GetGems(), 2 * 15);
    EXPECT_EQ(Int("dailyBonusIndex"), 3);
    // The next window is the press day's next one: today's tile is claimable.
    EXPECT_EQ(Text("nextDailyBonusBeginTime"), "03/15/2024 00:00:00");
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 3);
    // The same press granted twice gives nothing more.
    PDM::GetDailyBonusAndSetNext(pressed);
    PDM::GetRetDailyBonusAndSetNext(pressed);
    EXPECT_EQ(PDM::GetGems(), 2 * 15);
}

TEST_F(ProfileTest, UnreadableCalendarValuesAreSafe) {
    TankPrefs::SetString("nextDailyBonusBeginTime", "yesterday");
    TankPrefs::SetString("nextDailyBonusEndTime", "13/45/2024 99:00:00");
    TankPrefs::SetInt("dailyBonusIndex", 12);
    EXPECT_TRUE(PDM::IsTimeForDailyBonus());
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 0);
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 5);
    EXPECT_EQ(Int("dailyBonusIndex"), 1);
    // Fewer configured amounts than days: nothing granted for the missing day.
    config_.dailyBonusAmounts.resize(1);
    SetLocalNow(DateTime(2024, 3, 15, 8, 0, 0));
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(PDM::GetGems(), 5);
    EXPECT_EQ(Int("dailyBonusIndex"), 2);
}

TEST_F(ProfileTest, WindowFollowsLocalMidnightThroughDaylightSaving) {
    UseTimeZone("EET-2EEST,M3.5.0/3,M10.5.0/4");
    // Clocks go forward at 03:00 on Sunday 31 March 2024.
    SetLocalNow(DateTime(2024, 3, 30, 22, 30, 0));
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(Text("nextDailyBonusBeginTime"), "03/31/2024 00:00:00");
    EXPECT_EQ(Text("nextDailyBonusEndTime"), "04/01/2024 00:00:00");
    SetLocalNow(DateTime(2024, 3, 31, 4, 0, 0));
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 1);
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(Text("nextDailyBonusBeginTime"), "04/01/2024 00:00:00");
    // Clocks go back at 04:00 on Sunday 27 October 2024.
    SetLocalNow(DateTime(2024, 10, 27, 3, 30, 0));
    WindowEndedOn(DateTime(2024, 10, 28), 2);
    EXPECT_EQ(PDM::GetDailyBonusIndex(), 2);
    PDM::GetDailyBonusAndSetNext();
    EXPECT_EQ(Text("nextDailyBonusBeginTime"), "10/28/2024 00:00:00");
    EXPECT_EQ(Text("nextDailyBonusEndTime"), "10/29/2024 00:00:00");
}

TEST_F(ProfileTest, DailyChestAlertAndReset) {
    EXPECT_EQ(PDM::GetDailyChestResetTime(), DateTime::Today());
    EXPECT_TRUE(PDM::IsTimeForDailyChestAlert());
    const int writes = files_.writes;
    PDM::DailyChestOpened();
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_EQ(Text("dailyChestResetTime"), "03/15/2024 00:00:00");
    EXPECT_EQ(Text("nextDailyChestAlert"), "03/15/2024 00:00:00");
    EXPECT_FALSE(PDM::IsTimeForDailyChestAlert());
    SetLocalNow(DateTime(2024, 3, 15, 0, 0, 1));
    EXPECT_TRUE(PDM::IsTimeForDailyChestAlert());
    TankPrefs::SetString("nextDailyChestAlert", "soon");
    EXPECT_EQ(PDM::GetNextDailyChestAlertTime(), DateTime(2024, 3, 15));
    PDM::HandleDailyChestNotification();  // no video ready: the reminder is withdrawn
}

}  // namespace
}  // namespace profiletest
