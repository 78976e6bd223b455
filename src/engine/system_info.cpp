/*
 * Answers from stored state first, the identifier from Prefs and the reachability from an
 * override, and works the answer out only when there is none.
 */
#include "engine/system_info.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <random>

#include "engine/prefs.h"

namespace engine {
namespace {

constexpr const char* kDeviceIdKey = "deviceUniqueIdentifier";

std::optional<bool>& ReachabilityOverride() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    std::string id = Prefs::GetString(kDeviceIdKey);
    // A stored value of any other length, an empty one included, is replaced by 32 random hex
    // digits of 4 bits each.
    if (id.size() == 32) return id;
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    id.clear();
    for (int i = 0; i < 32; ++i) id.push_back(kHex[rd() & 15u]);
    Prefs::SetString(kDeviceIdKey, id);
    return id;
}

bool SystemInfo::internetReachable() {
    if (ReachabilityOverride()) return *ReachabilityOverride();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // No host is contacted: the scan stops at the first interface that qualifies.
    for (ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
             !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

void SystemInfo::SetReachabilityOverride(std::optional<bool> reachable) {
    // An empty optional lets the interface scan answer again.
    ReachabilityOverride() = reachable;
}

}  // namespace engine
