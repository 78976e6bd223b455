// The profile component: first-run grants, the every-start defaults, the
// save cadence (deferred save, interval cloud save, quit), resume, and the
// currencies with their transactions and spending milestones.
#include "core/extensions.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::ChestProgressionType;
using game::CurrencyType;
using Attribution = game::profileservices::Attribution;

TEST_F(ProfileTest, FirstRunGrantsOnceAndEveryStartUnlocksDefaults) {
    StartProfileToEnd();
    EXPECT_TRUE(PDM::IsInitialized);
    EXPECT_TRUE(PDM::AppJustStarted);
    // The flag speaks of earlier runs and stays false for the whole first run, although the stored
    // key is already 1 for the next start.
    EXPECT_FALSE(PDM::BeenInAppBefore);
    EXPECT_EQ(Int("BeenInAppBefore"), 1);
    EXPECT_EQ(PDM::GetTankCardCount(Tank(0)), 1);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(Tank(0)), 0);
    // The first run fills the track to its need of 3, so a new player can open a chest at once.
    EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Adventure), 3);
    EXPECT_TRUE(PDM::IsReadyToOpenChest(ChestProgressionType::Adventure));
    EXPECT_EQ(Int("saveFileConverted"), 1);
    EXPECT_EQ(Int("whatsNewSeen"), 1);
    // Without a sound hook the first run writes this setting itself, to the engine's prefs and not
    // to TankPrefs.
    EXPECT_EQ(engine::Prefs::GetInt("audioOn"), 1);
    EXPECT_EQ(Int("tank0_unlocked"), 1);
    // Every garage position, the tenth and eleventh too.
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(PDM::SkinLocked(Tank(i), 0)) << i;
    EXPECT_FALSE(PDM::LevelLocked(0));
    EXPECT_EQ(Int("sessionCount"), 1);
    EXPECT_EQ(Int("playedDays"), 1);
    EXPECT_EQ(PDM::FirstOnline, DateTime::Today());
    EXPECT_EQ(Text("firstOnline"), "03/14/2024 00:00:00");

    // The grants are not repeated on the next start.
    PDM::AddTankCards(Tank(0), 4, false);
    PDM::SetChestProgress(ChestProgressionType::Adventure, 0);
    TankPrefs::Save();
    Restart();
    StartProfileToEnd();
    EXPECT_TRUE(PDM::BeenInAppBefore);
    EXPECT_EQ(PDM::GetTankCardCount(Tank(0)), 5);
    EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Adventure), 0);
    EXPECT_EQ(Int("sessionCount"), 2);
    EXPECT_EQ(Int("playedDays"), 1);  // same day
}

TEST_F(ProfileTest, FirstRunSwitchesTheSoundOnThroughItsHook) {
    bool soundOn = false;
    PDM::SetSoundOn = [&] { soundOn = true; };
    StartProfileToEnd();
    EXPECT_TRUE(soundOn);
    // With the hook set, the profile leaves the setting to it and does not write the key itself.
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", 0), 0);
}

TEST_F(ProfileTest, StartUpWaitsForTheSdkLogIn) {
    StartProfile();
    // The wait has no limit within these ten frames, and the first-run grants do not depend on it.
    // The log-in flag is looked at again on later frames, so one frame after it turns true is
    // enough.
    Frames(10);
    EXPECT_FALSE(PDM::IsInitialized);
    EXPECT_EQ(Int("BeenInAppBefore"), 1);  // the grants come first
    game::ZeltoInit::IsLogin = true;
    Frames(1);
    EXPECT_TRUE(PDM::IsInitialized);
    Frames(2);
    EXPECT_EQ(Int("sessionCount"), 1);
}

TEST_F(ProfileTest, TakingTheCloudCopyMakesAReturningPlayer) {
    StartProfileToEnd();
    EXPECT_FALSE(PDM::BeenInAppBefore);
    // The flag changes within the running session: a player who takes a cloud save has played
    // before, even though this device is on its first run.
    TankPrefs::OnCloudSaveTaken().Invoke();
    EXPECT_TRUE(PDM::BeenInAppBefore);
}

TEST_F(ProfileTest, UnreadableFirstOnlineReadsTodayAndIsKept) {
    // Day first with dots does not match the month/day/year form the profile writes. Today is used
    // for this run only; storing it would replace the old text for good.
    TankPrefs::SetString("firstOnline", "14.03.2020");
    StartProfileToEnd();
    EXPECT_EQ(PDM::FirstOnline, DateTime::Today());
    EXPECT_EQ(Text("firstOnline"), "14.03.2020");
}

// The first-run grant fills the track up to its need, which is 0 here. Comparing 0 points with 0
// would call the track ready, so the need has to be tested by itself.
TEST_F(ProfileTest, UnconfiguredAdventureTrackIsNotFilled) {
    config_.chestProgression = {{ChestProgressionType::Pvp, 4},
                                {ChestProgressionType::Adventure, 0}};
    StartProfileToEnd();
    EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Adventure), 0);
    EXPECT_FALSE(PDM::IsReadyToOpenChest(ChestProgressionType::Adventure));
}

TEST_F(ProfileTest, SecondProfileDestroysItsOwnObject) {
    PlayerDataManager* first = StartProfile();
    PlayerDataManager* second = StartProfile();
    // The reference turns false once its object is destroyed, which can be asked after the frame
    // below, while the plain pointer must not be used any more.
    engine::Ref<PlayerDataManager> secondRef(second);
    Frames(1);
    EXPECT_EQ(PDM::instance(), first);
    EXPECT_FALSE(secondRef);
}

TEST_F(ProfileTest, TransactionPaysOrFallsBack) {
    struct Case {
        int coins;
        bool withFailure;
        bool success, failure, popup;
        int left;
    };
    // The price is 100. One coin short calls the failure callback if there is one and otherwise
    // the popup, never both, and takes nothing. The exact price is enough and leaves 0.
    const Case cases[] = {
        {99, true, false, true, false, 99},
        {100, true, true, false, false, 0},
        {99, false, false, false, true, 99},
        {250, false, true, false, false, 150},
    };
    for (const Case& c : cases) {
        TankPrefs::SetInt("coins", c.coins);
        bool success = false, failure = false;
        std::optional<std::pair<CurrencyType, int>> popup;
        PDM::ShowOutOfCurrencyPopup = [&](CurrencyType cur, int amount) { popup = {cur, amount}; };
        const int writes = files_.writes;
        // Left empty in the cases without a handler; an empty function is what sends a refused
        // payment to the popup.
        std::function<void()> onFailure;
        if (c.withFailure) onFailure = [&] { failure = true; };
        PDM::OnTransaction(
            CurrencyType::Coins, 100, [&] { success = true; }, onFailure);
        SCOPED_TRACE(c.coins);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(popup.has_value(), c.popup);
        if (popup) {
            // The popup is told the full price of 100, not the one coin that is missing.
            EXPECT_EQ(*popup, std::make_pair(CurrencyType::Coins, 100));
        }
        EXPECT_EQ(PDM::GetCoins(), c.left);
        EXPECT_EQ(files_.writes, writes);  // the caller saves
    }
}

TEST_F(ProfileTest, CurrencyBasics) {
    TankPrefs::SetInt("gems", 30);
    // Taking the whole balance is allowed; a take that would go below zero is refused.
    EXPECT_TRUE(PDM::TakeGems(30));
    EXPECT_EQ(PDM::GetGems(), 0);
    EXPECT_FALSE(PDM::TakeGems(1));
    EXPECT_FALSE(PDM::TakeCoins(1));
    // The return value is the new balance, as the saturated result at the end of this test shows.
    EXPECT_EQ(PDM::AddCoins(40, false, false), 40);
    PDM::RefundTransaction({CurrencyType::Gems, 12});
    EXPECT_EQ(PDM::GetCurrency(CurrencyType::Gems), 12);
    EXPECT_TRUE(PDM::HasCurrency(CurrencyType::Coins, 40));
    // An unknown currency reads as 0 but fails even a request for 0, so a bad value cannot pass as
    // a free purchase.
    EXPECT_FALSE(PDM::HasCurrency(static_cast<CurrencyType>(7), 0));
    EXPECT_EQ(PDM::GetCurrency(static_cast<CurrencyType>(7)), 0);

    const int writes = files_.writes;
    PDM::AddCoins(1, false, false);
    PDM::AddGems(1, false);
    EXPECT_EQ(files_.writes, writes);
    // Either flag of AddCoins causes one write, as does the flag of AddGems, so the three flagged
    // calls make three; with all flags false the caller has to save.
    PDM::AddCoins(1, true, false);
    EXPECT_EQ(files_.writes, writes + 1);
    PDM::AddCoins(1, false, true);
    PDM::AddGems(1, true);
    EXPECT_EQ(files_.writes, writes + 3);
    // Amounts beyond the int range saturate instead of wrapping.
    TankPrefs::SetInt("coins", 2147483000);
    // 2147483000 + 1000 would pass the top of the int range by 353, so the balance stops at the
    // maximum instead of turning negative.
    EXPECT_EQ(PDM::AddCoins(1000, false, false), 2147483647);
}

TEST_F(ProfileTest, SpendingMilestonesFireOncePerThreshold) {
    std::vector<std::pair<Attribution, int>> events;
    game::profileservices::OnAttribution.Add(
        [&](Attribution e, int value) { events.emplace_back(e, value); });
    TankPrefs::SetInt("coins", 20000);
    TankPrefs::SetInt("gems", 2000);
    struct Step {
        bool coins;
        int amount;
        std::vector<int> fired;
    };
    // The thresholds apply to the running total. Coins go 6000, 9999, 10000, 19000: the first step
    // passes two thresholds at once, the second stops one short and the third lands on it exactly.
    // The 5000 gems are more than the 1700 left, so they count for nothing, and 300 + 700 = 1000
    // still fires later.
    const Step steps[] = {
        {true, 6000, {1000, 5000}}, {true, 3999, {}},        {true, 1, {10000}},
        {true, 9000, {}},           {false, 300, {50, 250}}, {false, 5000, {}},  // refused
        {false, 700, {1000}},
    };
    for (const Step& s : steps) {
        // Emptied for each step, so a threshold that fired a second time would show up in the step
        // that caused it.
        events.clear();
        if (s.coins)
            PDM::TakeCoins(s.amount);
        else
            PDM::TakeGems(s.amount);
        std::vector<int> fired;
        for (auto [e, v] : events) {
            EXPECT_EQ(e, s.coins ? Attribution::CoinsSpent : Attribution::GemsSpent);
            fired.push_back(v);
        }
        EXPECT_EQ(fired, s.fired) << s.amount;
    }
    EXPECT_EQ(Int("coinsSpent"), 19000);
    EXPECT_EQ(Int("gemsSpent"), 1000);
}

TEST_F(ProfileTest, DeferredSaveThreeFramesLaterMergesRequests) {
    StartProfileToEnd();
    const int start = files_.writes;
    TankPrefs::SaveAtEndOfFrame();
    TankPrefs::SaveAtEndOfFrame();
    TankPrefs::SaveAtEndOfFrame();
    // This frame picks up the request and sets the save three frames ahead. The two frames after
    // it write nothing and the fourth writes once. The request in between neither moves that frame
    // nor adds a save.
    Frames(1);                      // scheduled for three frames on
    TankPrefs::SaveAtEndOfFrame();  // merged
    Frames(1);
    EXPECT_EQ(files_.writes, start);
    Frames(1);
    EXPECT_EQ(files_.writes, start);
    Frames(1);
    EXPECT_EQ(files_.writes, start + 1);
    EXPECT_FALSE(TankPrefs::SavingEOF);
    // Long enough for a second deferred save to come due if the merged request had been kept.
    Frames(5);
    EXPECT_EQ(files_.writes, start + 1);
}

TEST_F(ProfileTest, IntervalCloudSaveCountsOnlyOpenMenuTime) {
    StartProfileToEnd();
    bool open = true;
    PDM::IsCloudSaveMenuOpen = [&] { return open; };
    const int start = files_.writes;
    const double dt = 0.25;  // exact in floats

    Frames(20, dt);  // no request: nothing counted
    EXPECT_EQ(PDM::MenuSaveTimer, 0);
    PDM::SaveToCloudOnNextInterval = true;
    // 40 frames of 0.25 s make 10 s. The closed menu then adds nothing but does not reset the
    // timer either, so 5 more open seconds complete the 15.
    Frames(40, dt);  // 10 s open
    open = false;
    Frames(40, dt);  // closed: the timer keeps what it had
    EXPECT_FLOAT_EQ(PDM::MenuSaveTimer, 10);
    EXPECT_EQ(files_.writes, start);
    open = true;
    Frames(20, dt);  // 15 s reached, carried out on the next frame
    EXPECT_EQ(files_.writes, start);
    Frames(1, dt);
    EXPECT_EQ(files_.writes, start + 1);
    EXPECT_FALSE(PDM::SaveToCloudOnNextInterval);
    // 20 s is more than a full interval, but the request was cleared by the save, so time alone
    // does not cause another.
    Frames(80, dt);
    EXPECT_EQ(files_.writes, start + 1);
}

TEST_F(ProfileTest, ResumeCountsPlayedDayOnlyOnceInitialised) {
    // The initialised flag is set by hand in this test, so both sides of the gate can be tried on
    // one profile.
    PlayerDataManager* profile = IdleProfile();
    profile->OnApplicationPause(false);
    EXPECT_EQ(Int("playedDays"), 0);
    PDM::IsInitialized = true;
    profile->OnApplicationPause(true);
    EXPECT_EQ(Int("playedDays"), 0);
    profile->OnApplicationPause(false);
    EXPECT_EQ(Int("playedDays"), 1);
    // A second resume on the same day changes nothing; only the new date set below adds a day.
    profile->OnApplicationPause(false);
    EXPECT_EQ(Int("playedDays"), 1);
    SetLocalNow(DateTime(2024, 3, 15, 9, 0, 0));
    profile->OnApplicationPause(false);
    EXPECT_EQ(Int("playedDays"), 2);
}

TEST_F(ProfileTest, QuitSavesOnlyAnInitialisedProfile) {
    IdleProfile();
    int writes = files_.writes;
    eng().SendApplicationQuit();
    EXPECT_EQ(files_.writes, writes);

    PDM::IsInitialized = true;
    PDM::SetSelectedTank(3);  // left to a later save
    // Read again after the selection, so that only the write made by quitting is counted.
    writes = files_.writes;
    eng().SendApplicationPause(true);
    EXPECT_EQ(files_.writes, writes);  // nothing on pause
    eng().SendApplicationQuit();
    EXPECT_EQ(files_.writes, writes + 1);
    // Loading the save again proves that the write at quit held the selection, not merely that a
    // write took place.
    Restart();
    EXPECT_EQ(PDM::GetSelectedTank(), 3);
}

TEST_F(ProfileTest, OnNextFrameWaitsAFrameThenGameTime) {
    StartProfile();
    int ran = 0;
    PDM::OnNextFrame([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    Frames(1);
    EXPECT_EQ(ran, 1);
    PDM::OnNextFrame([&] { ++ran; }, 1.0f);
    // Four frames of 0.25 s add up to the full second, but the first of them is the frame that is
    // waited for, so only 0.75 s have counted and the callback has not run. Two more frames take
    // it past the second.
    Frames(1, 0.25);
    Frames(3, 0.25);
    EXPECT_EQ(ran, 1);
    Frames(2, 0.25);
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace profiletest
