// Network time against a UDP responder on 127.0.0.1: the request, the time
// taken from a known answer, and bounded resends when answers fail.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/time_manager.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"

using engine::DateTime;
using game::TimeManager;

namespace {

// Seconds since 1900 of 2024-01-01 00:00:00 UTC.
constexpr uint32_t k2024 = 3'913'056'000u;

// Answers each request on 127.0.0.1 with what `reply(n, request)` gives (n
// from 1); an empty reply sends nothing.
class Responder {
  public:
    using Reply = std::function<std::vector<uint8_t>(int n, const std::vector<uint8_t>& request)>;

    explicit Responder(Reply reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Responder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }
    int requests() const { return count_.load(); }
    std::vector<uint8_t> first() {
        std::lock_guard lock(mutex_);
        return first_;
    }

    static std::vector<uint8_t> Answer(uint32_t seconds, uint32_t fraction) {
        std::vector<uint8_t> packet(48, 0);
        packet[0] = 0x24;  // leap 0, version 4, mode 4 (server)
        for (int i = 0; i < 4; ++i) {
            packet[40 + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
            packet[44 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
        }
        return packet;
    }

  private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            std::vector<uint8_t> buf(512);
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) continue;
            buf.resize(static_cast<size_t>(n));
            int number = ++count_;
            if (number == 1) {
                std::lock_guard lock(mutex_);
                first_ = buf;
            }
            auto out = reply_(number, buf);
            if (!out.empty())
                ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    Reply reply_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::mutex mutex_;
    std::vector<uint8_t> first_;
};

class NetworkTime : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TimeManager::ResetForTests();
    }
    void TearDown() override {
        TimeManager::ResetForTests();
        EngineTest::TearDown();
    }

    TimeManager* Create(TimeManager::Options options, const char* name = "time") {
        return engine::GameObject::Create(name)->AddComponent<TimeManager>(std::move(options));
    }
    TimeManager::Options Local(uint16_t port) {
        TimeManager::Options o;
        o.host = "127.0.0.1";
        o.port = port;
        o.receiveTimeoutMs = 2000;
        o.maxResends = 2;
        o.firstResendDelay = 0.05f;
        return o;
    }
    // Steps frames (0.1 s of game clock each) until `done`, giving the socket's
    // thread real time in between; bounded so a fault cannot hang the test.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            Frames(1, 0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static bool Synced() { return TimeManager::SyncedTime() != DateTime::MinValue(); }
};

TEST(NetworkTimeMaths, RequestAndAnswerArithmetic) {
    auto request = TimeManager::MakeRequest();
    EXPECT_EQ(request.size(), 48u);
    EXPECT_EQ(request[0], 0b0011'1011) << "leap 0, version 7, client";
    for (size_t i = 1; i < request.size(); ++i) EXPECT_EQ(request[i], 0) << i;

    struct Case {
        uint32_t seconds, fraction;
        int64_t roundTrip, frequency;
        DateTime expected;
    };
    const int64_t ns = 1'000'000'000;
    const Case cases[] = {
        {k2024, 1u << 31, 0, ns, DateTime(2024, 1, 1, 0, 0, 0, 500)},
        {k2024, 0, 200'000'000, ns, DateTime(2024, 1, 1, 0, 0, 0, 100)},
        {k2024, 0, 20 * 60 * ns, ns, DateTime(2024, 1, 1, 0, 10, 0)},
        {k2024, 0, 3, 10, DateTime(2024, 1, 1, 0, 0, 0, 150)},
        {k2024, 0, -5, ns, DateTime(2024, 1, 1)},
        {k2024, 0, 7, 0, DateTime(2024, 1, 1)},
        {0, 0, 0, ns, DateTime(1900, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roundTrip);
        EXPECT_EQ(
            DateTime(TimeManager::ComputeTicks(c.seconds, c.fraction, c.roundTrip, c.frequency)),
            c.expected);
    }
    // A round trip of the longest kind stays a valid date instead of overflowing.
    int64_t far = TimeManager::ComputeTicks(UINT32_MAX, UINT32_MAX, INT64_MAX, 1);
    EXPECT_GT(far, 0);
}

TEST_F(NetworkTime, AsksOnceAndKeepsTheServersTime) {
    Responder server(
        [](int, const std::vector<uint8_t>&) { return Responder::Answer(k2024, 1u << 31); });
    auto* tm = Create(Local(server.port()));
    EXPECT_EQ(TimeManager::instance(), tm);
    ASSERT_TRUE(RunUntil(Synced));
    auto request = server.first();
    ASSERT_EQ(request.size(), 48u);
    EXPECT_EQ(request[0], 0x3B);
    DateTime expected(2024, 1, 1, 0, 0, 0, 500);
    EXPECT_GE(TimeManager::SyncedTime(), expected);
    EXPECT_LT(TimeManager::SyncedTime(), expected + engine::TimeSpan::FromSeconds(2))
        << "plus half a loopback round trip";
    EXPECT_EQ(TimeManager::SyncedTime().Kind(), engine::DateTimeKind::Unspecified);
    EXPECT_FALSE(TimeManager::TimeSyncedFromNTP);
    Frames(20, 0.1);
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(NetworkTime, AFailedAnswerIsAskedAgainAfterAPause) {
    Responder server([](int n, const std::vector<uint8_t>&) {
        if (n == 1) return std::vector<uint8_t>(12, 0);  // too short to be an answer
        return Responder::Answer(k2024 + 60, 0);
    });
    Create(Local(server.port()));
    ASSERT_TRUE(RunUntil(Synced));
    EXPECT_EQ(server.requests(), 2);
    EXPECT_GE(TimeManager::SyncedTime(), DateTime(2024, 1, 1, 0, 1, 0));
}

TEST_F(NetworkTime, ResendsAreBounded) {
    struct Case {
        const char* what;
        bool silent;  // the server never answers (the time-out ends each wait)
    };
    for (Case c : {Case{"short answers", false}, Case{"no answers", true}}) {
        SCOPED_TRACE(c.what);
        TimeManager::ResetForTests();
        bool silent = c.silent;
        Responder server([silent](int, const std::vector<uint8_t>&) {
            return silent ? std::vector<uint8_t>{} : std::vector<uint8_t>(47, 1);
        });
        engine::LogCapture log;
        auto options = Local(server.port());
        options.receiveTimeoutMs = 50;
        auto* tm = Create(options);
        ASSERT_TRUE(RunUntil([&] { return log.Contains("no usable answer"); }));
        EXPECT_EQ(server.requests(), 3) << "the first request and two resends";
        for (int i = 0; i < 20; ++i) {
            Frames(5, 1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(server.requests(), 3);
        EXPECT_FALSE(Synced());
        engine::GameObject::Destroy(tm->gameObject());
        Frames(1);
    }
}

TEST_F(NetworkTime, AClosedPortEndsTheQueryWithoutFlooding) {
    uint16_t port;
    {
        Responder gone([](int, const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
        port = gone.port();
    }
    engine::LogCapture log;
    Create(Local(port));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("no usable answer"); }));
    EXPECT_TRUE(log.Contains("after 3 requests"));
    EXPECT_FALSE(Synced());
}

TEST_F(NetworkTime, NoHostNoRequest) {
    engine::LogCapture log;
    auto* tm = Create({});
    EXPECT_EQ(TimeManager::instance(), tm);
    EXPECT_TRUE(log.Contains("no NTP host"));
    Frames(10);
    EXPECT_FALSE(Synced());
}

TEST_F(NetworkTime, TheHostComesFromTheSettings) {
    Responder server([](int, const std::vector<uint8_t>&) { return Responder::Answer(k2024, 0); });
    ASSERT_TRUE(engine::Settings::Set("net.ntpHost", "127.0.0.1"));
    auto options = Local(server.port());
    options.host.clear();
    Create(options);
    ASSERT_TRUE(RunUntil(Synced));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(NetworkTime, ALaterOneRemovesItselfAndTheFirstKeepsAsking) {
    std::atomic<bool> answer{false};
    Responder server([&answer](int, const std::vector<uint8_t>&) {
        for (int i = 0; i < 5000 && !answer; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Responder::Answer(k2024, 0);
    });
    auto* first = Create(Local(server.port()), "first");
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));
    Create(Local(server.port()), "second");
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("second"), nullptr);
    EXPECT_EQ(TimeManager::instance(), first);
    answer = true;
    ASSERT_TRUE(RunUntil(Synced));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(NetworkTime, DestroyingItDuringTheWaitEndsTheQuery) {
    Responder server([](int, const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
    auto options = Local(server.port());
    options.receiveTimeoutMs = 60'000;
    auto* tm = Create(options);
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));
    engine::GameObject::Destroy(tm->gameObject());
    Frames(1);  // the socket closes and its pending receive ends at once
    EXPECT_EQ(TimeManager::instance(), nullptr);
    EXPECT_FALSE(Synced());
}

}  // namespace
