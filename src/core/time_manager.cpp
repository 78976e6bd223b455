#include "core/time_manager.h"

#include <algorithm>
#include <chrono>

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

uint32_t ReadBigEndian32(const std::vector<unsigned char>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}
}  // namespace

std::array<uint8_t, TimeManager::PacketSize> TimeManager::MakeRequest() {
    std::array<uint8_t, PacketSize> packet{};
    packet[0] = 0x3B;
    return packet;
}

int64_t TimeManager::ComputeTicks(uint32_t seconds, uint32_t fraction, int64_t roundTrip,
                                  int64_t timerFrequency) {
    int64_t rtt = 0;
    if (timerFrequency > 0 && roundTrip > 0) {
        // 128 bits: a fast timer and a long wait would overflow 64.
        __int128 wide = static_cast<__int128>(roundTrip) * kTicksPerSecond / timerFrequency;
        rtt = static_cast<int64_t>(std::min<__int128>(wide, INT64_MAX / 4));
    }
    int64_t fractionTicks = static_cast<int64_t>((uint64_t{fraction} * kTicksPerSecond) >> 32);
    return int64_t{seconds} * kTicksPerSecond + fractionTicks + rtt / 2 + kNtpEpochTicks;
}

void TimeManager::Awake() {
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
    std::string host =
        options_.host.empty() ? engine::Settings::GetString("net.ntpHost", "") : options_.host;
    if (host.empty()) {
        Log::Info("network time: no NTP host is set; nothing is asked");
        co_return;
    }

    // The receive record is declared before the socket so that the socket,
    // whose worker thread writes into the record, is closed first.
    SocketAsyncEventArgs e;
    e.buffer.assign(PacketSize, 0);
    engine::UdpSocket socket;
    if (auto ec = socket.Connect(host, options_.port)) {
        Log::Errorf("network time: cannot reach {}:{}: {}", host, options_.port, ec.message());
        co_return;
    }
    socket.SetReceiveTimeout(options_.receiveTimeoutMs);

    using Clock = std::chrono::steady_clock;
    int resends = 0;
    float delay = options_.firstResendDelay;
    Clock::duration pingDuration{};
    while (true) {
        auto request = MakeRequest();
        std::copy(request.begin(), request.end(), e.buffer.begin());
        if (auto ec = socket.Send(request)) {
            Log::Errorf("network time: sending to {} failed: {}", host, ec.message());
            co_return;
        }
        auto sentAt = Clock::now();
        e.bytesTransferred = 0;
        e.socketError = 0;
        co_await WaitForSocketAsync(
            [&socket](SocketAsyncEventArgs& args) {
                bool pending = socket.ReceiveAsync(args.buffer, [&args](int bytes, int error) {
                    args.bytesTransferred = bytes;
                    args.socketError = error;
                    args.Complete();
                });
                if (!pending) args.socketError = EBADF;
                return pending;
            },
            e);
        pingDuration = Clock::now() - sentAt;
        if (e.socketError == 0 && e.bytesTransferred >= PacketSize) break;

        if (resends >= options_.maxResends) {
            Log::Warningf("network time: no usable answer from {} after {} requests ({})", host,
                          resends + 1,
                          e.socketError ? std::generic_category().message(e.socketError)
                                        : std::string("a short answer"));
            co_return;
        }
        ++resends;
        co_await engine::WaitForSecondsRealtime(delay);
        delay *= 2;
    }
    socket.Close();

    uint32_t seconds = ReadBigEndian32(e.buffer, 40);
    uint32_t fraction = ReadBigEndian32(e.buffer, 44);
    constexpr int64_t frequency = Clock::period::den / Clock::period::num;
    syncedTime_ =
        engine::DateTime(ComputeTicks(seconds, fraction, pingDuration.count(), frequency));
}

}  // namespace game
