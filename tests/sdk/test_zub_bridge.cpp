// The Zub channel end to end: adapter, manager, interface, the native
// bridge and the answers coming back to "ZubReceive".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/simulated_ads_native.h"
#include "sdk/game_setting.h"
#include "sdk/http_api.h"
#include "sdk/toast_mgr.h"
#include "sdk/zelto_ad_listener.h"
#include "sdk/zub_sdk.h"
#include "sdk/zub_sdk_callback.h"
#include "sdk/zub_sdk_interface_android.h"
#include "sdk/zub_sdk_manager.h"
#include "sdk_fixture.h"

namespace {

using namespace game;
using testsupport::RecordingNative;
using testsupport::SdkTest;

// Each test drives the game side through sdk or the manager, reads the commands that reached
// native, then feeds answers back with Answer. Command codes (native->Codes(), Last) and answer
// types (the "type" field) are separate number ranges: command 5 asks for a video, while answer
// type 5 carries a payment result.
class ZubBridgeTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        native = &Record();
        sdk = ZeltoSdk::Instance();
        ZubSDKManager::Instance();  // and with it the receiver "ZubReceive"
    }
    // Sends a native answer and delivers it.
    void Answer(const std::string& json) {
        native->Answer(json);
        Deliver();
    }
    RecordingNative* native = nullptr;
    ZeltoSdk* sdk = nullptr;
};

TEST_F(ZubBridgeTest, LoginAnswersAtOnceThenSendsTheRoleRecord) {
    int ok = 0, failed = 0;
    sdk->Login([&] { ++ok; }, [&] { ++failed; });
    EXPECT_EQ(ok, 1);  // before the native side answers
    // Command 1 is the log-in and 39 the role record, in that order. Nothing has been answered
    // yet, so the record does not wait for a confirmed log-in.
    EXPECT_EQ(native->Codes(), (std::vector<int>{1, 39}));
    auto role = nlohmann::json::parse(native->Last(39)->text);
    EXPECT_EQ(role["dataType"], 2);
    EXPECT_EQ(role["roleID"], engine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(role["serverID"], 12345);
    EXPECT_EQ(role["partyName"], "宇宙无敌超级厉害帮");
    EXPECT_GT(role["roleCreateTime"].get<int64_t>(), 0);

    // A native failure later runs no game action; a success sends the record again.
    Answer(R"({"type": 3, "msg": ""})");
    // The type arrives here as the string "2" and in the answer before it as a number; both forms
    // must be understood.
    Answer(R"({"type": "2", "msg": "account"})");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(ZubSDKManager::Instance()->IsLogin);
    // Only one more 39 has appeared after two answers, so the failure of type 3 sent none.
    EXPECT_EQ(native->Codes(), (std::vector<int>{1, 39, 39}));

    // Logged in: no second log-in command.
    sdk->Login([&] { ++ok; }, nullptr);
    // The callback still runs on a repeated log-in, and the role record goes out a fourth time,
    // but command 1 stays at a single entry.
    EXPECT_EQ(ok, 2);
    EXPECT_EQ(native->Codes(), (std::vector<int>{1, 39, 39, 39}));
    Answer(R"({"type": 9, "msg": ""})");
    EXPECT_FALSE(ZubSDKManager::Instance()->IsLogin);
}

TEST_F(ZubBridgeTest, NoVideoReadyFailsAtOnceWithTheToastAndNoPause) {
    // A scale that is neither 0 nor 1 exposes both mistakes: a pause would leave 0, and a pause
    // that was wrongly undone would leave 1.
    engine::Time::SetTimeScale(0.5f);
    int ok = 0, failed = 0;
    EXPECT_FALSE(sdk->HasVideo());
    sdk->ShowVideo(
        "", [&] { ++ok; }, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    // Last answers null when no command of that code was recorded, so the request was turned down
    // before it reached the native side.
    EXPECT_EQ(native->Last(5), nullptr);
    Frames(1);  // the toast is shown on the main thread's next pass
    EXPECT_EQ(ToastMgr::Instance()->toastText, "暂时没有广告！");
    EXPECT_TRUE(ToastMgr::Instance()->isShowing());
}

TEST_F(ZubBridgeTest, RewardAnswersEndThePauseAndReachTheGameOnce) {
    struct Case {
        const char* answer;
        int ok, failed;
    };
    // Answer type 7 carries the reward verdict: "1" pays, "0" fails, and "2" calls neither
    // callback. Type 14 carries an ad status as JSON text inside msg, which is why its quotes are
    // escaped twice over.
    const Case cases[] = {
        {R"({"type": 7, "msg": "1"})", 1, 0},
        {R"({"type": "7", "msg": "0"})", 0, 1},
        {R"({"type": 7, "msg": "2"})", 0, 0},
        // The show failed on the native side: the pause ends with a failure.
        {R"({"type": 14, "msg": "{\"adType\": 4, \"adStatus\": 505}"})", 0, 1},
    };
    native->adsReady = true;
    for (const Case& c : cases) {
        int ok = 0, failed = 0;
        // Each round starts from running time, so the 0 after ShowVideo and the 1 after the answer
        // both belong to this show.
        engine::Time::SetTimeScale(1);
        sdk->ShowVideo(
            "", [&] { ++ok; }, [&] { ++failed; });
        EXPECT_EQ(engine::Time::timeScale(), 0) << c.answer;
        ASSERT_NE(native->Last(5), nullptr);
        Answer(c.answer);
        // The pause ends even for "2", which gives the game no result yet.
        EXPECT_EQ(engine::Time::timeScale(), 1) << c.answer;
        // Whatever comes next for this show changes nothing.
        Answer(R"({"type": 7, "msg": "1"})");
        Answer(R"({"type": 7, "msg": "0"})");
        // For "2" the sum is 0, so extra is 1: the late "1" is still accepted and ok ends at 0 +
        // 1, while the "0" after it finds the show settled. For the first case the sum is 1, extra
        // is 0, and ok stays at 1 despite the second "1".
        int extra = c.ok + c.failed == 0 ? 1 : 0;  // "2" left the answer open
        EXPECT_EQ(ok, c.ok + extra) << c.answer;
        EXPECT_EQ(failed, c.failed) << c.answer;
    }
}

TEST_F(ZubBridgeTest, TheSimulatedDevicePlaysAVideoForAFewSecondsOfRealTime) {
    engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::SimulatedAdsNative>());
    // The bridge owns the platform once it is set, so the test borrows a pointer back from it to
    // look at the overlay and close the ad.
    auto* sim =
        dynamic_cast<engine::SimulatedAdsNative*>(&engine::NativeBridge::Current().platform());
    int ok = 0, failed = 0, shown = 0;
    // The id is kept for the Remove at the end. The handler captures the local shown by reference
    // and must not outlive this test.
    int handler = ZeltoADListener::VideoHandler().OnShowSuccess.Add([&] { ++shown; });
    ASSERT_TRUE(sdk->HasVideo());
    sdk->ShowVideo(
        "", [&] { ++ok; }, [&] { ++failed; });
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Frames(60);  // 1 s: still playing, game time frozen
    EXPECT_TRUE(sim->overlay().has_value());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Another 2.5 s, 3.5 s in all. The scale is 0 throughout, so the video can only finish if its
    // length is counted in real time.
    Frames(150);
    EXPECT_FALSE(sim->overlay().has_value());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // Closed early: no reward.
    sdk->ShowVideo(
        "", [&] { ++ok; }, [&] { ++failed; });
    Frames(30);
    sim->CloseAd();
    // CloseAd alone is not enough; the closing answer needs frames to travel back to the game.
    Frames(2);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    ZeltoADListener::VideoHandler().OnShowSuccess.Remove(handler);
}

TEST_F(ZubBridgeTest, MalformedAnswersAreDroppedWithOneLine) {
    int receivers = 0;
    // Receivers are put straight on the interface, so an answer that slipped through the parsing
    // would be counted even though no request is open.
    ZubSDKInterface* i = ZubSDKManager::_zubSDKInterface();
    i->OnPayResult = [&](int, const std::string&, const std::string&) { ++receivers; };
    i->OnRedeemResult = [&](int, const std::string&, const std::string&) { ++receivers; };
    i->OnBlockedWordsResult = [&](bool, bool) { ++receivers; };
    i->OnVideoResult = [&](const AdParams&) { ++receivers; };
    // Tried as the whole answer, in an unused field and inside msg, so that both the outer and the
    // inner parse meet extreme nesting.
    const std::string deep(100000, '[');
    // Some entries are broken as an envelope: no JSON, no object, a missing or unreadable type, or
    // 99999999999, which is too large for a 32-bit int. The others have a good type but a msg that
    // does not fit it, such as a "yes_no" or three parts where type 13 needs two booleans.
    const std::string bad[] = {
        "",
        "not json",
        deep,
        R"({"type": 5, "msg": "1", "x": )" + deep,
        R"({"type": 5, "msg": ")" + deep + "\"}",
        "[1, 2]",
        R"({"msg": "1"})",
        R"({"type": "seven", "msg": "1"})",
        R"({"type": 99999999999, "msg": "1"})",
        R"({"type": 5, "msg": "garbage"})",
        R"({"type": 5, "msg": "{\"payResult\": \"ok\"}"})",
        R"({"type": 6, "msg": "{}"})",
        R"({"type": 13, "msg": "yes_no"})",
        R"({"type": 13, "msg": "true_false_true"})",
        R"({"type": 14, "msg": "{\"adType\": \"four\"}"})",
        R"({"type": 14, "msg": "4"})",
    };
    // The capture is made anew for each text, so errors of one answer never count for the next.
    for (const std::string& text : bad) {
        engine::LogCapture log;
        Answer(text);
        int errors = 0;
        for (auto& line : log.Lines()) errors += line.level == engine::LogLevel::Error;
        // Exactly one: a silent drop fails as much as a doubled report. The text is cut to 80
        // characters because some entries are over 100000 long.
        EXPECT_EQ(errors, 1) << text.substr(0, 80);
    }
    EXPECT_EQ(receivers, 0);
}

TEST_F(ZubBridgeTest, AnswersAreLoggedByCodeAndLengthOnly) {
    engine::LogCapture log;
    Answer(R"({"type": 2, "msg": "token-abc123"})");
    Answer(R"({"type": 12, "msg": "archive-secret"})");
    // "token-abc123" is 12 characters long, and the length is all the log may tell of it.
    EXPECT_TRUE(log.Contains("[ZubReceive] type:2 msg:12 bytes"));
    for (auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("abc123"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("archive-secret"), std::string::npos) << line.text;
    }
}

TEST_F(ZubBridgeTest, AdResultsGoToTheNewestRequestOfTheirKind) {
    std::vector<std::string> ran;
    // Makes a callback that notes its name in ran; the name is copied into it, as the parameter is
    // gone by the time it runs.
    auto mark = [&](std::string what) { return [&ran, what] { ran.push_back(what); }; };
    ZubSDKManager* m = ZubSDKManager::Instance();
    m->ShowBanner("0", mark("old shown"), nullptr, nullptr, nullptr);
    m->ShowBanner("1", mark("new shown"), nullptr, nullptr, mark("banner closed"));
    ASSERT_NE(native->Last(4), nullptr);
    EXPECT_EQ(native->Last(4)->text, "1");
    // Status 504 means shown and 507 closed. The second request replaced the callbacks of the
    // first, so "old shown" never runs.
    Answer(R"({"type": 14, "msg": "{\"adType\": 2, \"adStatus\": 504}"})");
    Answer(R"({"type": 14, "msg": "{\"adType\": 2, \"adStatus\": 507}"})");
    // Kind 7 is not routed, even with a receiver set.
    m->ShowNativeLucency(1, 2, nullptr, mark("lucency failed"), nullptr, mark("lucency closed"));
    Answer(R"({"type": 14, "msg": "{\"adType\": 7, \"adStatus\": 507}"})");
    // "lucency failed" comes from the request itself, since the 507 for kind 7 reaches no receiver
    // and "lucency closed" is absent.
    EXPECT_EQ(ran, (std::vector<std::string>{"new shown", "banner closed", "lucency failed"}));
}

TEST_F(ZubBridgeTest, BannersAndInterstitialsThroughTheAdapter) {
    sdk->ShowBanner(BannerType::Top);
    ASSERT_NE(native->Last(4), nullptr);
    EXPECT_EQ(native->Last(4)->text, "1");

    int failedShows = 0, closes = 0;
    int h = ZeltoADListener::InterHandler().OnShowFail.Add([&] { ++failedShows; });
    sdk->ShowInters("unknown", [&] { ++closes; });
    EXPECT_EQ(failedShows, 1);  // none ready: the show-failed event only
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(native->Last(3), nullptr);

    // The same call now passes the readiness check; closes rises only with the native 507, not
    // when the ad is requested.
    native->adsReady = true;
    sdk->ShowInters("unknown", [&] { ++closes; });
    ASSERT_NE(native->Last(3), nullptr);
    Answer(R"({"type": 14, "msg": "{\"adType\": 3, \"adStatus\": 507}"})");
    EXPECT_EQ(closes, 1);
    ZeltoADListener::InterHandler().OnShowFail.Remove(h);
}

TEST_F(ZubBridgeTest, APaidOrderIsConfirmedOnlyWhenSomethingGrantedIt) {
    engine::LogCapture log;
    Answer(
        R"({"type": 5, "msg": "{\"payResult\": 0, \"productId\": \"gems\", \"orderId\": \"o1\"}"})");
    EXPECT_TRUE(log.Contains("支付成功：gems"));
    // Command 7 confirms a delivery, as SetPropDeliveredComplete does. Confirming here would close
    // an order for which the player got nothing.
    EXPECT_EQ(native->Last(7), nullptr);
    EXPECT_TRUE(log.Contains("left unconfirmed"));

    // A record without its description never reaches the native side.
    sdk->Pay(6, "gems", "Gems", "");
    EXPECT_TRUE(log.Contains("支付失败，产品描述为空"));
    EXPECT_TRUE(log.Contains("支付失败，请检查必传参数是否正确"));
    EXPECT_EQ(native->Last(2), nullptr);
    sdk->Pay(6, "gems", "Gems", "A pile of gems");
    ASSERT_NE(native->Last(2), nullptr);
    auto pay = nlohmann::json::parse(native->Last(2)->text);
    EXPECT_EQ(pay["productId"], "gems");
    EXPECT_EQ(pay["price"], 6);
}

TEST_F(ZubBridgeTest, ChannelValueDecidesMoreGamesCounselAndOverseas) {
    struct Case {
        int value;
        bool moreGame, counsel, sea;
    };
    const Case cases[] = {
        {-1, false, true, false},
        {1007, true, true, false},
        {1182, false, false, true},
        {2037, false, false, false},
    };
    for (const Case& c : cases) {
        // The value changes while the SDK is running, and the answers must follow at once; a
        // result cached from the first round would fail the second.
        native->channelValue = c.value;
        EXPECT_EQ(sdk->HasMoreGame(), c.moreGame) << c.value;
        EXPECT_EQ(sdk->_sdk()->HasGameCounsel(), c.counsel) << c.value;
        EXPECT_EQ(CommonTool::IsSeaApp(), c.sea) << c.value;
    }
}

TEST_F(ZubBridgeTest, CommandsHaveTheirWireForms) {
    ZubSDKManager* m = ZubSDKManager::Instance();
    sdk->DotEvent("level", "stage", 3, EventLevel::Level_2);
    ASSERT_FALSE(native->calls.empty());
    EXPECT_EQ(native->calls.back().method, "ReportEvent");
    // Compared as text, so key order and the absence of spaces are part of the form. Events also
    // travel by their own method, not by a numbered command.
    EXPECT_EQ(native->calls.back().text, R"({"eventName":"level","data":{"stage":3},"level":2})");

    struct Case {
        std::function<void()> send;
        int code;
        std::string text;
    };
    // Numbers are sent as plain text, and an archive as version and data joined by an underscore.
    // Empty input to GetBlockedWords becomes "default", and UmCustomeEvents uses the event id
    // again as the key of its data.
    const Case cases[] = {
        {[m] { m->SelectmutualPush(); }, 37, "2"},
        {[m] { m->HiddenMutualPush(); }, 37, "3"},
        {[m] { m->CrossPushAction(5); }, 44, "5"},
        {[m] { m->setVibrator(250); }, 28, "250"},
        {[m] { m->SetGameArchive("v2", "data", nullptr); }, 25, "v2_data"},
        {[m] { m->GetBlockedWords("", nullptr); }, 30, "default"},
        {[m] { m->UmCustomeEvent("open"); }, 20, R"({"eventId":"open"})"},
        {[m] { m->UmCustomeEvents("open", "menu"); }, 20,
         R"({"eventId":"open","data":{"open":"menu"}})"},
        {[m] { m->SetPropDeliveredComplete("o9"); }, 7, "o9"},
        {[m] { m->SwitchAccount(); }, -2, ""},  // not logged in: nothing sent
    };
    for (const Case& c : cases) {
        native->calls.clear();
        c.send();
        // A code of -2 marks a case that must send nothing; it is never compared with a sent code.
        if (c.code == -2) {
            EXPECT_TRUE(native->calls.empty());
            continue;
        }
        // Stops the test here on a miss, because the checks below read calls[0].
        ASSERT_EQ(native->calls.size(), 1u) << c.code;
        EXPECT_EQ(native->calls[0].method, "ReciveMessageFromKiln");
        EXPECT_EQ(native->calls[0].code, c.code);
        EXPECT_EQ(native->calls[0].text, c.text);
    }
    native->calls.clear();
    m->ShowFloatIcon(0.25f, 0.5f, nullptr, nullptr, nullptr, nullptr);  // flag false: not sent
    EXPECT_TRUE(native->calls.empty());
}

// The desktop stand-in without ads, through the real chain.
class DesktopNativeTest : public SdkTest {};

TEST_F(DesktopNativeTest, AnswersAsADeviceWithoutAnAdNetwork) {
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    int ok = 0;
    sdk->Login([&] { ++ok; }, nullptr);
    Frames(1);  // the log-in answer arrives
    // Still 1 after the native answer came in: the callback ran in Login and is not repeated.
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(ZubSDKManager::Instance()->IsLogin);
    EXPECT_FALSE(sdk->HasVideo());
    EXPECT_FALSE(sdk->HasInters());
    EXPECT_EQ(sdk->GetChannelName(), ChannelName::Unknown);
    int failed = 0;
    sdk->ShowVideo("", nullptr, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
}

TEST_F(DesktopNativeTest, TheNoAdInterfaceRewardsAtOnceAndNeverCrashes) {
    // The setting exists before the SDK is first asked for, so the NoAd choice is in place when
    // the interface is picked.
    auto* obj = engine::GameObject::Create("GameSetting");
    obj->AddComponent<GameSetting>(GameSetting::ChannelType::NoAd);
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    engine::LogCapture log;
    // Either proof will do: the interface may have been made, and its line logged, before this
    // capture began.
    EXPECT_TRUE(log.Contains("ZubSDKInterface:ZubSDKInterfaceNoAd") ||
                std::string(ZubSDKManager::_zubSDKInterface()->ClassName()) ==
                    "ZubSDKInterfaceNoAd");
    int ok = 0;
    sdk->ShowVideo(
        "", [&] { ++ok; }, nullptr);
    // No frame has run since ShowVideo, so the reward came within the call, and time was never
    // left paused.
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // A call without an implementation answers 0 and logs that, where a crash would take the game
    // down.
    EXPECT_EQ(ZubSDKManager::Instance()->getNewTime(), 0);
    ZubSDKManager::Instance()->CrossPushAction(1);
    EXPECT_TRUE(log.Contains("getNewTime is not implemented"));
}

}  // namespace
