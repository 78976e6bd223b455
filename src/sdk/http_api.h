#pragma once
// Server time and the device's public IP address, found by asking a list of
// server-info endpoints in turn through the facade's HTTP GET. Every host is
// a setting, empty by default; an address whose host is not set fails at
// once and the next one is tried.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sdk_records.h"
#include "sdk/sdk_types.h"

namespace game {

struct ServerInfo {
    std::string clientIp;
    int64_t serverTimeMillis = 0;
    int64_t serverTimeSeconds = 0;
};

struct MiniServerInfoResult {
    bool succeed = false;
    int code = 0;
    std::string codeMsg;
    std::optional<ServerInfo> data;
};

struct AppServerInfoResult {
    int code = 0;
    std::string msg, detail;
    std::optional<ServerInfo> data;
};

class HttpApi {
  public:
    // The three server-info addresses, built from their host settings
    // ("sdk.miniGameServerHost", "sdk.appServerHost", "sdk.publisherApiHost");
    // empty while the host is not set.
    static std::string MINI_GAME_SERVER_TIME_URL();
    static std::string APP_SERVER_TIME_URL();
    static std::string OLD_SERVER_TIME_URL();

    static void GetNTP(ActionOf<int64_t> success, ActionOf<std::string> fail);
    static void GetIp(ActionOf<std::string> success, ActionOf<std::string> fail);
    static void GetServerInfo(ActionOf<const ServerInfo&> success, ActionOf<std::string> fail);

    // The last non-empty client IP an answer gave, kept for the run.
    static bool hasCacheIp();
    static std::string ip();

    // "https://" + host + path for a host setting ("host", "host:port" or a
    // base address with its scheme); empty while the setting is empty.
    static std::string Address(const char* hostSetting, const std::string& path);

    // The device's area: a fixed overseas answer for a sea app; otherwise the
    // answer of "sdk.ipGeoHost" for the IP that getIp finds, fetched by get.
    using GetIpFn = std::function<void(ActionOf<std::string>, ActionOf<std::string>)>;
    using HttpGetFn = std::function<void(
        const std::string& url, ActionOf<const HttpGetSuccessResult&>, ActionOf<std::string>)>;
    static void GetArea(bool seaApp, GetIpFn getIp, HttpGetFn get,
                        ActionOf<const AreaData&> success, ActionOf<std::string> fail);
};

class CommonTool {
  public:
    // Whether the build counts as an overseas app (by channel; for the Zub
    // channel by the native side's sub-channel).
    static bool IsSeaApp();
};

}  // namespace game
