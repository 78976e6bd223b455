/*
 * Runs one SNTP exchange in a coroutine and turns the first acceptable answer into syncedTime_,
 * which is static and so outlives any one component. Awake keeps a single component and starts
 * GetNtpTime, which parses the server setting and then loops: new transmit value, MakeRequest,
 * send, wait for the receive, CheckAnswer. The transmit value ties the two halves together, since
 * the answer must carry it back as its origin time. Only an accepted answer reaches ComputeTicks;
 * every other way out leaves syncedTime_ as it was.
 */
#include "core/time_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <random>

#include "core/wait.h"
#include "engine/log.h"
#include "engine/net/udp_socket.h"
#include "engine/settings.h"

namespace game {
using engine::Log;

namespace {
// 100 ns units from 0001-01-01 to 1900-01-01, where NTP time begins.
constexpr int64_t kNtpEpochTicks = 599'266'080'000'000'000;
constexpr int64_t kTicksPerSecond = 10'000'000;

// The caller must make sure that at + 4 does not pass the end, as the index is not checked here.
// Bytes are widened before shifting because a uint8_t would promote to signed int, which cannot
// hold a high byte shifted by 24.
uint32_t ReadBigEndian32(std::span<const uint8_t> b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}

uint64_t ReadBigEndian64(std::span<const uint8_t> b, size_t at) {
    return (uint64_t{ReadBigEndian32(b, at)} << 32) | ReadBigEndian32(b, at + 4);
}

// The transmit time of a request is a fresh random number rather than our
// clock: the server only echoes it back, and an off-path forger cannot guess
// it. Never the game's generator, which a seed makes repeatable.
uint64_t NewTransmit() {
    static std::random_device device;
    // Zero is drawn again because an origin field the server left empty also reads as zero and
    // would then match.
    uint64_t v = 0;
    while (v == 0) v = (uint64_t{device()} << 32) | device();
    return v;
}

std::optional<uint16_t> ParsePort(std::string_view text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so "123x" is caught only by comparing end with the
    // end of the text. Parsing into unsigned lets 65536 arrive intact and fail the range check
    // instead of wrapping to 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// The bytes come from the network, so control and non-ASCII bytes become '?' before they reach a
// log line.
std::string Printable(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t c : bytes) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}
}  // namespace

std::array<uint8_t, TimeManager::PacketSize> TimeManager::MakeRequest(uint64_t transmit) {
    std::array<uint8_t, PacketSize> packet{};
    // Leap indicator, version and mode share this byte as 2, 3 and 3 bits: 0 << 6 | 4 << 3 | 3 =
    // 0x23.
    packet[0] = 0x23;
    for (int i = 0; i < 8; ++i) packet[40 + i] = static_cast<uint8_t>(transmit >> (56 - 8 * i));
    return packet;
}

std::optional<std::string> TimeManager::CheckAnswer(std::span<const uint8_t> answer,
                                                    uint64_t transmit) {
    // Must come first: the fixed offsets read below go up to byte 47.
    if (answer.size() < PacketSize) return fmt::format("a short answer ({} bytes)", answer.size());
    int leap = answer[0] >> 6;
    int mode = answer[0] & 7;
    int stratum = answer[1];
    if (mode != 4) return fmt::format("not a server's answer (mode {})", mode);
    // Tested before the leap indicator so that the log shows the four-letter code a kiss-of-death
    // carries in bytes 12-15, even if the server also marks itself unsynchronised.
    if (stratum == 0)
        return fmt::format("a kiss-of-death (\"{}\")", Printable(answer.subspan(12, 4)));
    if (stratum > 15) return fmt::format("stratum {} is not a synchronised server", stratum);
    if (leap == 3) return std::string("the server is not synchronised (leap indicator 3)");
    if (ReadBigEndian64(answer, 24) != transmit)
        return std::string("not the answer to our request (its origin time differs)");
    if (ReadBigEndian64(answer, 32) == 0) return std::string("no receive time");
    if (ReadBigEndian64(answer, 40) == 0) return std::string("no transmit time");
    return std::nullopt;
}

std::optional<std::pair<std::string, uint16_t>> TimeManager::ParseServer(std::string_view text,
                                                                         uint16_t defaultPort) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    std::string_view host = text;
    // Stays at the default unless a port is written; a written but invalid one, as in "host:",
    // empties it and makes the whole setting fail below.
    std::optional<uint16_t> port = defaultPort;
    if (text.starts_with('[')) {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:123" close is 4, so the host is the 3 characters "::1" and rest is ":123".
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = ParsePort(rest.substr(1));
        }
    } else if (size_t colon = text.find(':'); colon != std::string_view::npos &&
                                              text.find(':', colon + 1) == std::string_view::npos) {
        // One colon: host:port. More than one: a bare IPv6 address.
        host = text.substr(0, colon);
        port = ParsePort(text.substr(colon + 1));
    }
    if (host.empty() || !port) return std::nullopt;
    return std::pair{std::string(host), *port};
}

int64_t TimeManager::ComputeTicks(uint32_t seconds, uint32_t fraction, int64_t roundTrip,
                                  int64_t timerFrequency) {
    int64_t rtt = 0;
    if (timerFrequency > 0 && roundTrip > 0) {
        // 128 bits: a fast timer and a long wait would overflow 64.
        __int128 wide = static_cast<__int128>(roundTrip) * kTicksPerSecond / timerFrequency;
        rtt = static_cast<int64_t>(std::min<__int128>(wide, INT64_MAX / 4));
    }
    // The fraction counts 2^-32 s, so 0x80000000 gives 5,000,000 ticks, half a second. The product
    // stays below 2^56 and fits 64 bits.
    int64_t fractionTicks = static_cast<int64_t>((uint64_t{fraction} * kTicksPerSecond) >> 32);
    // Half the round trip stands for the answer's way back: 50,000,000 timer ticks at
    // 1,000,000,000 per second are 500,000 date ticks, of which 250,000 (25 ms) are added. The cap
    // on rtt keeps this sum within int64_t.
    return int64_t{seconds} * kTicksPerSecond + fractionTicks + rtt / 2 + kNtpEpochTicks;
}

void TimeManager::Awake() {
    // A later component leaves before the coroutine starts, so it neither replaces the kept one
    // nor sends a second request.
    if (instance_ && instance_.get() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    StartCoroutine(GetNtpTime());
}

void TimeManager::ResetForTests() {
    instance_.Reset();
    syncedTime_ = engine::DateTime::MinValue();
    TimeSyncedFromNTP = false;
}

engine::Routine TimeManager::GetNtpTime() {
    std::string setting =
        options_.host.empty() ? engine::Settings::GetString("net.ntpHost", "") : options_.host;
    if (setting.empty()) {
        Log::Info("network time: no NTP host is set; nothing is asked");
        co_return;
    }
    auto server = ParseServer(setting, options_.port);
    if (!server) {
        Log::Errorf("network time: \"{}\" is not a host or host:port; nothing is asked", setting);
        co_return;
    }
    const std::string host = server->first;
    const uint16_t port = server->second;

    // The receive record is declared before the socket so that the socket,
    // whose worker thread writes into the record, is closed first.
    SocketAsyncEventArgs e;
    e.buffer.assign(PacketSize, 0);
    engine::UdpSocket socket;
    if (auto ec = socket.Connect(host, port)) {
        Log::Errorf("network time: cannot reach {}:{}: {}", host, port, ec.message());
        co_return;
    }
    socket.SetReceiveTimeout(options_.receiveTimeoutMs);

    using Clock = std::chrono::steady_clock;
    int resends = 0;
    float delay = options_.firstResendDelay;
    Clock::duration pingDuration{};
    while (true) {
        // Drawn anew for each request, so a late answer to an earlier one fails the origin check
        // instead of being timed against the wrong sentAt.
        const uint64_t transmit = NewTransmit();
        auto request = MakeRequest(transmit);
        if (auto ec = socket.Send(request)) {
            Log::Errorf("network time: sending to {}:{} failed: {}", host, port, ec.message());
            co_return;
        }
        auto sentAt = Clock::now();
        // The record is reused, so the previous round's bytes and error are cleared before the
        // next receive can fill it.
        std::fill(e.buffer.begin(), e.buffer.end(), 0);
        e.bytesTransferred = 0;
        e.socketError = 0;
        co_await WaitForSocketAsync(
            [&socket](SocketAsyncEventArgs& args) {
                bool pending = socket.ReceiveAsync(args.buffer, [&args](int bytes, int error) {
                    args.bytesTransferred = bytes;
                    args.socketError = error;
                    // Comes last: it signals the waiting coroutine, which then reads the two
                    // fields set above.
                    args.Complete();
                });
                // No receive was started, so the callback will not set an error; this one sends
                // the round down the failure path.
                if (!pending) args.socketError = EBADF;
                return pending;
            },
            e);
        pingDuration = Clock::now() - sentAt;

        std::string failure;
        if (e.socketError) {
            failure = std::generic_category().message(e.socketError);
        } else {
            std::span<const uint8_t> answer(e.buffer.data(),
                                            static_cast<size_t>(e.bytesTransferred));
            auto refused = CheckAnswer(answer, transmit);
            if (!refused) break;
            failure = *refused;
            Log::Warningf("network time: refused an answer from {}:{}: {}", host, port, failure);
        }

        // With the defaults, four requests go out with pauses of 1, 2 and 4 seconds between them.
        // Timeouts, receive errors and refused answers all use up the same count, while a failed
        // send ends the exchange at once.
        if (resends >= options_.maxResends) {
            Log::Warningf("network time: no usable answer from {}:{} after {} requests ({})", host,
                          port, resends + 1, failure);
            co_return;
        }
        ++resends;
        co_await engine::WaitForSecondsRealtime(delay);
        delay *= 2;
    }
    socket.Close();

    uint32_t seconds = ReadBigEndian32(e.buffer, 40);
    uint32_t fraction = ReadBigEndian32(e.buffer, 44);
    // Timer ticks per second of steady_clock, for instance 1,000,000,000 when its period is a
    // nanosecond.
    constexpr int64_t frequency = Clock::period::den / Clock::period::num;
    syncedTime_ =
        engine::DateTime(ComputeTicks(seconds, fraction, pingDuration.count(), frequency));
}

}  // namespace game
