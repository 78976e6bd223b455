// Progress, played days, arena ratings, win streaks and the event week.
#include "core/extensions.h"
#include "core/utc.h"
#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::GameMode;
using game::LeaderboardID;

// The configured levels run up to 11 here, and the clamp works on both sides: a stored 40 is read
// as 11, and a written -3 is stored as 0.
TEST_F(ProfileTest, LevelsAreClampedToTheConfiguredOnes) {
    TankPrefs::SetInt("selectedLevel", 40);
    EXPECT_EQ(PDM::GetSelectedLevel(GameMode::Classic), 11);
    PDM::SetSelectedLevel(-3, GameMode::BossRush);
    EXPECT_EQ(Int("selectedLevel"), 0);
    // Adventure keeps its selected level under the same key as the current adventure level, so
    // selecting one moves that progress too. Classic and BossRush share "selectedLevel" instead.
    PDM::SetSelectedLevel(7, GameMode::Adventure);
    EXPECT_EQ(Int("currentLevel"), 7);
    EXPECT_EQ(PDM::GetSelectedLevel(GameMode::Adventure), 7);
    TankPrefs::SetInt("currentLevel", 99);
    EXPECT_EQ(PDM::GetCurrentAdventureLevel(), 11);
    PDM::SetCurrentStage(250);  // stages are not clamped
    EXPECT_EQ(PDM::GetCurrentStage(), 250);
    EXPECT_TRUE(PDM::LevelLocked(3));
    PDM::UnlockLevel(3);
    EXPECT_FALSE(PDM::LevelLocked(3));
    EXPECT_EQ(Int("level3Unlocked"), 1);
}

// A score replaces the stored one only when it is higher: 120 followed by 80 stays 120. The enum
// name is the storage key, so renaming an entry would orphan saved scores.
TEST_F(ProfileTest, BestScoreIsKeptUnderTheLeaderboardId) {
    PDM::SetLeaderboardScore(LeaderboardID::Moon, 120);
    PDM::SetLeaderboardScore(LeaderboardID::Moon, 80);
    EXPECT_EQ(PDM::GetLeaderboardScore(LeaderboardID::Moon), 120);
    EXPECT_EQ(Int("Moon"), 120);
    EXPECT_EQ(PDM::GetLeaderboardScore(LeaderboardID::BossRush), 0);
    PDM::SetLeaderboardScore(static_cast<LeaderboardID>(42), 5);  // no such board: ignored
}

TEST_F(ProfileTest, ExperienceAsksForADeferredSave) {
    PDM::AddXP(0);
    // Even a gain of zero must leave the flag set.
    EXPECT_TRUE(TankPrefs::SavingEOF);
    PDM::AddXP(150);
    PDM::AddXP(25);
    EXPECT_EQ(PDM::GetXP(), 175);
}

// A day counts when its date differs from the stored one, not when it is later. The steps share
// one running count, so their order matters.
TEST_F(ProfileTest, PlayedDaysCountDistinctLocalDays) {
    PlayerDataManager* profile = StartProfileToEnd();
    EXPECT_EQ(Int("playedDays"), 1);
    struct Step {
        DateTime now;
        int days;
    };
    const Step steps[] = {
        {DateTime(2024, 3, 14, 23, 59, 59), 1},  // same day
        {DateTime(2024, 3, 15, 0, 0, 1), 2},     // next day
        {DateTime(2024, 3, 15, 12, 0, 0), 2},
        {DateTime(2024, 3, 10, 12, 0, 0), 3},  // clock put back: another day
        {DateTime(2024, 4, 1, 8, 0, 0), 4},
    };
    for (const Step& s : steps) {
        SetLocalNow(s.now);
        // Returning from pause triggers the day check, so a session left open past midnight still
        // counts the new day.
        profile->OnApplicationPause(false);
        EXPECT_EQ(Int("playedDays"), s.days) << s.now;
    }
    // Only the date is kept: the last step at 08:00 is stored as midnight.
    EXPECT_EQ(Text("lastDayPlayed"), "04/01/2024 00:00:00");
    // An unreadable stored date matches no day, so the next check counts one more, 4 to 5.
    TankPrefs::SetString("lastDayPlayed", "not a date");
    profile->OnApplicationPause(false);
    EXPECT_EQ(Int("playedDays"), 5);
}

TEST_F(ProfileTest, PvpMatchesAndCountryCode) {
    // The 20th match asks for the country code; without a backend client or
    // a reply nothing changes.
    for (int match = 1; match <= 21; ++match) PDM::PvpGamePlayed();
    EXPECT_EQ(PDM::GetPvpGamesPlayedCount(), 21);
    EXPECT_EQ(PDM::GetCountryCode(), "");
    PDM::SetCountryCode("FI");
    PDM::FetchCountryCode(false);
    EXPECT_EQ(PDM::GetCountryCode(), "FI");
}

// Ratings are held between 0 and 300 for wins, losses and streak bonuses alike. A streak longer
// than the bonus table takes its last entry: streak 12 adds 5, so 40 becomes 45, while streak 1
// adds 1.
TEST_F(ProfileTest, ArenaRatingStaysWithinTheTrophyRange) {
    struct Case {
        const char* what;
        int rating, streak;
        void (*apply)(GameMode);
        int after;
    };
    const Case cases[] = {
        {"win near the top", 290, 0, PDM::AddWinRating, 300},
        {"streak bonus at the top", 300, 3, PDM::AddWinStreakRating, 300},
        {"loss below zero", 5, 0, PDM::AddLoseRating, 0},
        {"win in the first band", 40, 0, PDM::AddWinRating, 70},
        {"streak 12 takes the fifth bonus", 40, 12, PDM::AddWinStreakRating, 45},
        {"first win takes the first bonus", 40, 1, PDM::AddWinStreakRating, 41},
    };
    for (GameMode mode : {GameMode::Arena, GameMode::Arena2v2}) {
        for (const Case& c : cases) {
            TankPrefs::SetInt(mode == GameMode::Arena ? "rating" : "rating2v2", c.rating);
            // The rating functions take only the mode and read the streak from the profile, so it
            // has to be stored before the call.
            PDM::SetWinStreak(mode, c.streak);
            c.apply(mode);
            EXPECT_EQ(PDM::GetRating(mode), c.after) << c.what;
        }
    }
    TankPrefs::SetInt("rating", 11);
    TankPrefs::SetInt("rating2v2", 22);
    // Event has no rating of its own and reads the Arena one.
    EXPECT_EQ(PDM::GetRating(GameMode::Event), 11);
    EXPECT_EQ(PDM::GetRating(GameMode::Arena2v2), 22);
}

// For other modes the setters do nothing and the getters return 0, so callers need not check the
// mode first.
TEST_F(ProfileTest, WinStreaksBelongToTheTwoArenaModes) {
    PDM::SetWinStreak(GameMode::Event, 3);
    EXPECT_EQ(PDM::GetWinStreak(GameMode::Event), 0);
    PDM::AdvanceWinStreak(GameMode::Classic);
    EXPECT_EQ(PDM::GetBestWinStreak(GameMode::Classic), 0);

    PDM::SetWinStreak(GameMode::Arena, 4);
    PDM::SetBestWinStreak(GameMode::Arena, 7);
    // The best streak moves only when the current one passes it: 4 to 5 leaves 7 alone, while 7 to
    // 8 raises it to 8.
    PDM::AdvanceWinStreak(GameMode::Arena);
    EXPECT_EQ(PDM::GetWinStreak(GameMode::Arena), 5);
    EXPECT_EQ(PDM::GetBestWinStreak(GameMode::Arena), 7);
    PDM::SetWinStreak(GameMode::Arena, 7);
    PDM::AdvanceWinStreak(GameMode::Arena);
    EXPECT_EQ(PDM::GetWinStreak(GameMode::Arena), 8);
    EXPECT_EQ(PDM::GetBestWinStreak(GameMode::Arena), 8);
    EXPECT_EQ(PDM::GetWinStreak(GameMode::Arena2v2), 0);
    PDM::ResetWinStreak(GameMode::Arena);
    EXPECT_EQ(PDM::GetWinStreak(GameMode::Arena), 0);
    PDM::SetWinStreak(GameMode::Arena2v2, -4);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Int("winStreak2v2", -1), 0);
}

// A seen flag holds the week it was set in and counts as seen only while that equals the event
// week, so no reset is needed when a new event begins.
TEST_F(ProfileTest, EventFlagsFollowTheEventWeek) {
    // Without event data: the week of yesterday in UTC (Wednesday 13 March).
    const int week = game::Utc::GetWeekInvariant(DateTime(2024, 3, 13), engine::DayOfWeek::Monday);
    EXPECT_EQ(PDM::GetEventWeek(), week);
    EXPECT_FALSE(PDM::GetCurrentEventSeen());
    PDM::SetCurrentEventSeen();
    EXPECT_TRUE(PDM::GetCurrentEventSeen());
    PDM::SetEventEndRewardOfferSeen(true);
    EXPECT_TRUE(PDM::GetEventEndRewardOfferSeen());

    // A Monday starts a new week: the flags no longer match.
    game::BackendManager::eventStartTime = DateTime(2024, 3, 18, 10, 0, 0, DateTimeKind::Utc);
    // With event data the week comes from the start time itself, not the day before. Sunday 17
    // March would still give the old week.
    EXPECT_EQ(PDM::GetEventWeek(), week + 1);
    EXPECT_FALSE(PDM::GetCurrentEventSeen());
    PDM::SetEventEndRewardOfferSeen(false);
    EXPECT_EQ(Int("eventEndOfferSeen", -1), 0);
    game::BackendManager::eventStartTime = DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    // Clearing the flag stores 0, which must not match even the first week of a year.
    EXPECT_FALSE(PDM::GetEventEndRewardOfferSeen());
}

}  // namespace
}  // namespace profiletest
