// The mini-game route with a stand-in platform: the inner interface chosen
// by the scene's setting, the ad reports reaching the game's receivers, each
// ad kind's reload and failure limit, and the game-club button's place and
// visibility.
#include <gtest/gtest.h>

#include "core/loading_screen.h"
#include "sdk/game_club.h"
#include "sdk/game_setting.h"
#include "sdk/mini_game_manager.h"
#include "sdk/weixin_game_club_btn.h"
#include "sdk/zub_sdk_manager.h"
#include "sdk_fixture.h"

namespace {

using game::AdParams;
using game::AdvertParams;
using game::GameSetting;
using game::MiniGameManager;
using game::VuqAdInterface;
using game::VuqControl;
using game::ZubSDKInterface;

// A platform interface that records what it is asked and reports when told.
class StandInInterface : public ZubSDKInterface {
  public:
    std::string_view ClassName() const override { return "StandIn"; }
    int rewardShows = 0;
    void ShowReward() override { ++rewardShows; }
    bool getVideoFlag() override { return true; }
};

class StandInPlatform : public game::VuqAdPlatform {
  public:
    std::vector<std::pair<int, std::string>> loads;
    // Keeps the request and gives no answer: a test plays the platform's reply itself through
    // OnLoadResult, so a load stays open until then.
    void LoadAd(int adtype, const std::string& unitId) override {
        loads.emplace_back(adtype, unitId);
    }
};

class MiniGameTest : public testsupport::SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        // These registries and module objects are shared by the whole process, so what an earlier
        // test left behind would otherwise decide which interface or counter the next one sees.
        MiniGameManager::ClearInterfacesForTests();
        VuqControl::ResetForTests();
        game::GameClub::ResetForTests();
    }
    void TearDown() override {
        // A registered factory may hold references to locals of the test body that has just ended,
        // so it is dropped here, before anything could call it.
        MiniGameManager::ClearInterfacesForTests();
        VuqControl::ResetForTests();
        game::GameClub::ResetForTests();
        // A test that fails between setting this flag and clearing it would otherwise leave a
        // match "running" for later tests.
        game::LoadingScreen::BattleRunning = false;
        SdkTest::TearDown();
    }
    // Call this before the manager is made, because the inner interface has been picked by the
    // time the manager is returned.
    static void Setting(GameSetting::ChannelType channel) {
        engine::GameObject::Create("GameSetting")->AddComponent<GameSetting>(channel);
    }
    // Ids "v1,v2,v3" for rewarded videos and "b1" for banners.
    static void Configure(StandInPlatform& platform) {
        // The blank before v2 and the empty entry are deliberate: the ids come out as v1, v2, v3,
        // which the rotation tests count on.
        auto config = AdvertParams::FromJson(
            R"({"advertIdMini":{"incentiveVideoAdvertId":"v1, v2,,v3","bannerAdvertId":"b1"}})");
        // A fatal assertion in a helper leaves the helper but not the calling test, which would
        // then go on without a platform.
        ASSERT_TRUE(config);
        VuqControl::Instance().Apply(*config);
        // This is a plain pointer to a local of the test, so the platform has to outlive the
        // frames in which loads are requested.
        VuqControl::Instance().platform = &platform;
    }
};

TEST_F(MiniGameTest, TheSettingChoosesTheInnerInterfaceByName) {
    StandInInterface* made = nullptr;
    // The name is a lookup key and has to match letter for letter, in this spelling. Under another
    // name the factory is not found and `made` stays null.
    MiniGameManager::RegisterInterface("TiTokInterfaceMini", [&] {
        auto i = std::make_unique<StandInInterface>();
        // Ownership leaves with the returned pointer; `made` merely observes the object and is
        // valid as long as the manager keeps it.
        made = i.get();
        return i;
    });
    Setting(GameSetting::ChannelType::TiKTok);
    ZubSDKInterface* iface = game::ZubSDKManager::_zubSDKInterface();
    ASSERT_EQ(iface->ClassName(), "MiniGameManager");
    ASSERT_NE(made, nullptr);
    // Operations go to the platform's interface; its reports come back
    // through the receivers the game filled.
    EXPECT_TRUE(iface->getVideoFlag());
    iface->ShowReward();
    EXPECT_EQ(made->rewardShows, 1);
    std::string rewarded;
    // The receiver is filled after the inner interface was built, so the inner report has to look
    // up the outer receiver when it fires, not copy it at construction.
    iface->OnRewardVideo = [&](const std::string& code) { rewarded = code; };
    made->OnRewardVideo("1");
    EXPECT_EQ(rewarded, "1");
    // And the module's ad reports reach the same receivers.
    EXPECT_EQ(VuqControl::Instance().receiver, iface);
    std::vector<AdParams> banners;
    iface->OnBannerResult = [&](const AdParams& p) { banners.push_back(p); };
    // A banner close does two things: it is passed on as an AdParams record, and it raises the
    // module's own close count from 0 to 1.
    VuqControl::Instance().AdCallback("unit7", AdParams::AD_CLOSE, AdParams::AD_TYPE_BANNER);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].platform, "weixin");
    EXPECT_EQ(banners[0].adCode, "unit7");
    EXPECT_EQ(banners[0].adSource, "2");
    EXPECT_EQ(banners[0].adStatus, AdParams::AD_CLOSE);
    EXPECT_EQ(VuqControl::Instance().bannerCloseNum, 1);
    // The value differs from the "1" received earlier, so the check below proves that this second
    // path arrived too.
    VuqControl::Instance().RewardCallBack("0");
    EXPECT_EQ(rewarded, "0");
}

TEST_F(MiniGameTest, WithoutThePlatformsInterfaceTheRouteIsInert) {
    Setting(GameSetting::ChannelType::WeiXin);
    MiniGameManager manager;  // "WXInterfaceMini" is not part of this build
    // The fallback is a real object and not null, which is why the calls below need no check
    // first.
    EXPECT_EQ(manager.inner().ClassName(), "ZubSDKInterfaceDefault");
    EXPECT_FALSE(manager.getVideoFlag());
    manager.ShowReward();  // nothing happens, nothing breaks
    EXPECT_EQ(manager.requestChannelValue(), 0);
    // The time is the exception among the neutral answers: it is still a positive value without a
    // platform.
    EXPECT_GT(manager.getNewTime(), 0);
}

TEST_F(MiniGameTest, AnAdKindReloadsEveryFiveSecondsAndStopsAfterTenFailures) {
    StandInPlatform platform;
    Configure(platform);
    auto* host = engine::GameObject::Create("Ads");
    // Adding the kind sends its first request immediately, before a frame has run.
    VuqAdInterface* ad = VuqControl::Instance().AddAdInterface(host, VuqAdInterface::kVideo);
    ASSERT_EQ(platform.loads.size(), 1u) << "one load at once";
    EXPECT_EQ(platform.loads[0].second, "v1");
    // Runs up to `seconds`; whether the platform was asked again meanwhile.
    auto loadedWithin = [&](double seconds) {
        const size_t before = platform.loads.size();
        // Frames count as 60 a second, so 4.5 seconds are at most 270 of them. The loop stops on
        // the frame of a new request, so the next wait is measured from that request.
        for (int f = 0; f < seconds * 60 && platform.loads.size() == before; ++f) Frames(1);
        return platform.loads.size() > before;
    };
    ad->OnLoadResult(false);
    EXPECT_FALSE(loadedWithin(4.5)) << "not before five seconds";
    // The request falls between 4.5 and 5.5 seconds after the failure, as this wait continues the
    // one before.
    ASSERT_TRUE(loadedWithin(1));
    EXPECT_EQ(platform.loads[1].second, "v2") << "the next unit of the list";
    // This is the second failure. Each turn of the loop below adds one load and one failure, up to
    // load 10 and failure 10, after which no request comes and the loop ends.
    ad->OnLoadResult(false);
    while (loadedWithin(5.5)) ad->OnLoadResult(false);
    EXPECT_EQ(ad->failnum, 10);
    EXPECT_EQ(platform.loads.size(), 10u) << "no load after more than nine failures in a row";
    // With three units the loads run v1, v2, v3, v1, so index 3 is the first one again.
    EXPECT_EQ(platform.loads[3].second, "v1") << "the rotation wraps";
    // Thirty seconds span six retry intervals, so the kind has really stopped and is not just
    // late.
    EXPECT_FALSE(loadedWithin(30));
    // A close starts it again.
    ad->OnClose();
    // The close clears the failures and asks again in the same call; no frame runs before load 11
    // is counted.
    EXPECT_EQ(ad->failnum, 0);
    EXPECT_EQ(platform.loads.size(), 11u);
    // A loaded ad is not loaded again until it closes.
    ad->OnLoadResult(true);
    // Twelve seconds cover two retry intervals, either of which would have sent a request had the
    // ad not been marked as loaded.
    EXPECT_FALSE(loadedWithin(12));
    ad->OnShowResult(true);
    EXPECT_TRUE(ad->isShow);
    ad->OnClose();
    EXPECT_EQ(platform.loads.size(), 12u);
    EXPECT_FALSE(ad->isload);
}

TEST_F(MiniGameTest, TheNextVideoKindStartsOneAheadAndAnEmptyListLoadsNothing) {
    StandInPlatform platform;
    Configure(platform);
    auto* host = engine::GameObject::Create("Ads");
    // The plain video kind begins with v1; this one begins with v2, so the two do not ask for the
    // same unit at the start.
    VuqAdInterface* next = VuqControl::Instance().AddAdInterface(host, VuqAdInterface::kVideoNext);
    ASSERT_EQ(platform.loads.size(), 1u);
    EXPECT_EQ(platform.loads[0], (std::pair<int, std::string>{VuqAdInterface::kVideoNext, "v2"}));
    // The configuration names no units for this kind, so its list is empty and the load count
    // stays at 1.
    VuqAdInterface* inters = VuqControl::Instance().AddAdInterface(host, VuqAdInterface::kInters);
    EXPECT_EQ(platform.loads.size(), 1u);
    EXPECT_EQ(inters->nextnum, 1) << "the rotation moves on even without units";
    // Both counters stand at 1 after one round, although this kind has already asked for the
    // second unit.
    EXPECT_EQ(next->nextnum, 1);
}

TEST_F(MiniGameTest, TheAdConfigurationIsReadDefensively) {
    auto p = AdvertParams::FromJson(
        R"({"advertSwitch":1,"ip":7,"adSwitch":{"customSwitch":true,"bannerSwitch":"yes"},
            "adBannerControl":{"refreshRate":30,"maxCloseNum":99999999999},
            "adReturnKeyControl":{"returnProbability":40}})");
    ASSERT_TRUE(p);
    // The number 1 is accepted as true, while the text "yes" further down is not.
    EXPECT_TRUE(p->advertSwitch);
    EXPECT_EQ(p->ip, "") << "a number is no text";
    EXPECT_TRUE(p->adSwitch.customSwitch);
    EXPECT_FALSE(p->adSwitch.bannerSwitch);
    EXPECT_EQ(p->adBannerControl.refreshRate, 30);
    // 99999999999 is above 2147483647, the largest 32-bit int; the field is left at 0 and not cut
    // down to some other number.
    EXPECT_EQ(p->adBannerControl.maxCloseNum, 0) << "out of range keeps the start value";
    EXPECT_EQ(p->adReturnKeyControl.returnProbability, 40);
    // An array is valid JSON but no object, and "{" is no JSON at all. Both give an empty result,
    // so a caller has to test it before use.
    EXPECT_FALSE(AdvertParams::FromJson("[1,2]"));
    EXPECT_FALSE(AdvertParams::FromJson("{"));
    // The pieces are " a ", "", " b" and "". Blanks are trimmed and empty pieces dropped, which
    // leaves two ids.
    EXPECT_EQ(VuqControl::SplitIds(" a ,, b,"), (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- game club

class CountingButton : public game::IWeixinGameClubBtn {
  public:
    int shows = 0, hides = 0;
    void Hide() override { ++hides; }
    void Show() override { ++shows; }
    void Destroy() override {}
    void SetShareStyle(const std::string&, const std::string&, const std::string&) override {}
};

class GameClubTest : public MiniGameTest {
  protected:
    // A canvas area from (0, 100) top-left to (200, 0) bottom-right, with the
    // marker (inactive until the test turns it on) at `at`.
    game::GameClub* Marker(engine::Vector2 at) {
        auto* area = engine::GameObject::Create("Area");
        // The marker finds this component through its parents, so it must sit on the object that
        // the marker is created under.
        auto* fix = area->AddComponent<game::CanvasFix>();
        auto* tl = engine::GameObject::Create("TopLeft", area);
        tl->transform().SetPosition({0, 100, 0});
        auto* br = engine::GameObject::Create("BottomRight", area);
        br->transform().SetPosition({200, 0, 0});
        fix->TopLeft = tl;
        fix->BottomRight = br;
        // Created inactive, so that a test can finish its set-up before activation makes the club
        // place its button.
        auto* marker = engine::GameObject::Create("Marker", area, false);
        marker->transform().SetPosition({at.x, at.y, 0});
        return marker->AddComponent<game::GameClub>();
    }
    // A loading screen that stays as the test sets it.
    game::LoadingScreen* Loading(bool shown) {
        auto* ls = engine::GameObject::Create("Loading")->AddComponent<game::LoadingScreen>();
        ls->SetEnabled(false);
        ls->overlay.shown = shown;
        return ls;
    }
};

TEST_F(GameClubTest, TheMarkerHalfWayPlacesTheButtonAtHalfTheScreen) {
    float sx = -1, sy = -1;
    game::GameClub* club = Marker({100, 50});
    const auto* fix = club->gameObject()->GetComponentInParent<game::CanvasFix>();
    // 100 of 200 across and 50 of 100 up both give 0.5.
    ASSERT_TRUE(fix->CaculateScale({100, 50}, sx, sy));
    EXPECT_FLOAT_EQ(sx, 0.5f);
    EXPECT_FLOAT_EQ(sy, 0.5f);
    // The raw values would be -50/200 = -0.25 and 400/100 = 4. The y share grows upwards, so a
    // point above the area ends at 1.
    ASSERT_TRUE(fix->CaculateScale({-50, 400}, sx, sy));
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(sy, 1.0f) << "clamped";
    club->gameObject()->SetActive(true);
    const engine::Vector2 screen = game::GameClub::Screen;
    ASSERT_GT(screen.x, 0);
    const auto& r = game::GameClub::rect;
    // The rectangle is stored by its corner and centred on the marker: on a screen 800 wide, x
    // would be 400 - 27 = 373.
    EXPECT_FLOAT_EQ(r.x + r.width / 2, screen.x / 2);
    EXPECT_FLOAT_EQ(r.y + r.height / 2, screen.y / 2);
    EXPECT_EQ(r.width, 54);
}

TEST_F(GameClubTest, ShownOnlyOnceLoadingIsOverAndNoMatchRuns) {
    auto button = std::make_shared<CountingButton>();
    game::GameClub::weixinGameClubBtn = button;
    // Two conditions hold the button back. They are lifted one at a time, so each is shown to
    // block by itself.
    game::LoadingScreen* loading = Loading(true);
    game::LoadingScreen::BattleRunning = true;
    game::GameClub* club = Marker({100, 50});
    club->gameObject()->SetActive(true);
    Frames(5);
    EXPECT_EQ(button->shows, 0) << "not while loading";
    loading->overlay.shown = false;
    Frames(5);
    EXPECT_EQ(button->shows, 0) << "not during a match";
    game::LoadingScreen::BattleRunning = false;
    Frames(2);
    EXPECT_EQ(button->shows, 1);

    // Turned off before the wait ends: hidden, and that wait never shows it.
    loading->overlay.shown = true;
    club->gameObject()->SetActive(false);
    EXPECT_EQ(button->hides, 1);
    // This starts a second wait, held up by the overlay, and the next line ends it before a frame
    // has run.
    club->gameObject()->SetActive(true);
    club->gameObject()->SetActive(false);
    loading->overlay.shown = false;
    // Had the cancelled wait survived, the cleared overlay would let it show the button here and
    // the count would be 2.
    Frames(5);
    EXPECT_EQ(button->shows, 1);
    EXPECT_EQ(button->hides, 2);
}

TEST_F(GameClubTest, WithoutACanvasFixThereIsNoButton) {
    auto button = std::make_shared<CountingButton>();
    game::GameClub::weixinGameClubBtn = button;
    // Loading is over and no match runs, so the missing canvas area is the one thing left that can
    // keep the button away.
    Loading(false);
    auto* lone = engine::GameObject::Create("Lone", nullptr, false);
    lone->AddComponent<game::GameClub>();
    lone->SetActive(true);
    Frames(5);
    EXPECT_EQ(button->shows, 0);
}

}  // namespace
