/*
 * Checks how the platform manager decides on a silent sign-in at launch, which preferences it
 * writes, and which scores and achievements it passes on. A fake platform takes the place of the
 * real one, holds the sign-in callback until the test answers it, and records the reports. A
 * "launch" is a new manager component on the same engine, so preferences carry over from one
 * launch to the next within a test. The last two tests need no fixture and look at the id tables
 * and the desktop platform.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/object.h"
#include "engine/platform/social.h"
#include "engine/prefs.h"
#include "online/platform_manager.h"
#include "online/tank_achievement.h"
#include "support/engine_fixture.h"

namespace {

using engine::Prefs;
using game::AchievementID;
using game::PlatformManager;

// A platform the test signs in and out, recording what reaches it.
class FakeSocial : public engine::SocialPlatform {
  public:
    struct Report {
        std::string id;
        double value;
    };
    bool signedIn = false;
    int authenticateCalls = 0;
    // Keeps the callback of the latest sign-in, so the test decides when it ends and whether it
    // succeeds. The fake doesn't change signedIn by itself; a test that wants both to agree sets
    // it too.
    Done pendingSignIn;
    std::vector<Report> scores, achievements;

    bool IsSignedIn() const override { return signedIn; }
    std::string LocalUserName() const override { return signedIn ? "Ace" : ""; }
    void Authenticate(Done done) override {
        ++authenticateCalls;
        pendingSignIn = std::move(done);
    }
    // The completion callback is left unnamed and never called; the fake only records the report.
    void ReportScore(int64_t score, std::string_view id, Done) override {
        // Scores become doubles so that they share one record type with achievement progress. The
        // small numbers used here convert exactly.
        scores.push_back({std::string(id), static_cast<double>(score)});
    }
    void ReportProgress(std::string_view id, double progress, Done) override {
        achievements.push_back({std::string(id), progress});
    }
};

class PlatformTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto owned = std::make_unique<FakeSocial>();
        // Takes the raw pointer before ownership moves to engine::Social. It is valid only as long
        // as this platform stays installed.
        social = owned.get();
        engine::Social::SetPlatform(std::move(owned));
    }
    // Creates and initializes a new manager without removing an earlier one, so a test can call it
    // twice to play the next start of the game.
    PlatformManager* Launch() {
        auto* m = engine::GameObject::Create("PlatformManager")->AddComponent<PlatformManager>();
        m->Initialize();
        return m;
    }
    FakeSocial* social = nullptr;
};

TEST_F(PlatformTest, SilentSignInUnlessAFlagSaysNo) {
    struct Row {
        int explicitSignOut, noSocialPlatform;  // -1: absent
        bool signedIn;
        int attempts;
    };
    // A missing flag and a flag of 0 both allow the attempt, a 1 in either flag prevents it, and
    // so does a platform that is already signed in.
    for (auto row : {Row{-1, -1, false, 1}, Row{0, 0, false, 1}, Row{1, -1, false, 0},
                     Row{-1, 1, false, 0}, Row{-1, -1, true, 0}}) {
        // Removes the flags left by the previous row. An absent flag must really be missing, so
        // the values of -1 below are never written.
        Prefs::DeleteAll();
        if (row.explicitSignOut >= 0) Prefs::SetInt("explicitSignOut", row.explicitSignOut);
        if (row.noSocialPlatform >= 0) Prefs::SetInt("noSocialPlatform", row.noSocialPlatform);
        social->signedIn = row.signedIn;
        social->authenticateCalls = 0;
        auto* m = Launch();
        // The newest manager has to be the shared instance, though earlier rows launched managers
        // too.
        EXPECT_EQ(PlatformManager::instance(), m);
        EXPECT_EQ(social->authenticateCalls, row.attempts)
            << row.explicitSignOut << " " << row.noSocialPlatform << " " << row.signedIn;
    }
}

TEST_F(PlatformTest, FailedSignInIsRemembered) {
    Launch();
    ASSERT_TRUE(social->pendingSignIn);
    social->pendingSignIn(false);
    // The fallback of -1 tells a missing flag apart from one stored as 0.
    EXPECT_EQ(Prefs::GetInt("explicitSignOut", -1), 1);
    social->authenticateCalls = 0;
    Launch();
    EXPECT_EQ(social->authenticateCalls, 0) << "the next launch skips the silent sign-in";
}

TEST_F(PlatformTest, ExplicitSignInClearsTheFlag) {
    // With this flag set, Launch makes no attempt of its own, so the pending callback used below
    // belongs to SignIn.
    Prefs::SetInt("explicitSignOut", 1);
    auto* m = Launch();
    int followUps = 0;
    m->SignIn([&] { ++followUps; });
    // The platform's state is changed before the callback runs, so the manager finds it signed in
    // if it looks.
    social->signedIn = true;
    social->pendingSignIn(true);
    EXPECT_EQ(Prefs::GetInt("explicitSignOut", -1), 0);
    EXPECT_EQ(followUps, 1);
}

// Follows one run: a frame while signed in notes the user and stores 0, the first frame after
// signing out stores 1, and that 1 makes the next launch skip its attempt.
TEST_F(PlatformTest, SignOutDuringTheRunIsNoticedNextFrame) {
    social->signedIn = true;
    auto* m = Launch();
    Frames(1);
    EXPECT_TRUE(m->localUserWasAuthenticated);
    EXPECT_EQ(Prefs::GetInt("noSocialPlatform", -1), 0);

    social->signedIn = false;
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("noSocialPlatform", -1), 1);

    social->authenticateCalls = 0;
    Launch();
    EXPECT_EQ(social->authenticateCalls, 0);
}

TEST_F(PlatformTest, NeverSignedInLeavesTheFlagsAlone) {
    Launch();
    Frames(3);
    // A sign-out is noted only after a signed-in state was seen. Otherwise a player who never
    // signed in would lose the silent attempt at the next launch.
    EXPECT_FALSE(Prefs::HasKey("noSocialPlatform"));
}

TEST_F(PlatformTest, ReportsWhatPassesToThePlatform) {
    PlatformManager::ReportHighscore(120, "Desert");
    // Achievements need a signed-in user, while scores don't. The dropped achievement isn't kept
    // for later either: after signing in, only the one reported again arrives.
    PlatformManager::ReportAchievement(AchievementID::MajorGeneral);  // signed out
    ASSERT_EQ(social->scores.size(), 1u) << "scores go out signed out too";
    EXPECT_EQ(social->scores[0].id, "Desert");
    EXPECT_EQ(social->scores[0].value, 120);
    EXPECT_TRUE(social->achievements.empty());

    social->signedIn = true;
    // None has no id on the platform, so it's dropped even when signed in; the single entry below
    // comes from the next call.
    PlatformManager::ReportAchievement(AchievementID::None);
    PlatformManager::ReportAchievement(AchievementID::MajorGeneral);
    ASSERT_EQ(social->achievements.size(), 1u);
    EXPECT_EQ(social->achievements[0].id, " GPGSIds.achievement_major_general");
    // An achievement is reported as complete in one step, with 100 as its progress.
    EXPECT_EQ(social->achievements[0].value, 100.0);

    int calls = 0;
    // Both callbacks raise the same counter, so zero means that neither was called.
    PlatformManager::ReconnectWithGooglePlay([&] { ++calls; }, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(PlatformTables, IdsAsThePlatformKnowsThem) {
    using game::TankAchievement;
    using game::TankLeaderboard;
    EXPECT_EQ(TankAchievement::ids.size(), 34u);
    EXPECT_EQ(TankAchievement::GetAchievement(AchievementID::None), "");
    EXPECT_EQ(TankAchievement::GetAchievement(AchievementID::Corporal),
              "GPGSIds.achievement_corporal");
    EXPECT_EQ(TankAchievement::GetAchievement(AchievementID::BossLaser),
              " GPGSIds.achievement_beamfang");
    EXPECT_EQ(TankAchievement::GetAchievement(AchievementID::EliteTrooper),
              " GPGSIds.achievement_elite_trooper");
    // The table has 34 entries, so its last index is 33 and 34 is the first value past the end. It
    // must give an empty id rather than read outside the table.
    EXPECT_EQ(TankAchievement::GetAchievement(static_cast<AchievementID>(34)), "");
    std::set<int> blank;
    for (size_t i = 0; i < TankAchievement::ids.size(); ++i)
        if (TankAchievement::ids[i].starts_with(' ')) blank.insert(static_cast<int>(i));
    EXPECT_EQ(blank, (std::set<int>{10, 12, 17, 18, 27, 29, 30, 31, 32, 33}));

    EXPECT_EQ(TankLeaderboard::GetLeaderboard(game::LeaderboardID::SolsticeSiege), "SolsticeSiege");
    EXPECT_EQ(TankLeaderboard::GetLeaderboard(game::LeaderboardID::Adventure), "Adventure");
}

// Callers can't rely on a completion callback here: the desktop platform takes the callbacks but
// calls none of them, not even with false. Work that must happen regardless can't be placed inside
// one.
TEST(DesktopSocial, NeverSignedInAndNeverAnswers) {
    engine::DesktopSocialPlatform desktop;
    bool answered = false;
    desktop.Authenticate([&](bool) { answered = true; });
    desktop.ReportScore(1, "Moon", [&](bool) { answered = true; });
    EXPECT_FALSE(desktop.IsSignedIn());
    EXPECT_EQ(desktop.LocalUserName(), "");
    EXPECT_FALSE(answered);
}

}  // namespace
