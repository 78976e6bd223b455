// The facade's HTTP GET and the server-info chain, against loopback servers.
#include "sdk/http_api.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/settings.h"
#include "loopback_server.h"
#include "sdk_fixture.h"

namespace {

using namespace game;
using testsupport::SdkTest;

// Serves the possible server-info sources from one loopback server. A test sets mini_, app_ and
// old_ to the bodies it wants, points the host settings at the server with Hosts and runs the
// lookup with Search. The handlers read these strings on the server's threads, so change them
// while no request is running. requests_ is atomic for the same reason and counts the three
// server-info routes, not the others.
class HttpApiTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        auto& s = server_.server();
        s.Get("/Custom.json", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Slot", "left");
            res.set_content(R"({"LeftName":"a"})", "application/json");
        });
        s.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/mini/api/game_content/server_info",
              [this](const httplib::Request&, httplib::Response& res) {
                  ++requests_;
                  res.set_content(mini_, "application/json");
                  // An empty mini_ stands for a server error. The app and old routes have no such
                  // rule: an empty body there still goes out with status 200.
                  if (mini_.empty()) res.status = 500;
              });
        s.Get("/app/inner/user/server_info",
              [this](const httplib::Request&, httplib::Response& res) {
                  ++requests_;
                  res.set_content(app_, "application/json");
              });
        s.Get("/old/info", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content(old_, "text/plain");
        });
        // The route ends in a slash while the test sets the host to "/dated", so the lookup must
        // ask for the host with "/" added.
        s.Get("/dated/", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
            res.set_content("home", "text/html");
        });
        s.Get("/json", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_param_value("ip") == "1.2.3.4")
                res.set_content(R"({"country":"Nowhere","city":"Town","code":200,"ip":"1.2.3.4"})",
                                "application/json");
            else
                res.set_content("not json", "text/plain");
        });
        server_.Start();
    }

    // A false flag leaves that setting as it is and does not clear it; a test that wants a host
    // gone sets it to an empty string.
    void Hosts(bool mini, bool app, bool old) {
        if (mini) engine::Settings::Set("sdk.miniGameServerHost", server_.Base() + "/mini");
        if (app) engine::Settings::Set("sdk.appServerHost", server_.Base() + "/app");
        if (old) engine::Settings::Set("sdk.publisherApiHost", server_.Base() + "/old");
    }

    struct Outcome {
        bool done = false;
        std::optional<ServerInfo> info;
        std::string error;
    };
    Outcome Search() {
        // The callbacks share ownership of the outcome, so an answer that comes after RunUntil has
        // given up still writes to live memory.
        auto out = std::make_shared<Outcome>();
        HttpApi::GetServerInfo(
            [out](const ServerInfo& i) {
                out->done = true;
                out->info = i;
            },
            [out](std::string e) {
                out->done = true;
                out->error = e;
            });
        EXPECT_TRUE(testsupport::RunUntil(eng(), [out] { return out->done; }));
        return *out;
    }

    testsupport::LoopbackServer server_;
    std::string mini_, app_, old_;
    std::atomic<int> requests_{0};
};

TEST_F(HttpApiTest, FacadeGetHandsOverStatusBodyAndHeaders) {
    std::optional<HttpGetSuccessResult> got;
    std::string error;
    bool done = false;
    ZeltoSdk::Instance()->HttpGet(
        server_.Url("/Custom.json"),
        [&](const HttpGetSuccessResult& r) {
            got = r;
            done = true;
        },
        [&](std::string e) {
            error = e;
            done = true;
        },
        {}, 60);
    ASSERT_TRUE(testsupport::RunUntil(eng(), [&] { return done; }));
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->StatusCode, 200);
    EXPECT_EQ(got->Data, R"({"LeftName":"a"})");
    EXPECT_EQ(got->Header.at("X-Slot"), "left");

    // Has to be cleared, or RunUntil would return at once on the first request's result. The null
    // success action is fine here because a 404 goes to the failure action, with the status line
    // as its text.
    done = false;
    ZeltoSdk::Instance()->HttpGet(
        server_.Url("/gone"), nullptr,
        [&](std::string e) {
            error = e;
            done = true;
        },
        {}, 60);
    ASSERT_TRUE(testsupport::RunUntil(eng(), [&] { return done; }));
    EXPECT_EQ(error, "HTTP/1.1 404 Not Found");
}

TEST_F(HttpApiTest, WithNoHostSetTheSearchFailsAtOnce) {
    std::string error;
    HttpApi::GetServerInfo(nullptr, [&](std::string e) { error = e; });
    // No frame is run before this check, so the failure is reported inside the call. The setting
    // named belongs to the last address of the chain, since the last error is the one passed on.
    EXPECT_EQ(error, "sdk.publisherApiHost is not set");
}

TEST_F(HttpApiTest, TheFirstAddressAnswersAndItsIpIsCached) {
    Hosts(true, true, true);
    mini_ =
        R"({"succeed":true,"code":0,"data":{"clientIp":"9.8.7.6","serverTimeMillis":1700000000123,"serverTimeSeconds":1700000000}})";
    Outcome o = Search();
    ASSERT_TRUE(o.info) << o.error;
    EXPECT_EQ(o.info->serverTimeSeconds, 1700000000);
    // The milliseconds end in 123, so they must come from their own field and not from the seconds
    // times 1000.
    EXPECT_EQ(o.info->serverTimeMillis, 1700000000123);
    EXPECT_TRUE(HttpApi::hasCacheIp());
    // All three hosts are set, so a count of one shows that the search stops at the first usable
    // answer.
    EXPECT_EQ(requests_, 1);

    // The address now comes from the cache, without a request.
    std::string ip;
    HttpApi::GetIp([&](std::string v) { ip = v; }, nullptr);
    EXPECT_EQ(ip, "9.8.7.6");
    EXPECT_EQ(requests_, 1);
}

TEST_F(HttpApiTest, UnusableAnswersFallThroughToTheNextAddress) {
    Hosts(true, true, true);
    mini_ = "";                        // HTTP 500
    app_ = R"({"code":1,"msg":"x"})";  // no data
    // The old format is address, bar, seconds. 12.5 gives 12 whole seconds and 12500 milliseconds,
    // so the fraction survives in the milliseconds alone.
    old_ = "5.6.7.8|12.5";
    Outcome o = Search();
    ASSERT_TRUE(o.info) << o.error;
    EXPECT_EQ(o.info->clientIp, "5.6.7.8");
    EXPECT_EQ(o.info->serverTimeSeconds, 12);
    EXPECT_EQ(o.info->serverTimeMillis, 12500);
    EXPECT_EQ(HttpApi::ip(), "5.6.7.8");
    EXPECT_EQ(requests_, 3);
}

TEST_F(HttpApiTest, WhenAllFailTheLastErrorIsReported) {
    struct Case {
        std::string mini, app, old;
        std::string error;
    };
    // The first two addresses fail in different ways: a 500, malformed or empty text, JSON that is
    // not an object, and null data. The last one then fails with an empty body, a body without a
    // bar, or "soon" where a number belongs. An empty body has its own message; the other two
    // share one.
    const Case cases[] = {
        {"", "{broken", "", "/old/info 域名出错了"},
        {"", "", "no bar here", "/old/info answered an unreadable server info"},
        {"[]", R"({"data":null})", "1.1.1.1|soon", "/old/info answered an unreadable server info"},
    };
    for (const Case& c : cases) {
        Hosts(true, true, true);
        mini_ = c.mini;
        app_ = c.app;
        old_ = c.old;
        Outcome o = Search();
        EXPECT_FALSE(o.info);
        EXPECT_EQ(o.error, server_.Base() + c.error);
        EXPECT_FALSE(HttpApi::hasCacheIp());
    }
    // An address whose host is not set fails without a request.
    engine::Settings::Set("sdk.publisherApiHost", "");
    app_ = "{broken";
    EXPECT_EQ(Search().error, "sdk.publisherApiHost is not set");
}

TEST_F(HttpApiTest, AnOldStyleAnswerWithoutAnAddressLeavesTheCache) {
    Hosts(false, false, true);
    // The part before the bar is empty. The time is still usable, so the search succeeds, but an
    // empty address must not count as a cached one.
    old_ = "|42";
    Outcome o = Search();
    ASSERT_TRUE(o.info) << o.error;
    EXPECT_EQ(o.info->serverTimeSeconds, 42);
    EXPECT_FALSE(HttpApi::hasCacheIp());
}

TEST_F(HttpApiTest, OverseasBuildsReadTheDateOfHomePages) {
    UseChannel(AppChannel::Google);
    // The question mark turns the slash that the lookup adds into part of the query, so the
    // request still reaches /Custom.json, whose answer has no Date header.
    engine::Settings::Set("sdk.seaTimeHost2", server_.Base() + "/Custom.json?");  // no Date
    engine::Settings::Set("sdk.seaTimeHost3", server_.Base() + "/dated");
    Outcome o = Search();
    ASSERT_TRUE(o.info) << o.error;
    EXPECT_EQ(o.info->serverTimeSeconds, 784111777);
    // A Date header has whole seconds, so the milliseconds are 784111777 x 1000. It carries no
    // client address either, hence the empty clientIp.
    EXPECT_EQ(o.info->serverTimeMillis, 784111777000);
    EXPECT_EQ(o.info->clientIp, "");

    // Only the home page without a Date: its error is the last one.
    engine::Settings::Set("sdk.seaTimeHost3", "");
    engine::Settings::Set("sdk.seaTimeHost4", server_.Base() + "/Custom.json?");
    EXPECT_EQ(Search().error, "header no  key:Date");
    // Overseas builds do not look their address up.
    std::string ip = "unset";
    HttpApi::GetIp([&](std::string v) { ip = v; }, nullptr);
    EXPECT_EQ(ip, "");
}

TEST_F(HttpApiTest, OverseasFlagByChannel) {
    const std::pair<AppChannel, bool> table[] = {
        {AppChannel::Zub, false},  // the native sub-channel is not HuaWei_Sea
        {AppChannel::Google, true},    {AppChannel::IOSOverseas, true},
        {AppChannel::QYBGoogle, true}, {AppChannel::IOS_TOLM_Sea, true},
        {AppChannel::Test, false},     {AppChannel::WeChat, false},
    };
    for (auto& [channel, sea] : table) {
        UseChannel(channel);
        EXPECT_EQ(CommonTool::IsSeaApp(), sea) << ToString(channel);
    }
}

TEST_F(HttpApiTest, AreaLooksTheAddressUpWithItEscaped) {
    Hosts(false, false, true);
    engine::Settings::Set("sdk.ipGeoHost", server_.Base());
    old_ = "1.2.3.4|100";
    std::optional<AreaData> area;
    std::string error;
    bool done = false;
    ZeltoSdk::Instance()->GetArea(
        [&](const AreaData& a) {
            area = a;
            done = true;
        },
        [&](std::string e) {
            error = e;
            done = true;
        });
    ASSERT_TRUE(testsupport::RunUntil(eng(), [&] { return done; }));
    ASSERT_TRUE(area) << error;
    EXPECT_EQ(area->country, "Nowhere");
    EXPECT_EQ(area->code, 200);

    // An answer that is not JSON is a failure, not a crash. A new run first,
    // so the cached address is gone.
    engine_.reset();
    // The old engine is destroyed before this line; a plain assignment would build the new one
    // while the old one was still alive. The host settings survive the change, as the second
    // lookup reaches the same server without setting them again.
    engine_ = std::make_unique<engine::Engine>();
    old_ = "6.6.6.6|100";
    done = false;
    // Without this the area from the first lookup would remain and the check for no area would
    // fail.
    area.reset();
    ZeltoSdk::Instance()->GetArea(
        [&](const AreaData& a) {
            area = a;
            done = true;
        },
        [&](std::string e) {
            error = e;
            done = true;
        });
    ASSERT_TRUE(testsupport::RunUntil(eng(), [&] { return done; }));
    EXPECT_FALSE(area);
    EXPECT_EQ(error, "unreadable area answer");
}

}  // namespace
