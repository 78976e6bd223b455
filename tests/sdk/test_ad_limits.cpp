// The publisher's per-day video limits, the interstitial facade and the
// purchase facade without a store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/tank_prefs.h"
#include "engine/datetime.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/tarvok_utils.h"
#include "support/engine_fixture.h"

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

// Runs a test body in a given time zone, restoring the previous one.
class ZoneGuard {
  public:
    // Copies the old value before setenv can change the text getenv points to. The flag keeps an
    // unset TZ apart from an empty one, so the destructor knows whether to set or to unset it. The
    // C library takes up the new zone on tzset.
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old, hadZone_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (hadZone_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string saved_;
    bool hadZone_ = false;
};

// Drives the ad and purchase managers with a clock set by hand. The managers' class-wide state is
// cleared for each test, while the stored counts last across Launch within a test, as they would
// between runs of the game.
class AdLimits : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::TarvokAdManager::ResetForTests();
        game::TarvokAnalyticsManager::ResetForTests();
        game::AdsManager::ResetForTests();
        game::IAPManager::ResetForTests();
    }
    void TearDown() override {
        // Takes the fixed clock away so that it does not reach the next test.
        DateTime::SetClockForTests(nullptr);
        game::TankPrefs::ResetForTests();
        EngineTest::TearDown();
    }
    // The ticks are captured by value, so time stands still until the next call. That is why the
    // tests can compare times for exact equality.
    void SetUtcNow(int y, int mo, int d, int h, int mi) {
        int64_t ticks = DateTime(y, mo, d, h, mi, 0, DateTimeKind::Utc).Ticks();
        DateTime::SetClockForTests([ticks] { return ticks; });
    }
    // A new run: the manager is made afresh and does its day check.
    game::TarvokAdManager* Launch() {
        // An earlier manager is destroyed and one frame is run so that it is gone before Instance
        // is asked for a new one. Stored prefs are not touched.
        if (auto* old = engine::GameObject::FindObjectOfType<game::TarvokAdManager>()) {
            engine::GameObject::Destroy(old->gameObject());
            Frames(1);
        }
        game::TarvokAdManager::ResetForTests();
        auto* m = game::TarvokAdManager::Instance();
        m->Init();
        return m;
    }
};

TEST_F(AdLimits, FreshInstallCountsAndNextOpenTimes) {
    SetUtcNow(2026, 3, 10, 12, 0);
    auto* m = Launch();
    EXPECT_EQ(m->GetVideoChestCountLeft(), 5);
    EXPECT_EQ(m->GetGetCardVideoCountLeft(), 3);
    EXPECT_EQ(m->GetUpgradeTankVideoCountLeft(), 5);
    EXPECT_EQ(m->GetDailyChestVideoCountLeft(), 5);
    // Unlike the other counts, this one has to be set once before a new day fills it.
    EXPECT_EQ(m->GetDailyGemVideoCountLeft(), -1) << "the daily reset never arms the gem count";
    EXPECT_EQ(m->GetVideoChestNextOpenTime(), DateTime::Now());
    EXPECT_EQ(m->GetDailyChestVideoNextOpenTime(), DateTime::Now() + TimeSpan::FromMinutes(5))
        << "the first read arms the daily chest";
}

TEST_F(AdLimits, UsesCountDownAndResetOnlyOnANewDayOfTheYear) {
    SetUtcNow(2026, 2, 14, 10, 0);  // day 45
    auto* m = Launch();
    for (int i = 0; i < 3; ++i) m->OpenGetCardVideo();
    EXPECT_EQ(m->GetGetCardVideoCountLeft(), 0);
    m->OpenGetCardVideo();
    EXPECT_EQ(m->GetGetCardVideoCountLeft(), -1) << "no lower bound";

    // Later the same day, and across midnight while running: nothing resets.
    SetUtcNow(2026, 2, 14, 23, 0);
    // A new launch on the same date keeps even the -1, so restarting the game does not give the
    // videos back.
    m = Launch();
    EXPECT_EQ(m->GetGetCardVideoCountLeft(), -1);

    SetUtcNow(2026, 2, 15, 9, 0);
    m = Launch();
    EXPECT_EQ(m->GetGetCardVideoCountLeft(), 3);

    // The same day of the year a year later resets again.
    for (int i = 0; i < 3; ++i) m->OpenGetCardVideo();
    // 15 February is day 46 in both years, so the number of the day alone could not tell these two
    // launches apart.
    SetUtcNow(2027, 2, 15, 9, 0);
    m = Launch();
    EXPECT_EQ(m->GetGetCardVideoCountLeft(), 3);
    // Three launches fell on a new day: 14 and 15 February 2026 and 15 February 2027. The second
    // launch on the 14th is not counted.
    EXPECT_EQ(engine::Prefs::GetInt("LAUNCH_DAY_COUNT", 0), 3);
}

TEST_F(AdLimits, NextOpenTimeReadsBackExactlyInEveryZone) {
    // 08:00 UTC in June is 17:00 in Tokyo and 04:00 in New York, so an offset applied once too
    // often or left out would show up as a difference of hours. The guard goes out of scope after
    // each round and restores the zone.
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/New_York"}) {
        ZoneGuard guard(zone);
        SetUtcNow(2026, 6, 1, 8, 0);
        auto* m = Launch();
        m->OpenVideoChest();
        EXPECT_EQ(m->GetVideoChestNextOpenTime(), DateTime::Now() + TimeSpan::FromSeconds(1800))
            << zone;
    }
}

TEST_F(AdLimits, StoredTimeTextRoundTripsAndBadTextIsEmpty) {
    // 06:30 UTC is 01:30 in New York, half an hour after the clocks went back. Local 01:30 comes
    // twice that night, at 05:30 and 06:30 UTC, and picking the wrong one would return a time an
    // hour off.
    SetUtcNow(2026, 11, 1, 6, 30);  // around a clock change in New York
    ZoneGuard guard("America/New_York");
    DateTime now = DateTime::Now();
    auto back =
        game::TarvokUtils::GetTime(std::to_string(game::TarvokUtils::ConvertDateTimeInt(now)));
    ASSERT_TRUE(back);
    // One millisecond is 10000 ticks, so the comparison ignores anything finer than that.
    EXPECT_EQ(back->Ticks() / 10000, now.Ticks() / 10000);
    // Text that only begins with digits is refused as a whole and not read as 12.
    EXPECT_FALSE(game::TarvokUtils::GetTime("12ab"));
    engine::Prefs::SetString("VIDEO_CHEST_OPEN_TIME", "not a time");
    engine::LogCapture log;
    // An unreadable stored time counts as open now, and the log names the key it came from.
    EXPECT_EQ(Launch()->GetVideoChestNextOpenTime(), DateTime::Now());
    EXPECT_TRUE(log.Contains("VIDEO_CHEST_OPEN_TIME"));
}

TEST_F(AdLimits, DailyGemCountStaysUnarmedUntilSet) {
    SetUtcNow(2026, 1, 1, 12, 0);
    auto* m = Launch();
    EXPECT_EQ(m->GetDailyGemVideoCountLeft(), -1);
    // Setting 0 arms the count. The launch on the next day then fills it to 20, where a count
    // still at -1 would have stayed there.
    m->SetDailyGemVideoCountLeft(0);
    SetUtcNow(2026, 1, 2, 12, 0);
    m = Launch();
    EXPECT_EQ(m->GetDailyGemVideoCountLeft(), 20);
}

TEST_F(AdLimits, LevelSuccessCountStopsAfterNineWins) {
    for (int i = 1; i <= 9; ++i) {
        game::TarvokAdManager::AddLevelSuccessCount();
        EXPECT_EQ(engine::Prefs::GetInt("LEVEL_SUCCESS_COUNT", 0), i);
    }
    // The tenth win turns the count into -1, and further wins leave it there instead of counting
    // up to 0.
    game::TarvokAdManager::AddLevelSuccessCount();
    EXPECT_EQ(engine::Prefs::GetInt("LEVEL_SUCCESS_COUNT", 0), -1);
    game::TarvokAdManager::AddLevelSuccessCount();
    EXPECT_EQ(engine::Prefs::GetInt("LEVEL_SUCCESS_COUNT", 0), -1);
}

TEST_F(AdLimits, VideoWithoutOneReadyCancelsAtOnce) {
    auto* m = Launch();
    int got = -1;
    // No frame runs before the check, so the callback has to be called from within ShowVideo.
    m->ShowVideo([&](game::TarvokVideoStatus s) { got = static_cast<int>(s); }, {});
    EXPECT_EQ(got, static_cast<int>(game::TarvokVideoStatus::CANCEL));
    m->ShowVideo(nullptr, {});  // a null callback only logs
    int inter = -1;
    // With nothing ready, an interstitial reports FAIL where a video reports CANCEL.
    m->ShowInterstitialOnly([&](game::TarvokIntersitialStatus s) { inter = static_cast<int>(s); });
    EXPECT_EQ(inter, static_cast<int>(game::TarvokIntersitialStatus::FAIL));
}

TEST_F(AdLimits, PlacementNamesAndCustomSlots) {
    EXPECT_EQ(game::AdsManager::GetPlacementName(game::VideoAdPlacement::Revive), "revive");
    // Numbers outside the named placements, on either side, give an empty name.
    EXPECT_EQ(game::AdsManager::GetPlacementName(static_cast<game::VideoAdPlacement>(8)), "");
    EXPECT_EQ(game::AdsManager::GetPlacementName(static_cast<game::VideoAdPlacement>(-1)), "");
    EXPECT_EQ(game::AdsManager::GetPlacementType("Revive"), game::VideoAdPlacement::Revive);
    // The lookup minds upper and lower case, so the text from GetPlacementName does not lead back
    // to its placement. Text it does not know falls back to Interstitial.
    EXPECT_EQ(game::AdsManager::GetPlacementType("revive"), game::VideoAdPlacement::Interstitial);
    auto info = game::CustomInfo::FromJson(R"({"LeftName":"a","RightX":0.7})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->LeftName, "a");
    EXPECT_FLOAT_EQ(info->RightX, 0.7f);
    // RightY is not in the text and keeps its default, while RightX above was read from it.
    EXPECT_FLOAT_EQ(info->RightY, 0.8f);
    EXPECT_FALSE(game::CustomInfo::FromJson("[1,2]"));
}

TEST_F(AdLimits, PauseMovesTheNextInterstitialTime) {
    SetUtcNow(2026, 5, 5, 10, 0);
    auto* ads = engine::GameObject::Create("ads")->AddComponent<game::AdsManager>();
    game::AdsManager::NextInterstitialTime = DateTime::Now() + TimeSpan::FromMinutes(5);
    DateTime before = game::AdsManager::NextInterstitialTime;
    // The pause lasts from 10:00 to 10:30, so the next interstitial moves by the same 30 minutes,
    // from 10:05 to 10:35.
    ads->OnApplicationPause(true);
    SetUtcNow(2026, 5, 5, 10, 30);
    ads->OnApplicationPause(false);
    EXPECT_EQ(game::AdsManager::NextInterstitialTime, before + TimeSpan::FromMinutes(30));
}

TEST_F(AdLimits, InterstitialWaitsTwoSecondsOfGameTime) {
    game::TankPrefs::ResetForTests();
    game::TankPrefs::Initialize();
    engine::LogCapture log;
    game::AdsManager::ShowInterstitial();
    game::AdsManager::ShowInterstitial();
    // Requests are counted when they are made, before the delay has run and whether or not an
    // advert appears.
    EXPECT_EQ(game::AdsManager::InterstitialsShown, 2);
    engine::Time::SetTimeScale(0);
    Frames(300);
    EXPECT_EQ(log.Count("插屏尚未准备"), 0) << "the delay stands still while paused";
    engine::Time::SetTimeScale(1);
    // At 60 frames a second, 119 frames stop just short of two seconds. The three after them pass
    // the mark with room for rounding.
    Frames(119);
    EXPECT_EQ(log.Count("插屏尚未准备"), 0);
    Frames(3);
    EXPECT_EQ(log.Count("插屏尚未准备"), 2) << "both requests ask the SDK";
}

TEST_F(AdLimits, PurchaseWithoutAStoreFailsOnTheNextFrame) {
    auto* iap = engine::GameObject::Create("iap")->AddComponent<game::IAPManager>();
    iap->Initialize();
    int done = 0;
    // Only starts the purchase: the flag is up right after the call, and the failure comes with
    // the next frame.
    game::IAPManager::BuyIAP("gems.small", [&] { ++done; });
    EXPECT_TRUE(game::IAPManager::IAPTransactionInProgress);
    // The second request must leave the first one's id in place.
    game::IAPManager::BuyIAP("gems.big", nullptr);  // ignored while one runs
    EXPECT_EQ(game::IAPManager::InProgressIAPID, "gems.small");
    Frames(1);
    EXPECT_FALSE(game::IAPManager::IAPTransactionInProgress);
    EXPECT_EQ(done, 0) << "nothing is granted";
    EXPECT_EQ(game::IAPManager::SubscriptionIdToType("VANTORIUM.SUB.DOUBLECHEST30"),
              game::SubscriptionType::None);
}

}  // namespace
