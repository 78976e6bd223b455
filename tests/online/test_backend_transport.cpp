/*
 * Sends real requests from the backend client to an HTTP server on the loopback address and checks
 * what arrives, what is logged and when nothing is delivered. The server answers on its own thread
 * and keeps a list of requests behind a mutex, while the test thread runs frames and polls copies
 * of that list. Where a test needs an address or a stored session token, it sets them before it
 * makes the client. The address is a global setting, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "backend_fixture.h"
#include "core/globals.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/settings.h"

namespace {

using game::BackendManager;

// One request as the server saw it. The handler fills it by position, so the order of the members
// matters.
struct Received {
    std::string method, path, contentType, accept, body;
};

// A loopback server that records what reaches it.
class LoopbackServer {
  public:
    // The handler is registered before listening starts, and the port is known once the bind
    // returns. The constructor then waits until the server runs, so a test can send at once and
    // the destructor's stop() meets a running server.
    LoopbackServer() {
        // The pattern accepts any route below the prefix, but only for POST; a request to another
        // path isn't recorded. The handler captures this and runs off the test thread, so it takes
        // the lock before it touches the list.
        server_.Post(R"(/api/krv/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            received_.push_back({req.method, req.path, req.get_header_value("Content-Type"),
                                 req.get_header_value("Accept"), req.body});
            // Asks for the connection to end with this answer instead of staying open for another
            // request.
            res.set_header("Connection", "close");
            res.set_content(R"({"error":0,"message":""})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // The order matters: stop() makes the listening call return, and only then can join()
        // finish. Destroying a thread that is still joinable would end the program.
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    // Returns a copy made under the lock, so the caller can look through it while the server goes
    // on recording.
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
    int port_ = 0;
};

class BackendTransport : public testsupport::BackendTest {
  protected:
    // Clears the address and loads the globals again, so the next test starts without a server.
    // This happens before the base class takes down the engine.
    void TearDown() override {
        engine::Settings::Set("backend.serverAddress", "");
        game::Globals::Load();
        BackendTest::TearDown();
    }
    void UseServer(const std::string& address) {
        // Changing the setting isn't enough by itself; the globals are reloaded after it, as in
        // TearDown.
        ASSERT_TRUE(engine::Settings::Set("backend.serverAddress", address));
        game::Globals::Load();
    }
    // Runs frames until `done` holds, for at most a few seconds of real time.
    template <class F>
    bool PumpUntil(F done) {
        // 500 rounds with a 10 ms sleep give at least 5 seconds before giving up. The sleep lets
        // real time pass for the other threads. The condition is checked again on return, so it
        // must be harmless to call repeatedly.
        for (int i = 0; i < 500 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

TEST_F(BackendTransport, RequestGoesOutAsTheProtocolSays) {
    LoopbackServer server;
    UseServer("http://127.0.0.1:" + std::to_string(server.port()));
    engine::Prefs::SetString(
        "sessionTokenKey",
        R"({"sequence":18446744073709551615,"token":"secret-token","expirationTimeUtc":"1/5/2030 10:00:00 PM"})");
    engine::LogCapture log;
    auto* client = MakeClient();
    EXPECT_EQ(client->ServerAddress,
              "http://127.0.0.1:" + std::to_string(server.port()) + "/api/krv/");

    game::ChallengeRequest request;
    request.rating = 999;
    game::ChallengeResponse response;
    int callbacks = 0;
    client->SendRequest<game::ChallengeRequest, game::ChallengeResponse>(
        request, response, [&](const game::ChallengeResponse&) { ++callbacks; });
    // Checked before any frame has run: SendRequest returns without waiting for the answer, so the
    // response still has its start value. The caller's own request, however, already carries the
    // stored token.
    EXPECT_EQ(response.error, game::BackendError::UnknownError);
    ASSERT_TRUE(request.token.has_value());

    ASSERT_TRUE(PumpUntil([&] { return !server.received().empty(); }));
    auto got = server.received().front();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/api/krv/challenge");
    EXPECT_EQ(got.contentType, "application/json");
    EXPECT_EQ(got.accept, "application/json");
    // The exact body shows that the token's large sequence survives both the stored preference and
    // the request without losing digits.
    EXPECT_EQ(got.body, R"({"token":{"sequence":18446744073709551615,"token":"secret-token",)"
                        R"("expirationTimeUtc":"1/5/2030 10:00:00 PM"},"rating":999})");

    // The server records a request before it answers, so seeing it there doesn't mean that the
    // client has the answer yet. These frames let the client pick it up and run the callback.
    Frames(5);
    EXPECT_EQ(callbacks, 1) << "the answer reaches the callback";
    EXPECT_TRUE(log.Contains("backend: POST challenge"));
    EXPECT_FALSE(log.Contains("secret-token")) << "the session token is never logged";
}

TEST_F(BackendTransport, TheRequestLogShowsCredentialsByTheirFirstCharactersOnly) {
    engine::Prefs::SetString(
        "sessionTokenKey",
        R"({"sequence":1,"token":"secret-token","expirationTimeUtc":"1/5/2030 10:00:00 PM"})");
    // No server is set here, which is enough because the request's log line doesn't depend on
    // delivery. The capture starts before the client is made so that it covers everything the
    // client writes.
    engine::LogCapture log;
    auto* client = MakeClient();
    game::AuthenticateWithDeviceIdRequest login;
    login.deviceId = "5f2c9a1e-0d4b-4c3a-9e7f-1234567890ab";
    game::AuthenticateWithDeviceIdResponse loginAnswer;
    client->SendRequest<game::AuthenticateWithDeviceIdRequest,
                        game::AuthenticateWithDeviceIdResponse>(login, loginAnswer, nullptr);
    game::ConnectWithFacebookRequest facebook;
    facebook.facebookTokenString = "EAABwzLixnjYBAOZBZC";
    game::ConnectWithFacebookResponse facebookAnswer;
    client->SendRequest<game::ConnectWithFacebookRequest, game::ConnectWithFacebookResponse>(
        facebook, facebookAnswer, nullptr);
    Frames(3);
    EXPECT_TRUE(log.Contains(R"(backend: POST authenticateWithDeviceId )"));
    EXPECT_TRUE(log.Contains(R"("deviceId":"5f2c…")"));
    EXPECT_TRUE(log.Contains(R"("facebookTokenString":"EAAB…")"));
    // The fragments lie behind the four characters that may be shown: after 5f2c comes 9a1e, and
    // after EAAB comes wzLix. The stored session token must not appear either.
    for (const char* secret : {"9a1e", "0d4b", "wzLix", "secret-token"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(BackendTransport, NothingLeavesWithoutABaseAddress) {
    // This server runs, but its address is never handed to the client, so its list has to stay
    // empty.
    LoopbackServer server;
    engine::LogCapture log;
    auto* client = MakeClient();
    EXPECT_EQ(client->ServerAddress, "");
    game::FetchActiveRunRequest request;
    game::FetchActiveRunResponse response;
    client->SendRequest<game::FetchActiveRunRequest, game::FetchActiveRunResponse>(
        request, response, nullptr);
    Frames(5);
    EXPECT_TRUE(log.Contains("fetchActiveRun not delivered: no server configured"));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(BackendTransport, PlainHttpOnlyToThisMachine) {
    UseServer("http://example.com");
    engine::LogCapture log;
    auto* client = MakeClient();
    game::EventStatusRequest request;
    game::EventStatusResponse response;
    client->SendRequest<game::EventStatusRequest, game::EventStatusResponse>(request, response,
                                                                             nullptr);
    // The outcome may take some frames to reach the log, so the test polls for it instead of
    // checking right after sending.
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("fetchEventStatus not delivered"); }));
}

}  // namespace
