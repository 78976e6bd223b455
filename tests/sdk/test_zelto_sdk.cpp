/*
 * Exercises the ZeltoSdk facade, which picks an adapter for the configured channel and forwards
 * the game's calls to it. Some tests use the adapter the channel yields, others put a ProbeSdk in
 * its place through SetAdapter and inspect what arrived. The channel has to be set before the
 * first Instance() call, because the adapter is chosen while the facade is built. Log and
 * user-property switches are static and so belong to no single facade, and the local archive lives
 * in the preferences, where it outlasts the engine.
 */
#include "sdk/zelto_sdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/prefs.h"
#include "sdk/demo_sdk.h"
#include "sdk/local_host_cloud_archive_server.h"
#include "sdk/zelto_test_sdk.h"
#include "sdk/zub_sdk.h"
#include "sdk_fixture.h"

namespace {

using namespace game;
using testsupport::SdkTest;

// An adapter that records what reaches it and never answers on its own.
class ProbeSdk : public BaseSdk {
  public:
    void OnCreate() override {}
    // Initialisation is the exception to the silence: it succeeds at once.
    void InitSdk(Action success, Action fail) override { RunAction(success); }
    void ShowCustomAdPos(std::string sceneId, float pivotX, float pivotY, float x,
                         float y) override {
        pivot = {pivotX, pivotY};
    }
    // The callback is stored, not run, so a test can answer before or after the facade's time
    // limit.
    void RequestRemoteConfig(ActionOf<std::string> complete) override { pending = complete; }
    void Track(std::string eventName, KVItems items, EventLevel level) override {
        // Name and JSON are joined into one string, so a single comparison covers both.
        tracked.push_back(eventName + " " + items.ToJson());
    }
    void TrackUserProperty(KVItems items) override { properties.push_back(items.ToJson()); }

    // Fractions run from 0 to 1, so -1 shows that no call has arrived.
    engine::Vector2 pivot{-1, -1};
    ActionOf<std::string> pending;
    std::vector<std::string> tracked, properties;
};

using ZeltoSdkTest = SdkTest;

TEST_F(ZeltoSdkTest, ConcurrentFirstUseMakesOneFacadeAndInitialisesItOnce) {
    engine::LogCapture log;
    // The threads spin on this flag until all eight have been started, which makes their first
    // calls overlap as much as possible.
    std::atomic<bool> go{false};
    std::vector<ZeltoSdk*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            // Each thread writes its own slot of a vector that is already full size, so no lock is
            // needed; the joins below make the writes visible to the reader.
            seen[i] = ZeltoSdk::Instance();
        });
    go = true;
    for (auto& t : threads) t.join();

    for (ZeltoSdk* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<ZeltoSdk>(true).size(), 1u);
    // One line for eight callers shows that the set-up ran once, and not just that one object
    // survived.
    EXPECT_EQ(log.Count("[ZeltoSdk] Channel:Zub"), 1);
    EXPECT_EQ(ZeltoSdk::Instance(), seen[0]);
    EXPECT_TRUE(ZeltoSdk::HasInstance());
}

TEST_F(ZeltoSdkTest, EveryChannelHasOneBinding) {
    const auto& b = ZeltoSdk::_SdkBindings();
    EXPECT_EQ(b.size(), 24u);
    // Together with the size of 24, this proves that the channels 1 to 24 are bound and that
    // nothing else is.
    for (int v = 1; v <= 24; ++v) EXPECT_EQ(b.count(static_cast<AppChannel>(v)), 1u) << v;
    struct Row {
        AppChannel channel;
        const char* cls;
        const char* abbreviation;
        bool cloud;
    };
    const Row rows[] = {
        {AppChannel::Zub, "Zelto.ZubSdk", "a", false},
        {AppChannel::Test, "Zelto.ZeltoTestSdk", "t", false},
        {AppChannel::IOSOverseas, "Zelto.IOSSdkInstance", "io", false},
        {AppChannel::QYBGoogle, "Zelto.QYBGoogleSdk", "g2", true},
        {AppChannel::Douyin_ZSDK_IOS, "Zelto.DouyinZSDK", "di2", true},
        {AppChannel::Huawei_ZSDK, "Zelto.HuaweiZSDK", "h", true},
    };
    for (const Row& r : rows) {
        // The lookup with at() throws for a missing channel and cannot add an empty entry.
        const SDKBindingItem& item = b.at(r.channel);
        EXPECT_EQ(item.ClassFullName, r.cls);
        EXPECT_EQ(item.Abbreviation, r.abbreviation);
        EXPECT_EQ(item.IsSupportCloudArchive, r.cloud);
    }
}

TEST_F(ZeltoSdkTest, TheChannelChoosesTheAdapter) {
    struct Row {
        int channel;
        const char* expectedError;  // nullptr: no error line
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        bool (*is)(BaseSdk*);
    };
    const Row rows[] = {
        {1, nullptr, [](BaseSdk* s) { return dynamic_cast<ZubSdk*>(s) != nullptr; }},
        {6, nullptr, [](BaseSdk* s) { return dynamic_cast<ZeltoTestSdk*>(s) != nullptr; }},
        // Bound to an adapter this game does not contain, or not bound at all.
        {2, "未绑定SDK Class Channel:Google 采用默认实现：DemoSdk",
         [](BaseSdk* s) { return dynamic_cast<DemoSdk*>(s) != nullptr; }},
        {99, "未绑定SDK Class Channel:99 采用默认实现：DemoSdk",
         [](BaseSdk* s) { return dynamic_cast<DemoSdk*>(s) != nullptr; }},
    };
    for (const Row& r : rows) {
        // The calls stay paired: the framework's own SetUp is undone by the first TearDown here,
        // and its final TearDown undoes the last SetUp.
        TearDown();  // a fresh engine and facade per channel
        SetUp();
        // Has to come before Instance(), since a facade that already exists keeps the adapter it
        // was built with.
        UseChannel(static_cast<AppChannel>(r.channel));
        engine::LogCapture log;
        ZeltoSdk* sdk = ZeltoSdk::Instance();
        ASSERT_NE(sdk->_sdk(), nullptr);
        EXPECT_TRUE(r.is(sdk->_sdk())) << r.channel;
        // Channel 2 has a binding and is reported by name; 99 has none and is reported by number.
        // Both end with the same default adapter.
        if (r.expectedError)
            EXPECT_TRUE(log.Contains(r.expectedError)) << r.channel;
        else
            EXPECT_FALSE(log.Contains("未绑定SDK")) << r.channel;
        int inits = 0, logins = 0;
        // Both calls answer before they return, without a frame running, and the default adapter
        // does so too; otherwise the counts would still be 0.
        sdk->InitSdk([&] { ++inits; }, nullptr);
        sdk->Login([&] { ++logins; }, nullptr);
        EXPECT_EQ(inits, 1) << r.channel;
        EXPECT_EQ(logins, 1) << r.channel;
    }
}

TEST_F(ZeltoSdkTest, WithoutAnAdapterStartUpFailsSoTheBootCanRetry) {
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    // Takes away the adapter that the facade chose when it was built.
    sdk->SetAdapter(nullptr);
    engine::LogCapture log;
    int ok = 0, failed = 0;
    sdk->InitSdk([&] { ++ok; }, [&] { ++failed; });
    sdk->Login([&] { ++ok; }, [&] { ++failed; });
    EXPECT_EQ(ok, 0);
    // One failure comes from each call, so a caller waiting on either is not left without an
    // answer.
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(log.Contains("[ZeltoSdk] InitSdk: no channel adapter"));
    EXPECT_TRUE(log.Contains("[ZeltoSdk] Login: no channel adapter"));

    // The other forwarders answer "nothing" and the device facts fall back.
    EXPECT_FALSE(sdk->HasVideo());
    EXPECT_FALSE(sdk->HasMoreGame());
    EXPECT_EQ(sdk->GetChannelName(), ChannelName::Unknown);
    EXPECT_EQ(sdk->GetSDKUserID(), engine::SystemInfo::deviceUniqueIdentifier());
    // Even here the caller gets an object, not null.
    EXPECT_NE(sdk->CreateWeixinGameClubButton(0, 0, 54, 54, "images/game_club_btn.png"), nullptr);
    // The start value tells "answered with nothing" apart from "not answered".
    std::optional<std::string> config = "unset";
    // No frame runs before the check, so the five seconds are not waited out: the empty answer
    // comes at once.
    sdk->RequestRemoteConfig([&](std::optional<std::string> c) { config = c; }, 5);
    EXPECT_EQ(config, std::nullopt);
    bool productsAnswered = false;
    sdk->RequestProductInfo(
        [&](bool ok, std::vector<ProductInfo> list) { productsAnswered = !ok && list.empty(); });
    EXPECT_TRUE(productsAnswered);
}

TEST_F(ZeltoSdkTest, VersionCodeJoinsVersionDateChannelAndBuild) {
    // The parts are version 1.0.0, date 230830, the abbreviation "a" from the Zub binding, and the
    // build type in lower case.
    EXPECT_EQ(ZeltoSdk::Instance()->GetVersionCode(), "1.0.0.230830_a_release");
    AppConfigAsset config;
    config.CHANNEL = AppChannel::Test;
    config.BUILD_TYPE = BuildType::RC;
    config.VERSION = "2.1.0";
    // The facade already exists here, yet the next code changes, so the configuration is read on
    // each call and not kept from construction.
    AppConfigAsset::SetOverride(config);
    EXPECT_EQ(ZeltoSdk::Instance()->GetVersionCode(), "2.1.0.230830_t_rc");
    // 77 has no binding and therefore no abbreviation; "unknown" takes its place and the code
    // keeps its shape.
    config.CHANNEL = static_cast<AppChannel>(77);
    AppConfigAsset::SetOverride(config);
    EXPECT_EQ(ZeltoSdk::Instance()->GetVersionCode(), "2.1.0.230830_unknown_rc");
}

TEST_F(ZeltoSdkTest, PivotsBecomeFractionsAndAnUnknownPivotIsAnError) {
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    auto probe = std::make_unique<ProbeSdk>();
    // Taken before the move, because the facade owns the adapter afterwards; valid until the
    // adapter is replaced or the facade goes.
    ProbeSdk* p = probe.get();
    sdk->SetAdapter(std::move(probe));
    // x runs from 0 at the left to 1 at the right, y from 0 at the top to 1 at the bottom.
    const std::pair<PivotType, engine::Vector2> table[] = {
        {PivotType::UpperLeft, {0, 0}},          {PivotType::UpperCenter, {0.5f, 0}},
        {PivotType::UpperRight, {1, 0}},         {PivotType::MiddleLeft, {0, 0.5f}},
        {PivotType::MiddleCenter, {0.5f, 0.5f}}, {PivotType::MiddleRight, {1, 0.5f}},
        {PivotType::BottomLeft, {0, 1}},         {PivotType::BottomCenter, {0.5f, 1}},
        {PivotType::BottomRight, {1, 1}},
    };
    for (auto& [pivot, expected] : table) {
        sdk->ShowCustomAdPos("left", pivot, 0.3f, 0.6f);
        // Exact comparison works because 0, 0.5 and 1 have exact float values.
        EXPECT_EQ(p->pivot.x, expected.x);
        EXPECT_EQ(p->pivot.y, expected.y);
    }
    // The last row left (1, 1) here; the reset makes a forwarded call visible.
    p->pivot = {-1, -1};
    // Caught by hand, not with EXPECT_THROW, so that the message can be compared as well.
    try {
        sdk->ShowCustomAdPos("left", static_cast<PivotType>(9), 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "未处理的类型:9");
    }
    EXPECT_EQ(p->pivot.x, -1);  // the adapter is not reached
}

TEST_F(ZeltoSdkTest, TheLogSwitchGatesOnlyTheSdkLog) {
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    {
        // The block ends this capture before the second one starts, which keeps the lines of the
        // two phases apart.
        engine::LogCapture log;
        sdk->ShowCustomAdPos("s1", PivotType::UpperLeft, 0.3f, 0.8f);
        sdk->HideCustomAdPos("s1");
        EXPECT_FALSE(sdk->HasInters());
        EXPECT_EQ(log.Count("[ZELTO_KILN]"), 0);
        // The notice about an outdated call is written although the switch is off.
        EXPECT_TRUE(log.Contains("[SDK调用成功] HasInters 已过时 请改用 GetIntersFlag"));
    }
    ZeltoSdk::LOG_MODE = true;
    engine::LogCapture log;
    sdk->ShowCustomAdPos("s1", PivotType::UpperLeft, 0.3f, 0.8f);
    sdk->HideCustomAdPos("s1");
    // The lines come from the base class, so this channel's adapter has no implementation of its
    // own for these two calls.
    EXPECT_TRUE(
        log.Contains("[ZELTO_KILN] [BaseSdk] ShowCustomAdPos  空实现！ sceneId:s1 pivot：0 "
                     "pivotY:0 x:0.3 y:0.8"));
    EXPECT_TRUE(log.Contains("[ZELTO_KILN] [BaseSdk] HideCustomAdPos  空实现！ sceneId:s1"));
}

TEST_F(ZeltoSdkTest, RemoteConfigPassesOnlyTheFirstOfAnswerAndTimeOut) {
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    auto probe = std::make_unique<ProbeSdk>();
    ProbeSdk* p = probe.get();
    sdk->SetAdapter(std::move(probe));

    std::vector<std::optional<std::string>> answers;
    sdk->RequestRemoteConfig([&](std::optional<std::string> c) { answers.push_back(c); }, 1);
    p->pending("late answer? no: first");
    // 120 frames are two seconds, well past the limit of one, so a time-out that was still armed
    // would add a second answer.
    Frames(120);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "late answer? no: first");

    answers.clear();
    sdk->RequestRemoteConfig([&](std::optional<std::string> c) { answers.push_back(c); }, 1);
    Frames(90);  // 1.5 s of game time
    // The stored callback can still be called after the time-out; the facade drops the text, and
    // the one answer stays empty.
    p->pending("too late");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::nullopt);
}

TEST_F(ZeltoSdkTest, EventsGoToTrackAndUserPropertiesOnlyWhenSwitchedOn) {
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    auto probe = std::make_unique<ProbeSdk>();
    ProbeSdk* p = probe.get();
    sdk->SetAdapter(std::move(probe));
    engine::LogCapture log;
    sdk->DotEvent("level_end", "score", 12, EventLevel::Level_1);
    // The list alternates names and values: "item" takes "gem", "count" takes 3, and the fifth
    // entry has no partner, so it is logged and left out.
    sdk->DoEventMultiple("shop", {std::string("item"), std::string("gem"), std::string("count"), 3,
                                  std::string("dangling")});
    ASSERT_EQ(p->tracked.size(), 2u);
    // The number is written without quotes, so it stays a number in the JSON.
    EXPECT_EQ(p->tracked[0], R"(level_end {"score":12})");
    EXPECT_EQ(p->tracked[1], R"(shop {"item":"gem","count":3})");
    EXPECT_TRUE(log.Contains("\"dangling\" has no value"));

    sdk->SetUserProperty({std::string("vip"), true});
    // While the switch is off, the call ends in the facade and the adapter sees nothing.
    EXPECT_TRUE(p->properties.empty());
    ZeltoSdk::UserPropertyIsEnable = true;
    sdk->SetUserProperty({std::string("vip"), true});
    ASSERT_EQ(p->properties.size(), 1u);
    // Unlike the numbers above, the bool arrives as the text "true", in quotes.
    EXPECT_EQ(p->properties[0], R"({"vip":"true"})");
}

TEST_F(ZeltoSdkTest, TheZubChannelKeepsItsCloudArchiveLocally) {
    {
        // The facade is an object of the engine, so this pointer is kept inside the block and is
        // gone before the engine is replaced.
        ZeltoSdk* sdk = ZeltoSdk::Instance();
        bool initialised = false;
        sdk->CloudArchive_Initialize([&] { initialised = true; }, nullptr);
        EXPECT_TRUE(initialised);
        sdk->CloudArchive_SetData("profile", 3, "{\"coins\":5}");
        CloudArchiveGetDateResult got;
        sdk->CloudArchive_GetData(
            "profile", [&](const CloudArchiveGetDateResult& r) { got = r; }, nullptr);
        EXPECT_EQ(got.Version, 3);
        EXPECT_EQ(got.Content, "{\"coins\":5}");
        sdk->CloudArchive_GetData(
            "absent", [&](const CloudArchiveGetDateResult& r) { got = r; }, nullptr);
        // A missing key counts as success with version 0 and empty content. The key is filled in,
        // which proves that the callback ran and that these are not the earlier values.
        EXPECT_EQ(got.Key, "absent");
        EXPECT_EQ(got.Version, 0);
        EXPECT_EQ(got.Content, "");
    }
    // A new run reads it back from the preferences.
    engine_.reset();
    // Reading the preferences again means that the key found below must have been stored, not just
    // held in memory by the old run.
    engine::Prefs::Reload();
    engine_ = std::make_unique<engine::Engine>();
    CloudArchiveGetKeysResult keys;
    ZeltoSdk::Instance()->CloudArchive_GetKeys(
        [&](const CloudArchiveGetKeysResult& r) { keys = r; }, nullptr);
    ASSERT_EQ(keys.KeyVersion.size(), 1u);
    EXPECT_EQ(keys.KeyVersion[0].key, "profile");
    EXPECT_EQ(keys.KeyVersion[0].version, 3);
}

TEST_F(ZeltoSdkTest, AnUnreadableLocalArchiveStartsEmptyAndTheAdapterIsStillBuilt) {
    // Written before the first Instance() call, because the archive is read while the adapter is
    // built.
    engine::Prefs::SetString(LocalHostCloudArchiveServer::kPrefsKey, "{not json");
    engine::LogCapture log;
    ZeltoSdk* sdk = ZeltoSdk::Instance();
    EXPECT_NE(dynamic_cast<ZubSdk*>(sdk->_sdk()), nullptr);
    EXPECT_TRUE(log.Contains("local cloud archive unreadable"));
    // Starts with one entry, so an empty list afterwards shows that the callback ran and replaced
    // it.
    CloudArchiveGetKeysResult keys{{{"x", 1}}};
    sdk->CloudArchive_GetKeys([&](const CloudArchiveGetKeysResult& r) { keys = r; }, nullptr);
    EXPECT_TRUE(keys.KeyVersion.empty());
    // Nothing stored is thrown away until something new is written.
    EXPECT_EQ(engine::Prefs::GetString(LocalHostCloudArchiveServer::kPrefsKey), "{not json");
}

}  // namespace
