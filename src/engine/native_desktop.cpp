/*
 * Answers the game's native commands on a machine without ads, store or account service. Call maps
 * a command code to an answer code, and Answer wraps the text in an envelope and hands it to the
 * sender the bridge installed. The ad paths go through the virtual ShowAd, ShowRewardedVideo and
 * AdsPresent, so a subclass can change the ad behaviour and keep the rest of the command table.
 */
#include "engine/native_desktop.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/json_input.h"
#include "engine/log.h"

namespace engine {
namespace {
// Command parameters are one flat object.
constexpr int kCommandDepth = 2;

constexpr std::string_view kCommandMethod = "ReciveMessageFromKiln";
constexpr std::string_view kEventMethod = "ReportEvent";

}  // namespace

void DesktopNative::Answer(int type, const std::string& msg) const {
    // msg stays a string even when it holds JSON, so for ad, payment and gift answers the receiver
    // parses twice: first the envelope, then msg.
    nlohmann::json j = {{"type", type}, {"msg", msg}};
    Send("ZubReceive", "recieveMessageFromAndroid", j.dump());
}

void DesktopNative::AnswerAd(int kind, int status, const std::string& error) const {
    nlohmann::json j = {
        {"adCode", "desktop"}, {"adSource", "desktop"}, {"adType", kind}, {"adStatus", status}};
    // The error key is left out, not sent empty, when there is nothing to report.
    if (!error.empty()) j["error"] = error;
    Answer(14, j.dump());
}

void DesktopNative::ShowAd(int kind) {
    AnswerAd(kind, kShowFailed, "no ad network on this device");
}

void DesktopNative::ShowRewardedVideo() {
    // Rewarded videos have their own hook, yet end in the same failed answer as other ads unless a
    // subclass overrides one of the two.
    ShowAd(kVideo);
}

bool DesktopNative::Call(std::string_view method, int code, const std::string& text) {
    // False is reserved for an unknown method name. An unknown code under the right name still
    // returns true.
    if (method != kCommandMethod) return false;
    Log::Infof("[{}] command {} ({} bytes)", name(), code, text.size());
    switch (code) {
        case 1:  // log-in: the desktop player has no channel account to check
            Answer(2, "");
            break;
        case 2: {  // pay: there is no store
            auto params = ParseBoundedJson(text, kCommandDepth);
            std::string productId;
            // The text comes from the caller, so shape and type are checked before get, which
            // throws on a non-string. With bad parameters productId stays empty and the failure
            // answer still goes out, so the caller isn't left waiting.
            if (params.is_object() && params.contains("productId") &&
                params["productId"].is_string())
                productId = params["productId"].get<std::string>();
            nlohmann::json answer = {{"payResult", 1}, {"productId", productId}, {"orderId", ""}};
            Answer(5, answer.dump());
            break;
        }
        case 3:
            ShowAd(kInterstitial);
            break;
        case 4:
            ShowAd(kBanner);
            break;
        case 5:
        case 32:
            ShowRewardedVideo();
            break;
        case 6: {  // gift code: nothing to redeem here
            nlohmann::json answer = {{"propNumber", 0}, {"propType", ""}, {"msg", "fail"}};
            Answer(6, answer.dump());
            break;
        }
        case 8:
            Application::Quit();
            break;
        case 11:
            ShowAd(kSplash);
            break;
        case 12:  // packaged resources: none
            Answer(8, "");
            break;
        case 19:
            ShowAd(kNativeBig);
            break;
        case 23:
            Answer(9, "");
            break;
        case 25:
        case 26:
        case 31:  // no archive on this side
            Answer(12, "");
            break;
        case 30:  // no word check on this side: the request did not succeed
            Answer(13, "false_false");
            break;
        case 34:
            ShowAd(kFloatIcon);
            break;
        case 42:
            ShowAd(kNativeLucency);
            break;
        default:  // hides, events, settings pages: nothing to answer
            break;
    }
    return true;
}

bool DesktopNative::Call(std::string_view method, const std::string& text) {
    if (method != kEventMethod) return false;
    // The event is dropped, but true tells the caller that the method is known.
    return true;  // events stay on the device
}

std::optional<bool> DesktopNative::QueryBool(std::string_view method) {
    if (method == "getVideoFlag" || method == "getIntersFlag" || method == "getHiddenVideoFlag" ||
        method == "getBigNativeFlag" || method == "getFloatIconFlag" ||
        method == "getNativeLucencyFlag")
        return AdsPresent();
    if (method == "isSupportExit" || method == "isSingleGame" || method == "getCustomSwitch")
        return false;
    return std::nullopt;
}

std::optional<int> DesktopNative::QueryInt(std::string_view method) {
    if (method == "requestChannelValue") return -1;  // no sub-channel
    return std::nullopt;
}

std::optional<int64_t> DesktopNative::QueryLong(std::string_view method) {
    // Milliseconds since the Unix epoch from the wall clock, which can jump when the system time
    // is changed; it is not a timer.
    if (method == "getNewTime")
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    return std::nullopt;
}

}  // namespace engine
