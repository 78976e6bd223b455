/*
 * Checks the answers a channel gets from BaseSdk when it overrides nothing optional, then the JSON
 * form of KVItems and the layout and timing of ToastGUI. The SDK tests call a bare subclass
 * directly and compare the return values, the callbacks that ran and the captured log. Log lines
 * appear once the static ZeltoSdk::LOG_MODE is on, so a test sets it before the calls it wants
 * logged. The toast tests share one ToastGUI instance, a replaceable text measurer and the global
 * screen size, which their fixture puts back.
 */
#include "sdk/base_sdk.h"

#include <gtest/gtest.h>

#include "engine/screen.h"
#include "sdk/kv_items.h"
#include "sdk/toast_gui.h"
#include "sdk_fixture.h"

namespace {

using namespace game;
using testsupport::SdkTest;

// A channel that overrides nothing but the two abstract operations.
class PlainSdk : public BaseSdk {
  public:
    void OnCreate() override {}
    void InitSdk(Action success, Action fail) override {}
};

using BaseSdkTest = SdkTest;

TEST_F(BaseSdkTest, DefaultsAnswerByKind) {
    PlainSdk sdk;
    // Flags answer false; a few fixed answers.
    for (bool flag : {sdk.HasVideo(), sdk.HasInters(), sdk.HasBigNative(), sdk.CanGift(),
                      sdk.HasMoreGame(), sdk.IsSupportExitRetention(), sdk.HasRewardInters(),
                      sdk.CanShareVideoToRank(), sdk.IsEURegion()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(sdk.GetRecordDuration(), 0);
    EXPECT_TRUE(sdk.HasExit());
    EXPECT_EQ(sdk.GetChannelName(), ChannelName::Unknown);
    EXPECT_EQ(sdk.GetNetWorkCountryIso(), "unknown");
    EXPECT_EQ(sdk.GetAssetPath("pack", "asset"), "");
    EXPECT_NE(sdk.CreateWeixinGameClubButton(1, 2, 54, 54, "x.png"), nullptr);

    // Which of the caller's actions run.
    std::vector<std::string> ran;
    // Both helpers store the label by value and the vector by reference, so the actions may be
    // called while ran is in scope. No frame is run before the comparison, so a default has to
    // answer inside the call itself to be counted.
    auto mark = [&](const char* what) { return [&ran, what] { ran.push_back(what); }; };
    auto markText = [&](const char* what) {
        return [&ran, what](std::string t) { ran.push_back(std::string(what) + ":" + t); };
    };
    sdk.Login(mark("login ok"), mark("login failed"));  // never answers
    // Like Login, this leaves its action uncalled: "shared" is missing from the expected list, and
    // the exact comparison below would fail if it turned up.
    sdk.ShareApp("t", "u", "", [&](const ShareAppSuccessResult&) { ran.push_back("shared"); });
    sdk.ShowVideo("scene", mark("video ok"), mark("video failed"));
    sdk.ShowInters("scene", mark("inters closed"));
    // One call must run both actions, shown before closed, so a caller waiting for the ad to close
    // can go on.
    sdk.ShowInterstitial("scene", mark("shown"), mark("closed"));
    sdk.ShareRecord("t", nullptr, markText("record"));
    sdk.GetShareTaskDetail("id", nullptr, markText("task"));
    sdk.Share(nlohmann::json(), mark("share ok"),
              [&](int code, std::string t) { ran.push_back(std::to_string(code) + ":" + t); });
    sdk.NavigateToVideoView("v", mark("nav ok"), mark("nav failed"), mark("nav complete"));
    sdk.CloudArchive_Initialize(mark("archive ready"), markText("archive"));
    sdk.RequestRemoteConfig([&](std::string c) { ran.push_back("config:" + c); });
    // The answer has to be a failure with an empty list; either ok or a single product would
    // record "products?" and break the comparison.
    sdk.RequestProductInfo([&](bool ok, std::vector<ProductInfo> list) {
        ran.push_back(ok || !list.empty() ? "products?" : "no products");
    });
    sdk.SetImRankData({}, [&](bool ok, std::string t) { ran.push_back(t); });
    // The list follows the order of the calls above. The vector comparison catches a missing
    // answer, an extra one and a swapped pair, such as "nav complete" arriving before "nav
    // failed".
    const std::vector<std::string> expected = {
        "video failed",         "inters closed",    "shown",         "closed",
        "record:no support",    "task:not support", "-1:不支持分享", "nav failed",
        "nav complete",         "archive ready",    "config:",       "no products",
        "SetImRankData 空实现!"};
    EXPECT_EQ(ran, expected);

    // Missing actions are tolerated.
    sdk.ShowVideo("scene", nullptr, nullptr);
    sdk.ShareRecord("t", nullptr, nullptr);
    sdk.Share(nlohmann::json(), nullptr, nullptr);
    sdk.RequestProductInfo(nullptr);
}

TEST_F(BaseSdkTest, DefaultLinesGoThroughTheSdkLogOnly) {
    PlainSdk sdk;
    {
        // This block relies on LOG_MODE being off when the test starts. The capture ends with the
        // block, before logging is turned on and a second capture begins.
        engine::LogCapture log;
        sdk.LoginGoogle(nullptr, nullptr);
        sdk.HasVideo();
        sdk.GetChannelName();
        sdk.DotEvent("e", "f", 1, EventLevel::Level_2);
        EXPECT_TRUE(log.Lines().empty());
    }
    ZeltoSdk::LOG_MODE = true;
    engine::LogCapture log;
    sdk.LoginGoogle(nullptr, nullptr);
    sdk.HasVideo();
    sdk.GetChannelName();
    sdk.HideCustomAdPos("left");
    // The texts are matched to the character, including full-width punctuation and double spaces,
    // so tidying a message in BaseSdk breaks these lines.
    EXPECT_TRUE(log.Contains("[ZELTO_KILN] [BaseSdk] LoginGoogle 空实现！"));
    EXPECT_TRUE(log.Contains("[ZELTO_KILN] [BaseSdk] HasVideo 默认返回:false"));
    EXPECT_TRUE(log.Contains("[ZELTO_KILN] [BaseSdk] GetChannelName 未实现！  默认返回:Unknown"));
    EXPECT_TRUE(log.Contains("[ZELTO_KILN] [BaseSdk] HideCustomAdPos  空实现！ sceneId:left"));
}

TEST_F(BaseSdkTest, NoConnectionAnswersNoneWithoutALogLine) {
    ZeltoSdk::LOG_MODE = true;
    PlainSdk sdk;
    engine::SystemInfo::SetReachabilityOverride(false);
    engine::LogCapture log;
    EXPECT_EQ(sdk.GetNetworkType(), NetworkType::NO);
    // Must be checked before reachability is set to true, because the second call writes its
    // result line into the same capture.
    EXPECT_TRUE(log.Lines().empty());
    engine::SystemInfo::SetReachabilityOverride(true);
    EXPECT_EQ(sdk.GetNetworkType(), NetworkType::UnKnown);
    EXPECT_TRUE(log.Contains("[BaseSdk] GetNetworkType result：UnKnown"));
}

TEST_F(BaseSdkTest, HttpLinesNeverCarryHeaderValuesOrBodies) {
    ZeltoSdk::LOG_MODE = true;
    PlainSdk sdk;
    engine::LogCapture log;
    // Headers are logged by name alone and a body by its length: "password=hunter2" is 9 + 7 = 16
    // bytes, hence "<16 bytes>" below.
    sdk.HttpGet("https://", nullptr, nullptr, {{"Authorization", "Bearer s3cret"}}, 5);
    sdk.HttpPost("https://", "password=hunter2", nullptr, nullptr, {{"X-Token", "t0ken"}}, 5);
    EXPECT_TRUE(log.Contains("[BaseSdk] HttpGet url:https:// header:[Authorization]"));
    EXPECT_TRUE(log.Contains("data:<16 bytes>  header:[X-Token]"));
    for (auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos);
        EXPECT_EQ(line.text.find("hunter2"), std::string::npos);
        EXPECT_EQ(line.text.find("t0ken"), std::string::npos);
    }
}

TEST_F(BaseSdkTest, DeviceIdIsStableAndMaskedInLogs) {
    ZeltoSdk::LOG_MODE = true;
    PlainSdk sdk;
    engine::LogCapture log;
    // The same 32-character id also serves as the user id and the GAID. All three calls run with
    // logging on, so the loop at the end covers the lines of each of them.
    std::string id = sdk.GetDeviceUniqueID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(sdk.GetSDKUserID(), id);
    EXPECT_EQ(sdk.GetDeviceInfo().GAID, id);
    for (auto& line : log.Lines()) EXPECT_EQ(line.text.find(id), std::string::npos);
}

TEST(KVItemsTest, TrackFormKeepsNumbersAndWritesTheRestAsText) {
    // Numbers stay bare in the JSON, while the bool turns into the text "false" and the integer
    // key 7 into "7". 1 << 40 is 1099511627776, which would not fit in 32 bits. 1.5 and 2.25 are
    // exact in binary, so their printed form has no rounding tail. Insertion order is kept.
    KVItems items{{std::string("i"), 3},         {std::string("l"), int64_t{1} << 40},
                  {std::string("f"), 1.5f},      {std::string("d"), 2.25},
                  {std::string("b"), false},     {std::string("s"), std::string("x")},
                  {7, std::string("number key")}};
    EXPECT_EQ(items.ToJson(),
              R"({"i":3,"l":1099511627776,"f":1.5,"d":2.25,"b":"false","s":"x","7":"number key"})");
    // Three objects make one key-value pair; the trailing "b" has no value and is dropped.
    KVItems odd = ObjectsToKvItems({std::string("a"), 1, std::string("b")});
    EXPECT_EQ(odd.Count(), 1u);
}

class ToastGuiTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        // Every glyph is half the font size wide, lines 1.2 high.
        ToastGUI::SetTextMeasurer([](const std::string& text, int size) {
            // With this measurer 10 characters at size 118 are 0.5 x 118 x 10 = 590 wide and 141.6
            // high, so the expected layouts do not depend on a real font.
            return engine::Vector2{0.5f * size * text.size(), 1.2f * size};
        });
    }
    void TearDown() override {
        // The measurer and the screen size are global, so without this they would carry over into
        // later tests.
        ToastGUI::SetTextMeasurer(nullptr);
        engine::Screen::SetSize(1280, 720);
        SdkTest::TearDown();
    }
};

TEST_F(ToastGuiTest, LayoutPicksTheFirstFontThatFitsWithinClampedWidths) {
    struct Case {
        int screenW;
        size_t chars;
        float bgWidth;
        int font;
    };
    // The background is 0.8 of the screen width, kept within 600 to 1920, and the text may take
    // 0.8 of that. At 640 the limit is 480: size 102 needs 510 and is rejected, size 80 needs 400
    // and fits.
    const Case cases[] = {
        {1280, 10, 1024, 118},  // 590 < 819.2
        {1280, 14, 1024, 102},  // 826 too wide at 118; 714 at 102
        {640, 10, 600, 80},     // 0.8 x 640 is below the 600 floor; limit 480
        {3000, 10, 1920, 118},  // 2400 is above the 1920 ceiling
        {1280, 400, 1024, 24},  // nothing fits: the last size stays
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.screenW, 720);
        ToastGUI* t = ToastGUI::Instance();
        // The rectangles are read right after this call with no frame in between, so ShowToast
        // must do the layout itself, using the screen size set just before.
        t->ShowToast(std::string(c.chars, 'a'), 2);
        EXPECT_FLOAT_EQ(t->RectBg.width, c.bgWidth) << c.screenW << "/" << c.chars;
        EXPECT_EQ(t->FontSize, c.font) << c.screenW << "/" << c.chars;
        // The height is one text line plus 44 of padding, for example 141.6 + 44 = 185.6 at size
        // 118. The background is centred across the screen and the label at 360, half of 720.
        EXPECT_FLOAT_EQ(t->RectBg.height, 1.2f * c.font + 44);
        EXPECT_FLOAT_EQ(t->RectBg.x + t->RectBg.width / 2, c.screenW / 2.0f);
        EXPECT_FLOAT_EQ(t->RectLabel.y + t->RectLabel.height / 2, 360);
    }
}

TEST_F(ToastGuiTest, ToastsRunOnRealTimeAndANewOneRestartsTheTimer) {
    ToastGUI* t = ToastGUI::Instance();
    engine::Time::SetTimeScale(0);  // the game is paused
    int first = t->ShowToast("one", 1.0f);
    Frames(30);
    EXPECT_TRUE(t->IsPlaying);
    int second = t->ShowToast("two", 1.0f);
    EXPECT_EQ(second, first + 1);
    // 30 + 45 = 75 frames have passed since the first toast, more than its one second of 60
    // frames, so the toast still plays only if the second call restarted the timer. The next 20
    // frames bring the second toast to 65.
    Frames(45);
    EXPECT_TRUE(t->IsPlaying);  // 0.75 s into the second toast
    Frames(20);
    EXPECT_FALSE(t->IsPlaying);
    EXPECT_EQ(t->TxtContent, "two");
}

}  // namespace
