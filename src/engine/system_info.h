#pragma once
// Device facts the platform services report: the device's identifier and
// whether the network can be reached.
#include <optional>
#include <string>

namespace engine {

class SystemInfo {
  public:
    // A random identifier made on first use and kept in the engine
    // preferences, so it stays the same from run to run.
    static std::string deviceUniqueIdentifier();
    // Whether some network interface other than loopback is up.
    static bool internetReachable();
    // Tests fix the answer of internetReachable (nothing restores the probe).
    static void SetReachabilityOverride(std::optional<bool> reachable);
};

}  // namespace engine
