/*
 * Tests the HTTP client against local servers: delivery of answers, header order, bodies, error
 * texts, limits, address checks and proxy use. Send returns an operation at once, and a sent
 * request finishes in a later frame, so most tests go through Run, which drives the engine until
 * the operation is done and returns the response. A refused address is the exception, as its
 * operation is already finished when Send returns. The size cap comes from the settings and the
 * proxies from environment variables, so those tests set them before sending.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include "engine/settings.h"
#include "loopback_server.h"
#include "support/engine_fixture.h"

namespace {

using engine::HttpClient;
using engine::HttpOperation;
using engine::HttpRequest;
using engine::HttpResponse;

// The timeout defaults to 0, which means the request gets no limit of its own.
HttpRequest Req(std::string method, std::string url, engine::HttpHeaders headers = {},
                std::string body = "", int timeout = 0) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.headers = std::move(headers);
    r.body = std::move(body);
    r.timeoutSeconds = timeout;
    return r;
}

class HttpClientTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& s = server_.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Answer", "42");
            res.set_content("hello body", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // 1.5 s lies past the one-second limit used in the timeout test, yet is short enough
            // to wait for when there is no limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Sends the received Content-Type back in a header of its own, so a test can see what
            // was on the wire. It is empty when the request had none.
            res.set_header("X-Content-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "text/plain");
        });
        server_.Start();
    }

    HttpResponse Run(HttpRequest request) {
        HttpOperation op = HttpClient::Send(std::move(request));
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used
        // in a function that returns a response.
        EXPECT_TRUE(testsupport::RunUntil(eng(), [&] { return op.isDone(); }));
        return op.response();
    }

    testsupport::LoopbackServer server_;
};

TEST_F(HttpClientTest, GetAnswersStatusBodyAndHeadersOnTheMainThread) {
    HttpOperation op = HttpClient::Send(Req("GET", server_.Url("/hello")));
    EXPECT_FALSE(op.isDone());  // the worker carries it; the answer comes in a later frame
    int calls = 0;
    // Added after Send and still not too late: completion is handed over in a frame, and none has
    // run yet. The count checks that the callback fires exactly once.
    op.OnCompleted([&](const HttpResponse& r) { ++calls; });
    ASSERT_TRUE(testsupport::RunUntil(eng(), [&] { return op.isDone(); }));
    const HttpResponse& r = op.response();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello body");
    // The server sends "X-Answer", so this lookup has to ignore case. ASSERT stops the test before
    // the pointer is dereferenced below.
    ASSERT_NE(r.FindHeader("x-answer"), nullptr);
    EXPECT_EQ(*r.FindHeader("x-answer"), "42");
    EXPECT_TRUE(r.error.empty());
}

TEST_F(HttpClientTest, HeadersAreSentInTheGivenOrder) {
    // The order is read from the raw request text, since httplib's parsed headers sit in a map
    // that does not keep it. Zulu, Alpha, Mike is neither ascending nor descending, so sorting
    // either way would be noticed.
    testsupport::RawCaptureServer raw;
    HttpRequest req = Req("GET", raw.Url());
    req.headers = {{"X-Zulu", "1"}, {"X-Alpha", "2"}, {"X-Mike", "3"}};
    HttpResponse r = Run(req);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string& head = raw.request();
    auto z = head.find("X-Zulu: 1"), a = head.find("X-Alpha: 2"), m = head.find("X-Mike: 3");
    ASSERT_NE(z, std::string::npos);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(m, std::string::npos);
    EXPECT_LT(z, a);
    EXPECT_LT(a, m);
}

TEST_F(HttpClientTest, PostSendsTheBodyAsItIsWithOnlyTheCallersContentType) {
    // Contains "&", "=", quotes and a three-byte UTF-8 character, so any escaping or re-encoding
    // of the body would show in the echo.
    const std::string body = "a=1&b=\xE4\xBD\xA0 {\"raw\":true}";
    HttpResponse plain = Run(Req("POST", server_.Url("/echo"), {}, body));
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.body, body);
    EXPECT_EQ(*plain.FindHeader("X-Content-Type"), "");

    HttpResponse typed =
        Run(Req("POST", server_.Url("/echo"), {{"Content-Type", "application/json"}}, "{}"));
    ASSERT_TRUE(typed.ok) << typed.error;
    EXPECT_EQ(*typed.FindHeader("X-Content-Type"), "application/json");
}

TEST_F(HttpClientTest, ErrorStatusAndNetworkFailureEachGiveOneErrorText) {
    HttpResponse missing = Run(Req("GET", server_.Url("/missing")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");

    int port = testsupport::UnusedPort();
    HttpResponse refused = Run(Req("GET", "http://127.0.0.1:" + std::to_string(port) + "/hello"));
    EXPECT_FALSE(refused.ok);
    // Status 0 means that no HTTP answer arrived at all. The text of a connection failure differs
    // between systems, so the test asks only that there is one.
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());
}

TEST_F(HttpClientTest, TimeOutAppliesOnlyFromOneSecond) {
    HttpResponse limited = Run(Req("GET", server_.Url("/slow"), {}, "", 1));
    EXPECT_FALSE(limited.ok);
    EXPECT_NE(limited.error.find("timed out"), std::string::npos) << limited.error;

    // Zero leaves the request without a limit of its own, so the slow answer arrives.
    HttpResponse unlimited = Run(Req("GET", server_.Url("/slow"), {}, "", 0));
    EXPECT_TRUE(unlimited.ok) << unlimited.error;
    EXPECT_EQ(unlimited.body, "late");
}

TEST_F(HttpClientTest, BodyOverTheSizeCapFails) {
    // The route sends 5000 bytes against this cap of 1000, and the error names the cap, not the
    // size of the body.
    ASSERT_TRUE(engine::Settings::Set("net.httpMaxBodyBytes", 1000));
    HttpResponse r = Run(Req("GET", server_.Url("/big")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "response larger than 1000 bytes");
}

TEST_F(HttpClientTest, RefusedAddressesFailAtOnceWithoutTheNetwork) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // https may go to any host, plain http only to this machine: the 127.x.x.x block, localhost or
    // [::1]. The host must match as a whole, so "127.0.0.1.example.com" and "1270.0.0.1" are
    // refused although they begin like a loopback address.
    const Case cases[] = {
        {"https://example.com/info", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.10.20.30/", true},
        {"http://localhost/x", true},
        {"http://[::1]:80/", true},
        {"", false},
        {"http://example.com/info", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://1270.0.0.1/", false},
        {"ftp://127.0.0.1/file", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
        {"https://", false},
    };
    for (const Case& c : cases) {
        auto refused = HttpClient::CheckAddress(c.url);
        ASSERT_EQ(!refused.has_value(), c.allowed) << c.url;
        // Allowed addresses are checked but not sent, which keeps the test off the network. For
        // the others no frame is run, so isDone shows that the refusal was immediate, with the
        // same text as CheckAddress.
        if (!c.allowed) {
            HttpOperation op = HttpClient::Send(Req("GET", c.url));
            EXPECT_TRUE(op.isDone()) << c.url;
            EXPECT_FALSE(op.response().ok);
            EXPECT_EQ(op.response().error, *refused);
        }
    }
}

// A proxy from the environment never carries plain http (which goes only to
// this machine): the call reaches the loopback server itself and the proxy
// sees nothing. https still takes the user's proxy.
TEST_F(HttpClientTest, PlainHttpNeverGoesThroughTheUsersProxy) {
    testsupport::ProxyRecorder proxy;
    std::string url = proxy.Url();
    // Null removes a variable. Both spellings of no_proxy must be gone, because an exemption for
    // local hosts there would let the test pass even if plain http did use the proxy.
    testsupport::ScopedEnv vars[] = {
        {"http_proxy", url.c_str()}, {"HTTPS_PROXY", url.c_str()}, {"https_proxy", url.c_str()},
        {"ALL_PROXY", url.c_str()},  {"all_proxy", url.c_str()},   {"no_proxy", nullptr},
        {"NO_PROXY", nullptr},
    };
    std::string port = std::to_string(server_.port());
    for (std::string plain : {server_.Url("/hello"), "http://localhost:" + port + "/hello",
                              "HTTP://127.0.0.1:" + port + "/hello"}) {
        SCOPED_TRACE(plain);
        HttpResponse r = Run(Req("GET", plain));
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, "hello body");
    }
    HttpResponse posted = Run(Req("POST", server_.Url("/echo"), {}, "payload"));
    EXPECT_EQ(posted.body, "payload");
    // Has to come before the https request, which adds an entry of its own to the recorder.
    EXPECT_TRUE(proxy.requests().empty()) << proxy.requests().front();

    HttpResponse tunnelled = Run(Req("GET", "https://127.0.0.1:" + port + "/hello"));
    EXPECT_FALSE(tunnelled.ok) << "the proxy refuses the tunnel";
    ASSERT_EQ(proxy.requests().size(), 1u);
    // rfind from position 0 is a prefix test. The space after the port ends the match, so a longer
    // port number would not pass.
    EXPECT_EQ(proxy.requests()[0].rfind("CONNECT 127.0.0.1:" + port + " ", 0), 0u)
        << proxy.requests()[0];
}

TEST(HttpClientHelpers, EscapeAndDates) {
    EXPECT_EQ(HttpClient::Escape("1.2.3.4"), "1.2.3.4");
    // Escaping works byte by byte: the space becomes %20 and the lone byte E4 becomes %E4, while
    // the dots of an address stay as they are.
    EXPECT_EQ(HttpClient::Escape("a b&c=d/\xE4"), "a%20b%26c%3Dd%2F%E4");
    EXPECT_EQ(HttpClient::ParseDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_FALSE(HttpClient::ParseDate("yesterday-ish").has_value());
}

}  // namespace
