#pragma once
// Asks an NTP server for the current time once per run and keeps the answer.
// A component placed in the first scene: the first one created stays for the
// whole run, later ones remove their object. Nothing in the game reads the
// answer yet; every timer uses the device clock.
//
// The host is the setting "net.ntpHost" (empty by default: then nothing is
// sent). The exchange is a plain SNTP request over UDP; the main thread never
// waits for the answer. A lost or failed answer is asked again a few times,
// with growing pauses, then given up.
#include <array>
#include <cstdint>
#include <string>

#include "engine/datetime.h"
#include "engine/object.h"

namespace game {

class TimeManager : public engine::Component {
  public:
    // Editor-filled fields; the defaults are the game's.
    struct Options {
        std::string host;  // empty: the setting "net.ntpHost"
        uint16_t port = 123;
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
    // Leap indicator 0, version 7, mode 3 (client), then zeros.
    static std::array<uint8_t, PacketSize> MakeRequest();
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
