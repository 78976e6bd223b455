#pragma once
// Asks an NTP server for the current time once per run and keeps the answer.
// A component placed in the first scene: the first one created stays for the
// whole run, later ones remove their object. Nothing in the game reads the
// answer yet; every timer uses the device clock.
//
// The server is the setting "net.ntpHost", "host" or "host:port" (empty by
// default: then nothing is sent). The exchange is a plain SNTP request over
// UDP (version 4, client mode); the main thread never waits for the answer.
// An answer is taken only when it is a server's answer to this very request
// that claims to be synchronised; anything else counts as no answer. A lost,
// failed or refused answer is asked again a few times, with growing pauses,
// then given up.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/datetime.h"
#include "engine/object.h"

namespace game {

class TimeManager : public engine::Component {
  public:
    // Editor-filled fields; the defaults are the game's.
    struct Options {
        std::string host;             // "host" or "host:port"; empty: the setting "net.ntpHost"
        uint16_t port = 123;          // when the host names none
        int receiveTimeoutMs = 5000;  // a receive that takes longer counts as failed
        int maxResends = 3;           // requests after the first one
        float firstResendDelay = 1;   // real seconds; doubled after every resend
    };

    TimeManager() = default;
    explicit TimeManager(Options options) : options_(std::move(options)) {}

    void Awake() override;

    // The component that is kept; nullptr before one is created.
    static TimeManager* instance() { return instance_.get(); }
    // False; nothing sets it.
    static inline bool TimeSyncedFromNTP = false;
    // The server's time (UTC, kind Unspecified) once an answer arrived; MinValue before.
    static engine::DateTime SyncedTime() { return syncedTime_; }

    static constexpr int PacketSize = 48;
    // Leap indicator 0, version 4, mode 3 (client), zeros, and `transmit` as
    // the transmit time (bytes 40-47). The server copies it into its answer's
    // origin time, which ties the answer to this request.
    static std::array<uint8_t, PacketSize> MakeRequest(uint64_t transmit);
    // Nothing when `answer` may be taken as the time for the request sent
    // with `transmit`; otherwise why not. Taken: at least 48 bytes, server
    // mode, stratum 1 to 15, leap indicator not 3 (unsynchronised), origin
    // time equal to `transmit`, non-zero receive and transmit times.
    static std::optional<std::string> CheckAnswer(std::span<const uint8_t> answer,
                                                  uint64_t transmit);
    // The host and port of a server setting: "host", "host:port", "[v6]",
    // "[v6]:port" or a bare IPv6 address; `defaultPort` when none is named.
    // Nothing for an empty host or a port outside 1-65535.
    static std::optional<std::pair<std::string, uint16_t>> ParseServer(std::string_view text,
                                                                       uint16_t defaultPort);
    // The date ticks of an answer's transmit time (`seconds` since 1900 and
    // `fraction` in units of 2^-32 s) plus half the round trip, given in
    // `roundTrip` timer ticks of `timerFrequency` ticks per second. Exact for
    // any round trip (no overflow).
    static int64_t ComputeTicks(uint32_t seconds, uint32_t fraction, int64_t roundTrip,
                                int64_t timerFrequency);

    // Forgets the kept component and the answer (tests).
    static void ResetForTests();

  private:
    engine::Routine GetNtpTime();

    Options options_;
    static inline engine::Ref<TimeManager> instance_;
    static inline engine::DateTime syncedTime_{};
};

}  // namespace game
