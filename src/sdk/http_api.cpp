/*
 * Finds the server time and the client IP by walking a queue of endpoints until one gives a usable
 * answer. GetServerInfo fills the queue by region, and TryNext takes one target at a time: an
 * unset address, a failed request or an unreadable answer records its error and moves on, and an
 * empty queue reports the last error. The pending callbacks share the Search and keep it alive
 * between requests. Non-empty IPs go into a cache held by the engine, which GetIp consults before
 * it searches.
 */
#include "sdk/http_api.h"

#include <fmt/format.h>

#include <cmath>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/json_input.h"
#include "engine/net/http_client.h"
#include "engine/settings.h"
#include "sdk/app_config.h"
#include "sdk/zelto_sdk.h"

namespace game {
namespace {
// A server-info answer: an object holding one small object.
constexpr int kServerInfoDepth = 4;

// The IP cache lives as long as the run (the engine).
struct HttpApiCache : engine::System {
    // Set only together with a non-empty ip and not cleared here, so true means that ip can be
    // used.
    bool hasCacheIp = false;
    std::string ip;
};

HttpApiCache& Cache() {
    return engine::Engine::Current().GetSystem<HttpApiCache>();
}

void CacheIp(const std::string& ip) {
    // An answer without an address must not wipe out one found earlier.
    if (ip.empty()) return;
    Cache().hasCacheIp = true;
    Cache().ip = ip;
}

// Decides how an answer is read: Sea from the Date header, Mini and App from JSON, Old from text
// split by a bar.
enum class Source { Sea, Mini, App, Old };

struct Target {
    Source source;
    std::string url;
    // Setting name for the error message when url is empty. It is a bare pointer, so the text must
    // outlive the search, as string literals do.
    const char* setting;
};

// Only a non-object is refused. A missing or wrongly typed field keeps its default, so an empty
// object still counts as an answer, with no IP and zero times.
std::optional<ServerInfo> ReadServerInfo(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    ServerInfo info;
    if (auto it = j.find("clientIp"); it != j.end() && it->is_string())
        info.clientIp = it->get<std::string>();
    if (auto it = j.find("serverTimeMillis"); it != j.end() && it->is_number())
        info.serverTimeMillis = it->get<int64_t>();
    if (auto it = j.find("serverTimeSeconds"); it != j.end() && it->is_number())
        info.serverTimeSeconds = it->get<int64_t>();
    return info;
}

// State of one lookup, owned jointly by the callbacks of its requests; separate lookups share
// nothing but the IP cache.
struct Search {
    std::deque<Target> queue;
    std::string lastError;
    ActionOf<const ServerInfo&> success;
    ActionOf<std::string> fail;
};

void TryNext(std::shared_ptr<Search> s);

// Reads one usable answer; nothing, with the error set, when it is not.
std::optional<ServerInfo> Read(const Target& t, const HttpGetSuccessResult& r, std::string& error) {
    if (t.source == Source::Sea) {
        auto it = r.Header.end();
        // Stops at the first header spelled Date or date.
        for (auto h = r.Header.begin(); h != r.Header.end() && it == r.Header.end(); ++h)
            if (h->first.size() == 4 && (h->first[0] == 'D' || h->first[0] == 'd') &&
                h->first.substr(1) == "ate")
                it = h;
        if (it == r.Header.end()) {
            error = "header no  key:Date";
            return std::nullopt;
        }
        auto seconds = engine::HttpClient::ParseDate(it->second);
        if (!seconds) {
            error = "header Date unreadable: " + it->second;
            return std::nullopt;
        }
        // The header carries whole seconds and no address, so the IP is left empty and nothing is
        // cached. 1700000000 seconds become 1700000000000 milliseconds.
        return ServerInfo{"", *seconds * 1000, *seconds};
    }
    // Tested after the Sea branch, which needs only the header and may have an empty body.
    if (r.Data.empty()) {
        error = t.url + " 域名出错了";
        return std::nullopt;
    }
    if (t.source == Source::Old) {
        auto bar = r.Data.find('|');
        double seconds = 0;
        bool readable = bar != std::string::npos;
        if (readable) {
            std::string number = r.Data.substr(bar + 1);
            char* end = nullptr;
            seconds = std::strtod(number.c_str(), &end);
            // Some number must have been parsed, and it must be finite. The bound keeps seconds *
            // 1000 below 1e18, which fits int64_t; casting a double outside that range is
            // undefined.
            readable = end != number.c_str() && std::isfinite(seconds) && std::fabs(seconds) < 1e15;
        }
        if (!readable) {
            error = t.url + " answered an unreadable server info";
            return std::nullopt;
        }
        // The part before the bar is the IP. A number of 1700000000.5 after it gives 1700000000500
        // milliseconds and 1700000000 seconds, the fraction being cut off.
        std::string ip = r.Data.substr(0, bar);
        CacheIp(ip);
        return ServerInfo{ip, static_cast<int64_t>(std::trunc(seconds * 1000)),
                          static_cast<int64_t>(std::trunc(seconds))};
    }
    auto j = engine::ParseBoundedJson(r.Data, kServerInfoDepth);
    const char* name = t.source == Source::Mini ? "MiniServerInfoResult" : "AppServerInfoResult";
    if (!j.is_object()) {
        error = std::string(name) + " unreadable";
        return std::nullopt;
    }
    // A missing data member and one that is not an object both leave info empty and end in the
    // same error.
    auto data = j.find("data");
    std::optional<ServerInfo> info;
    if (data != j.end()) info = ReadServerInfo(*data);
    if (!info) {
        error = std::string(name) + ".data为空";
        return std::nullopt;
    }
    CacheIp(info->clientIp);
    return info;
}

void TryNext(std::shared_ptr<Search> s) {
    if (s->queue.empty()) {
        RunAction(s->fail, s->lastError);
        return;
    }
    // Copied before the pop, which destroys the queue's own element; the callbacks below need the
    // copy as well.
    Target t = s->queue.front();
    s->queue.pop_front();
    if (t.url.empty()) {
        s->lastError = std::string(t.setting) + " is not set";
        // Each call removes one target before going on, so the chain of calls ends after at most
        // the four that GetServerInfo queues.
        TryNext(s);
        return;
    }
    ZeltoSdk::Instance()->HttpGet(
        t.url,
        [s, t](const HttpGetSuccessResult& r) {
            // Logs the size of the body instead of its text, which may contain the client IP.
            ZeltoSdk::Log(fmt::format("TryGetServerInfo code={}, data={}", r.StatusCode,
                                      "<" + std::to_string(r.Data.size()) + " bytes>"));
            std::string error;
            if (auto info = Read(t, r, error)) {
                RunAction(s->success, *info);
                return;
            }
            s->lastError = error;
            TryNext(s);
        },
        [s](std::string error) {
            s->lastError = std::move(error);
            TryNext(s);
        },
        {}, 60);
}

}  // namespace

std::string HttpApi::Address(const char* hostSetting, const std::string& path) {
    std::string host = engine::Settings::GetString(hostSetting);
    if (host.empty()) return "";
    if (host.find("://") == std::string::npos) host = "https://" + host;
    while (!host.empty() && host.back() == '/') host.pop_back();
    // The paths used here begin with a slash, hence the trimming above: host// and /info join as
    // host/info.
    return host + path;
}

std::string HttpApi::MINI_GAME_SERVER_TIME_URL() {
    return Address("sdk.miniGameServerHost", "/api/game_content/server_info");
}
std::string HttpApi::APP_SERVER_TIME_URL() {
    return Address("sdk.appServerHost", "/inner/user/server_info");
}
std::string HttpApi::OLD_SERVER_TIME_URL() {
    return Address("sdk.publisherApiHost", "/info");
}

bool HttpApi::hasCacheIp() {
    return Cache().hasCacheIp;
}

std::string HttpApi::ip() {
    return Cache().ip;
}

void HttpApi::GetServerInfo(ActionOf<const ServerInfo&> success, ActionOf<std::string> fail) {
    ZeltoSdk::Log("[HttpApi] GetServerInfo..");
    auto s = std::make_shared<Search>();
    s->success = std::move(success);
    s->fail = std::move(fail);
    if (CommonTool::IsSeaApp()) {
        // The root path is enough for these hosts, since only the Date header of the answer is
        // read.
        for (const char* key :
             {"sdk.seaTimeHost1", "sdk.seaTimeHost2", "sdk.seaTimeHost3", "sdk.seaTimeHost4"})
            s->queue.push_back({Source::Sea, Address(key, "/"), key});
    } else {
        // The order is the preference: a later endpoint is asked only after the ones before it
        // gave nothing usable.
        s->queue.push_back({Source::Mini, MINI_GAME_SERVER_TIME_URL(), "sdk.miniGameServerHost"});
        s->queue.push_back({Source::App, APP_SERVER_TIME_URL(), "sdk.appServerHost"});
        s->queue.push_back({Source::Old, OLD_SERVER_TIME_URL(), "sdk.publisherApiHost"});
    }
    TryNext(s);
}

void HttpApi::GetNTP(ActionOf<int64_t> success, ActionOf<std::string> fail) {
    GetServerInfo([success](const ServerInfo& info) { RunAction(success, info.serverTimeSeconds); },
                  fail);
}

void HttpApi::GetIp(ActionOf<std::string> success, ActionOf<std::string> fail) {
    if (hasCacheIp()) {
        RunAction(success, ip());
        return;
    }
    // Sea answers hold no client IP, so a search could only end in an empty string; that is given
    // at once, as a success.
    if (CommonTool::IsSeaApp()) {
        RunAction(success, std::string());
        return;
    }
    GetServerInfo([success](const ServerInfo& info) { RunAction(success, info.clientIp); }, fail);
}

bool CommonTool::IsSeaApp() {
    bool flag = false;
    switch (AppConfig::CHANNEL()) {
        case AppChannel::Zub:
        case AppChannel::Android_Light:
            // These two channels do not settle the question alone; the channel name from the
            // facade does.
            flag = ZeltoSdk::Instance()->GetChannelName() == ChannelName::HuaWei_Sea;
            break;
        case AppChannel::Google:
        case AppChannel::IOSOverseas:
        case AppChannel::QYBGoogle:
        case AppChannel::IOS_TOLM_Sea:
            flag = true;
            break;
        // A channel not listed above counts as not overseas.
        default:
            break;
    }
    ZeltoSdk::Log(fmt::format("[CommonTool] IsSeaApp flag = {}", CsBool(flag)));
    return flag;
}

// Chains the IP lookup, the geo request and the parsing. The one fail action serves each stage: no
// IP, no geo host, a failed request or an unreadable answer. For a sea app neither getIp nor get
// is called, so no host needs to be set.
void HttpApi::GetArea(bool seaApp, GetIpFn getIp, HttpGetFn get, ActionOf<const AreaData&> success,
                      ActionOf<std::string> fail) {
    if (seaApp) {
        AreaData area;
        area.country = "海外";
        area.ip = "127.0.0.1";
        area.code = 200;
        area.desc = "success";
        RunAction(success, area);
        return;
    }
    getIp(
        [get, success, fail](std::string ip) {
            std::string base = Address("sdk.ipGeoHost", "/json");
            if (base.empty()) {
                RunAction(fail, "sdk.ipGeoHost is not set");
                return;
            }
            // The address came from a server: it goes into the query escaped.
            get(
                base + "?ip=" + engine::HttpClient::Escape(ip.empty() ? "127.0.0.1" : ip),
                [success, fail](const HttpGetSuccessResult& r) {
                    if (auto area = AreaDataFromJson(r.Data))
                        RunAction(success, *area);
                    else
                        RunAction(fail, "unreadable area answer");
                },
                fail);
        },
        fail);
}

}  // namespace game
