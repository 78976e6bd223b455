// Network time against a UDP responder on 127.0.0.1: the request, the time
// taken from a known answer, answers that must be refused, and bounded
// resends when answers fail; and against a real NTP server (chrony) started
// on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "core/time_manager.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"

// Handed to posix_spawnp below, so the spawned server runs with this process's environment.
extern char** environ;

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

    // Binds to a port the kernel picks and reads it back, so servers in several tests cannot
    // collide on a fixed number. The thread starts last, in the body and not in the initialiser
    // list: by then fd_ is open and the members declared after thread_, which Run uses, are
    // constructed.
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
    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // descriptor closed, so Run never polls a closed or reused one. An idle loop notices the flag
    // within its 10 ms poll; a reply still running is waited for.
    ~Responder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }
    int requests() const { return count_.load(); }
    // Returns a copy taken under the lock, because Run fills first_ on the server's thread. It is
    // empty until a request has come.
    std::vector<uint8_t> first() {
        std::lock_guard lock(mutex_);
        return first_;
    }

    // A synchronised server's answer to `request`: its transmit time as the
    // origin, and `seconds`.`fraction` as the receive and transmit times.
    static std::vector<uint8_t> Answer(const std::vector<uint8_t>& request, uint32_t seconds,
                                       uint32_t fraction) {
        std::vector<uint8_t> packet(48, 0);
        packet[0] = 0x24;  // leap 0, version 4, mode 4 (server)
        packet[1] = 2;     // stratum
        // Bytes 40 to 47 of the request are its transmit time and bytes 24 to 31 of the answer the
        // origin. A request under 48 bytes leaves the origin zero instead of being read past its
        // end.
        for (int i = 0; i < 8 && request.size() >= 48; ++i) packet[24 + i] = request[40 + i];
        // Offset 32 is the receive time and 40 the transmit time, each four bytes of seconds and
        // four of fraction, highest byte first. k2024 is 0xE93C7F00, so bytes 32 to 35 become E9
        // 3C 7F 00.
        for (int at : {32, 40})
            for (int i = 0; i < 4; ++i) {
                packet[at + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
                packet[at + 4 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
            }
        return packet;
    }

  private:
    // Body of the server's thread: one datagram is received, counted and answered before the next
    // is looked at, so a slow reply also delays the requests behind it.
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The short time-out brings the loop back to stop_ when nothing arrives; a blocking
            // receive would leave the destructor's join waiting for ever.
            if (::poll(&p, 1, 10) <= 0) continue;
            std::vector<uint8_t> buf(512);
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) continue;
            buf.resize(static_cast<size_t>(n));
            // Counted before the reply is made, so requests() already includes a request whose
            // answer is still being held back. Tests that wait for a count of 1 depend on this.
            int number = ++count_;
            if (number == 1) {
                std::lock_guard lock(mutex_);
                first_ = buf;
            }
            // Runs on this thread and outside the lock, so whatever a test's reply captures must
            // outlive the Responder and be fit for use from two threads.
            auto out = reply_(number, buf);
            if (!out.empty())
                ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    Reply reply_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    // Written by one thread and read by the other without the mutex, hence atomic, as is count_
    // below.
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::mutex mutex_;
    std::vector<uint8_t> first_;
};

// A free UDP port on 127.0.0.1 (free when asked; good enough for a test).
uint16_t FreeUdpPort() {
    // Port 0 asks the kernel for a free port. The socket is closed again so that another process
    // can bind the number, which leaves a short time in which somebody else may take it.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A real NTP server: chronyd serving on 127.0.0.1 from its own temporary
// folder and configuration, never touching the system clock (-x). It insists
// on running as root; for a plain user a user namespace gives it that.
class Chrony {
  public:
    // Never fails a test by itself: without a usable chronyd, running() stays false and why()
    // holds the reason, which the test gives when it skips.
    Chrony() {
        std::string binary;
        for (const char* candidate : {"/usr/sbin/chronyd", "/sbin/chronyd", "/usr/bin/chronyd"})
            if (::access(candidate, X_OK) == 0) binary = candidate;
        if (binary.empty()) {
            why_ = "chronyd is not installed (scripts/install-deps installs the package chrony)";
            return;
        }
        // Each attempt takes a new port, since the one found may be taken before chronyd binds it.
        for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
            port_ = FreeUdpPort();
            Start(binary);
        }
    }
    ~Chrony() { Stop(); }
    bool running() const { return running_; }
    uint16_t port() const { return port_; }
    const std::string& why() const { return why_; }

  private:
    // Writes the configuration, spawns the daemon and waits until it answers. On return either
    // running_ is true, or why_ is set and no child is left.
    void Start(const std::string& binary) {
        Stop();
        auto conf = dir_.path() / "chrony.conf";
        auto log = dir_.path() / "chronyd.log";
        {
            // The inner block closes the stream, so the whole configuration is on disk before
            // chronyd reads it.
            std::ofstream out(conf);
            // "local stratum 8" lets chronyd serve this machine's own clock as synchronised
            // without any source above it; 8 lies within the strata 1 to 15 that CheckAnswer
            // takes. "cmdport 0" turns off the command port, and the pid file stays in the
            // temporary folder, so a chronyd of the system is not disturbed.
            out << "port " << port_ << "\nbindaddress 127.0.0.1\nallow 127.0.0.1\n"
                << "local stratum 8\ncmdport 0\npidfile " << (dir_.path() / "chronyd.pid").string()
                << "\n";
        }
        std::vector<std::string> args;
        // These words come before the chronyd command line. Without a fork option unshare replaces
        // itself with the command, so pid_ is still the daemon's own process.
        if (::geteuid() != 0) args = {"unshare", "--user", "--map-root-user"};
        // With -d chronyd stays in the foreground and logs to stderr; if it detached, pid_ would
        // name a process that had already ended. "-u root" keeps it from changing to another user,
        // which the namespace does not map.
        for (std::string a : {binary, std::string("-f"), conf.string(), std::string("-x"),
                              std::string("-d"), std::string("-u"), std::string("root")})
            args.push_back(a);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change or go away before
        // the spawn. The null pointer added next ends the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The child's stdout goes to the log first and stderr is then made a copy of it, so both
        // end up in the file that is quoted when chronyd ends early.
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        int rc = ::posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // posix_spawnp returns the error number itself instead of setting errno. The pid is not
        // defined after a failure, so it is put back to -1 and Stop will not signal it.
        if (rc != 0) {
            pid_ = -1;
            why_ = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
            return;
        }
        // Ready once it answers a request; gone when the process ended.
        for (int i = 0; i < 50; ++i) {
            // Each try waits up to 100 ms for an answer, so the 50 rounds give the daemon about
            // five seconds.
            if (Answers()) {
                running_ = true;
                return;
            }
            int status = 0;
            // A match means the child has ended and is now reaped. pid_ is cleared because the
            // system may give that number to another process, which Stop must not signal.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                std::ifstream in(log);
                std::stringstream text;
                text << in.rdbuf();
                why_ = "chronyd ended at once: " + text.str();
                return;
            }
        }
        why_ = "chronyd started but never answered on port " + std::to_string(port_);
        Stop();
    }

    // Sends one request from a new socket and reports whether anything comes back within 100 ms.
    // The content is not checked here; that is left to the test.
    bool Answers() const {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        auto request = TimeManager::MakeRequest(1);
        ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&addr),
                 sizeof addr);
        pollfd p{fd, POLLIN, 0};
        // poll also returns a positive count for a socket that only has an error, so POLLIN is
        // asked for by name.
        bool answered = ::poll(&p, 1, 100) > 0 && (p.revents & POLLIN);
        ::close(fd);
        return answered;
    }

    void Stop() {
        // The guard is essential: kill with a pid of -1 would signal every process this user may
        // signal. It also makes a second call do nothing.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            // Asks politely first and gives up to 200 waits of 10 ms, about two seconds. The loop
            // also ends when waitpid reaps the child.
            for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A child already reaped in the loop makes this return -1 and not 0, so SIGKILL goes
            // only to one that is still running. The wait after it may block, since SIGKILL cannot
            // be ignored.
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        pid_ = -1;
        running_ = false;
    }

    // Members are destroyed after the destructor's body, so the folder object outlives the daemon
    // that Stop ends there.
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    bool running_ = false;
    std::string why_;
};

// TimeManager keeps its instance and the synced time in static state, so each test starts and ends
// with a reset. The helpers create a component with short limits and then step frames until the
// socket's thread has delivered something.
class NetworkTime : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TimeManager::ResetForTests();
    }
    // Mirrors SetUp: the manager is reset while the engine of the base fixture is still up.
    void TearDown() override {
        TimeManager::ResetForTests();
        EngineTest::TearDown();
    }

    TimeManager* Create(TimeManager::Options options, const char* name = "time") {
        return engine::GameObject::Create(name)->AddComponent<TimeManager>(std::move(options));
    }
    // Settings for a responder on loopback. Two resends mean at most three requests in all, the
    // number the bounded tests count.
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
        // At most 2000 rounds: 200 s of game clock and at least 4 s of real time. The condition is
        // tested before each step, so one that already holds costs no frame.
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            Frames(1, 0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last round stepped after its check, so the condition gets one more look.
        return done();
    }
    // MinValue stands for "no time yet"; a test that loops over cases must reset first, or the
    // time of the case before would count.
    static bool Synced() { return TimeManager::SyncedTime() != DateTime::MinValue(); }
};

TEST(NetworkTimeMaths, RequestAndAnswerArithmetic) {
    auto request = TimeManager::MakeRequest(0x0102030405060708ull);
    EXPECT_EQ(request.size(), 48u);
    // From the top: two bits of leap (00), three of version (100) and three of mode (011),
    // together 0x23.
    EXPECT_EQ(request[0], 0b0010'0011) << "leap 0, version 4, client";
    for (size_t i = 1; i < 40; ++i) EXPECT_EQ(request[i], 0) << i;
    // The argument goes out highest byte first: byte 40 holds 1 (40 - 39) and byte 47 holds 8.
    for (size_t i = 40; i < 48; ++i) EXPECT_EQ(request[i], i - 39) << "the transmit time";

    // The round trip is in counts of a clock that makes `frequency` counts a second.
    struct Case {
        uint32_t seconds, fraction;
        int64_t roundTrip, frequency;
        DateTime expected;
    };
    const int64_t ns = 1'000'000'000;
    // Half the round trip is added to the server's time. A fraction of 2^31 out of 2^32 is 500 ms;
    // 200,000,000 counts at 10^9 a second are 0.2 s and add 100 ms; 3 counts at 10 a second are
    // 0.3 s and add 150 ms, so halving whole counts first would lose time. A negative round trip
    // or a frequency of zero adds nothing, and second 0 is the start of 1900.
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
    // Only the sign is checked: these inputs are the largest there are, and a product that wrapped
    // round could come out negative.
    EXPECT_GT(far, 0);
}

TEST(NetworkTimeMaths, ServerSettingTakesAHostAndAPort) {
    using Server = std::optional<std::pair<std::string, uint16_t>>;
    // A host alone gets the default port. More than one colon without brackets is read as a whole
    // IPv6 address, so such an address needs brackets to carry a port. A port is digits only, from
    // 1 to 65535; outer spaces are dropped, and an empty host or an unclosed bracket gives no
    // server.
    const std::pair<const char*, Server> cases[] = {
        {"pool.example", Server{{"pool.example", 123}}},
        {"pool.example:4123", Server{{"pool.example", 4123}}},
        {" 127.0.0.1:1 ", Server{{"127.0.0.1", 1}}},
        {"127.0.0.1:65535", Server{{"127.0.0.1", 65535}}},
        {"[::1]", Server{{"::1", 123}}},
        {"[::1]:5000", Server{{"::1", 5000}}},
        {"fe80::1", Server{{"fe80::1", 123}}},
        {"", std::nullopt},
        {"host:", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:12a", std::nullopt},
        {"host:-1", std::nullopt},
        {":123", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"[]:123", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TimeManager::ParseServer(text, 123), expected);
    }
}

// CheckAnswer gives nullopt for an answer that may be used and otherwise the reason as text, which
// also ends up in the log.
TEST(NetworkTimeMaths, OnlyASynchronisedServersAnswerToOurRequestIsTaken) {
    const uint64_t sent = 0x1122334455667788ull;
    const auto sentRequest = TimeManager::MakeRequest(sent);
    std::vector<uint8_t> request(sentRequest.begin(), sentRequest.end());
    const auto good = Responder::Answer(request, k2024, 7);
    EXPECT_EQ(TimeManager::CheckAnswer(good, sent), std::nullopt);
    std::vector<uint8_t> longer = good;
    longer.resize(68, 0);  // an extension field or a key id and digest follow
    EXPECT_EQ(TimeManager::CheckAnswer(longer, sent), std::nullopt);
    // A good packet whose origin is not the transmit time we sent is refused, which ties an answer
    // to its request.
    EXPECT_NE(TimeManager::CheckAnswer(good, sent + 1), std::nullopt);
    // Changes a copy of the good answer, so each case differs from an accepted packet in one
    // respect. "taken" stands for nullopt and lets accepted cases be compared as text too.
    auto refused = [&](std::function<void(std::vector<uint8_t>&)> change) {
        auto p = good;
        change(p);
        return TimeManager::CheckAnswer(p, sent).value_or("taken");
    };
    EXPECT_EQ(refused([](auto& p) { p.resize(47); }), "a short answer (47 bytes)");
    EXPECT_EQ(refused([](auto& p) { p[0] = 0x23; }), "not a server's answer (mode 3)");
    // Stratum 0 marks a kiss-of-death, and bytes 12 to 15 then hold its four-letter code.
    EXPECT_EQ(refused([](auto& p) {
                  p[1] = 0;
                  std::memcpy(&p[12], "RATE", 4);
              }),
              "a kiss-of-death (\"RATE\")");
    EXPECT_EQ(refused([](auto& p) { p[1] = 16; }), "stratum 16 is not a synchronised server");
    // The two ends of the accepted range, 15 and 1, are tested beside the refused 16 and 0.
    EXPECT_EQ(refused([](auto& p) { p[1] = 15; }), "taken");
    EXPECT_EQ(refused([](auto& p) { p[1] = 1; }), "taken");
    // 0xE4 is 11 100 100: leap 3, version 4, mode 4. The 0x64 below is 01 100 100, which differs
    // only in the leap bits.
    EXPECT_EQ(refused([](auto& p) { p[0] = 0xE4; }),
              "the server is not synchronised (leap indicator 3)");
    EXPECT_EQ(refused([](auto& p) { p[0] = 0x64; }), "taken") << "leap 1: a leap second ahead";
    EXPECT_EQ(refused([](auto& p) { std::fill(p.begin() + 32, p.begin() + 40, 0); }),
              "no receive time");
    EXPECT_EQ(refused([](auto& p) { std::fill(p.begin() + 40, p.end(), 0); }), "no transmit time");
}

TEST_F(NetworkTime, AsksOnceAndKeepsTheServersTime) {
    Responder server(
        [](int, const std::vector<uint8_t>& r) { return Responder::Answer(r, k2024, 1u << 31); });
    auto* tm = Create(Local(server.port()));
    EXPECT_EQ(TimeManager::instance(), tm);
    ASSERT_TRUE(RunUntil(Synced));
    auto request = server.first();
    ASSERT_EQ(request.size(), 48u);
    EXPECT_EQ(request[0], 0x23);
    DateTime expected(2024, 1, 1, 0, 0, 0, 500);
    // The answer says half past the second, and only half the round trip is added, so the result
    // may lie a little later but never earlier.
    EXPECT_GE(TimeManager::SyncedTime(), expected);
    EXPECT_LT(TimeManager::SyncedTime(), expected + engine::TimeSpan::FromSeconds(2))
        << "plus half a loopback round trip";
    EXPECT_EQ(TimeManager::SyncedTime().Kind(), engine::DateTimeKind::Unspecified);
    EXPECT_FALSE(TimeManager::TimeSyncedFromNTP);
    // Two more seconds of game clock, in which a second request would show up in the count.
    Frames(20, 0.1);
    EXPECT_EQ(server.requests(), 1);
}

// Each hostile answer is refused with one log line and counts as no answer:
// the request goes again after the pause and a good answer is then taken.
TEST_F(NetworkTime, HostileAnswersAreRefusedAndAskedAgain) {
    using Packet = std::vector<uint8_t>;
    auto valid = [](const Packet& r) { return Responder::Answer(r, k2024, 0); };
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    Packet noise(48);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    struct Case {
        const char* what;
        std::function<Packet(const Packet&)> hostile;
        const char* reason;  // "" when any reason will do
    };
    // The lambdas hold valid and noise by reference and run on the server's thread, so both must
    // stay alive and unchanged while a Responder uses them.
    const Case cases[] = {
        {"kiss-of-death RATE",
         [&](const Packet& r) {
             Packet p = valid(r);
             p[1] = 0;
             std::memcpy(&p[12], "RATE", 4);
             return p;
         },
         "kiss-of-death (\"RATE\")"},
        {"leap indicator 3",
         [&](const Packet& r) {
             Packet p = valid(r);
             p[0] = 0xE4;
             return p;
         },
         "leap indicator 3"},
        {"zero transmit time",
         [&](const Packet& r) {
             Packet p = valid(r);
             std::fill(p.begin() + 40, p.end(), 0);
             return p;
         },
         "no transmit time"},
        {"our own request reflected", [](const Packet& r) { return r; }, "mode 3"},
        {"an origin that is not our transmit time",
         [&](const Packet& r) {
             // Byte 31 is the last of the origin field, so one flipped bit there must be enough
             // for a refusal.
             Packet p = valid(r);
             p[31] ^= 1;
             return p;
         },
         "origin time differs"},
        {"48 bytes of 0xFF", [](const Packet&) { return Packet(48, 0xFF); }, "mode 7"},
        {"random bytes", [&](const Packet&) { return noise; }, ""},
        {"stratum 16",
         [&](const Packet& r) {
             Packet p = valid(r);
             p[1] = 16;
             return p;
         },
         "stratum 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture resets only between tests. Without this, the time from the case before would
        // satisfy Synced at once.
        TimeManager::ResetForTests();
        // Only the first request gets the hostile answer, so exactly two requests prove one
        // refusal and one resend.
        Responder server([&](int n, const Packet& r) { return n == 1 ? c.hostile(r) : valid(r); });
        engine::LogCapture log;
        auto* tm = Create(Local(server.port()));
        ASSERT_TRUE(RunUntil(Synced));
        EXPECT_EQ(server.requests(), 2);
        EXPECT_GE(TimeManager::SyncedTime(), DateTime(2024, 1, 1));
        EXPECT_LT(TimeManager::SyncedTime(), DateTime(2024, 1, 1, 0, 0, 2));
        EXPECT_EQ(log.Count("network time: refused an answer from 127.0.0.1:"), 1);
        EXPECT_TRUE(log.Contains(c.reason)) << c.reason;
        // Ends this case's component while its server is still there; the frame lets the
        // destruction take effect before the next case creates its own.
        engine::GameObject::Destroy(tm->gameObject());
        Frames(1);
    }
}

TEST_F(NetworkTime, ARealServerOnLoopbackGivesTheTime) {
    Chrony chrony;
    if (!chrony.running()) GTEST_SKIP() << "no NTP server to ask: " << chrony.why();
    // The port comes with the host in the setting.
    ASSERT_TRUE(engine::Settings::Set("net.ntpHost", fmt::format("127.0.0.1:{}", chrony.port())));
    engine::LogCapture log;
    // Port 123 here is not the server's. The test can succeed only if the port in the setting
    // wins, and the host is cleared because the setting is consulted when the options name none.
    auto options = Local(123);
    options.host.clear();
    Create(options);
    ASSERT_TRUE(RunUntil(Synced));
    auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // Ticks are 100 ns long, so a microsecond is ten of them, counted on from the tick value of
    // 1970.
    DateTime clock(DateTime::UnixEpochTicks + now * 10);
    double apart = (TimeManager::SyncedTime() - clock).TotalSeconds();
    EXPECT_LT(std::abs(apart), 2.0) << "the server serves this machine's clock";
    EXPECT_FALSE(log.Contains("refused"));
}

TEST_F(NetworkTime, AFailedAnswerIsAskedAgainAfterAPause) {
    Responder server([](int n, const std::vector<uint8_t>& r) {
        // Twelve bytes cannot hold the 48-byte header, so this counts as a failed answer.
        if (n == 1) return std::vector<uint8_t>(12, 0);  // too short to be an answer
        return Responder::Answer(r, k2024 + 60, 0);
    });
    Create(Local(server.port()));
    ASSERT_TRUE(RunUntil(Synced));
    EXPECT_EQ(server.requests(), 2);
    // The good answer lies 60 s after k2024, so the bound of 00:01:00 shows that the time came
    // from the second answer.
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
        // An empty reply sends nothing and leaves the wait to its time-out; 47 bytes is one short
        // of a valid answer. Both must use up the same number of resends.
        Responder server([silent](int, const std::vector<uint8_t>&) {
            return silent ? std::vector<uint8_t>{} : std::vector<uint8_t>(47, 1);
        });
        engine::LogCapture log;
        auto options = Local(server.port());
        // The silent case sits through the whole time-out for each of its three requests, so it is
        // kept short.
        options.receiveTimeoutMs = 50;
        auto* tm = Create(options);
        ASSERT_TRUE(RunUntil([&] { return log.Contains("no usable answer"); }));
        EXPECT_EQ(server.requests(), 3) << "the first request and two resends";
        // Twenty rounds of five 1 s frames make 100 s of game clock, time enough for a resend that
        // should not come.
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
        // Opened only to learn a port number; at the end of the block the socket is closed and
        // nothing listens there any more.
        Responder gone([](int, const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
        port = gone.port();
    }
    engine::LogCapture log;
    Create(Local(port));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("no usable answer"); }));
    // A closed port on loopback can come back as an error at once instead of a silence. The limit
    // must hold then as well, or the query would spin.
    EXPECT_TRUE(log.Contains("after 3 requests"));
    EXPECT_FALSE(Synced());
}

TEST_F(NetworkTime, NoHostNoRequest) {
    engine::LogCapture log;
    // Default options name no host. The log is checked before any frame is stepped, so the
    // decision falls during creation, and the component still becomes the instance.
    auto* tm = Create({});
    EXPECT_EQ(TimeManager::instance(), tm);
    EXPECT_TRUE(log.Contains("no NTP host"));
    Frames(10);
    EXPECT_FALSE(Synced());
}

TEST_F(NetworkTime, TheHostComesFromTheSettings) {
    Responder server(
        [](int, const std::vector<uint8_t>& r) { return Responder::Answer(r, k2024, 0); });
    // No port in the setting this time, so the one from the options is used.
    ASSERT_TRUE(engine::Settings::Set("net.ntpHost", "127.0.0.1"));
    auto options = Local(server.port());
    options.host.clear();
    Create(options);
    ASSERT_TRUE(RunUntil(Synced));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(NetworkTime, ALaterOneRemovesItselfAndTheFirstKeepsAsking) {
    // Declared before the server, so it is still alive when the server's thread is joined.
    std::atomic<bool> answer{false};
    Responder server([&answer](int, const std::vector<uint8_t>& r) {
        // Holds the answer back until the test lets go, for at least 5000 naps of 1 ms at most, so
        // a failed assertion cannot leave the destructor's join hanging.
        for (int i = 0; i < 5000 && !answer; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Responder::Answer(r, k2024, 0);
    });
    auto* first = Create(Local(server.port()), "first");
    // From here the first query is known to be under way and waiting, the state in which the
    // second one must not disturb it.
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));
    Create(Local(server.port()), "second");
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("second"), nullptr);
    EXPECT_EQ(TimeManager::instance(), first);
    answer = true;
    ASSERT_TRUE(RunUntil(Synced));
    // One request in all: the second component sent none and did not make the first ask again.
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(NetworkTime, DestroyingItDuringTheWaitEndsTheQuery) {
    Responder server([](int, const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
    auto options = Local(server.port());
    // A whole minute, longer than the test would wait, so it is the destruction and not the
    // time-out that ends the query.
    options.receiveTimeoutMs = 60'000;
    auto* tm = Create(options);
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));
    engine::GameObject::Destroy(tm->gameObject());
    Frames(1);  // the socket closes and its pending receive ends at once
    EXPECT_EQ(TimeManager::instance(), nullptr);
    EXPECT_FALSE(Synced());
}

}  // namespace
