/*
 * Turns operations into bridge calls with a code and a text, and flags into typed queries.
 * Commands pass through SendMessageToAndroid into the SDKCall that takes a code, so sending and
 * failure logging sit in one place. Structured arguments are serialised to JSON here, and payments
 * are checked before anything is sent.
 */
#include "sdk/zub_sdk_interface_android.h"

#include <fmt/format.h>

#include "engine/json_input.h"
#include "engine/log.h"
#include "engine/native_bridge.h"

namespace game {
namespace {
// Event data goes on to the native side as it is.
constexpr int kEventDataDepth = 8;

// Has to match the activity's method name letter for letter; otherwise each command fails with a
// log line.
constexpr std::string_view kCommandMethod = "ReciveMessageFromKiln";
}  // namespace

void ZubSDKInterfaceAndroid::SDKCall(std::string_view method, int code, const std::string& text) {
    if (!engine::NativeBridge::Current().Call(method, code, text))
        engine::Log::Errorf("SDKCall {}({}) failed: the native side has no such method", method,
                            code);
}

void ZubSDKInterfaceAndroid::SDKCall(std::string_view method, const std::string& text) {
    if (!engine::NativeBridge::Current().Call(method, text))
        engine::Log::Errorf("SDKCall {} failed: the native side has no such method", method);
}

// An absent answer is logged and becomes false, so the caller cannot tell it from a real false;
// only the log shows the difference.
bool ZubSDKInterfaceAndroid::QueryBool(std::string_view method) {
    auto v = engine::NativeBridge::Current().QueryBool(method);
    if (!v) engine::Log::Errorf("SDKCall<bool> {} failed: no answer", method);
    return v.value_or(false);
}

int ZubSDKInterfaceAndroid::QueryInt(std::string_view method) {
    auto v = engine::NativeBridge::Current().QueryInt(method);
    if (!v) engine::Log::Errorf("SDKCall<int> {} failed: no answer", method);
    return v.value_or(0);
}

int64_t ZubSDKInterfaceAndroid::QueryLong(std::string_view method) {
    auto v = engine::NativeBridge::Current().QueryLong(method);
    if (!v) engine::Log::Errorf("SDKCall<long> {} failed: no answer", method);
    return v.value_or(0);
}

void ZubSDKInterfaceAndroid::SendMessageToAndroid(SendAndroid code, const std::string& text) {
    SDKCall(kCommandMethod, static_cast<int>(code), text);
}

void ZubSDKInterfaceAndroid::submitExtraData(const ZUBUserExtraData& data) {
    SendMessageToAndroid(SendAndroid::submitExtraData, data.ToJson().dump());
}

// Both refusals run the pay receiver with code 1 and empty ids before this method returns, so a
// caller must be ready for the result inside the call. A valid request returns with no result yet;
// that comes with the PayResult answer.
void ZubSDKInterfaceAndroid::Pay(const ZUBPayParams* params) {
    if (!params) {
        engine::Log::Info("支付失败，支付的信息 ZUBPayParams 为空");
        if (OnPayResult) OnPayResult(1, "", "");
        return;
    }
    if (!checkPayParams(*params)) {
        engine::Log::Info("支付失败，请检查必传参数是否正确");
        if (OnPayResult) OnPayResult(1, "", "");
        return;
    }
    SendMessageToAndroid(SendAndroid::Pay, params->ToJson().dump());
}

void ZubSDKInterfaceAndroid::ShowFloatIcon(float x, float y) {
    // The ordered type keeps the keys as written: 0.5 and 0.25 give {"PosX":0.5,"PosY":0.25}.
    nlohmann::ordered_json j = {{"PosX", x}, {"PosY", y}};
    SendMessageToAndroid(SendAndroid::ShowFloatIcon, j.dump());
}

void ZubSDKInterfaceAndroid::ShowNativeLucency(float x, float y) {
    nlohmann::ordered_json j = {{"PosX", x}, {"PosY", y}};
    SendMessageToAndroid(SendAndroid::ShowNativeLucency, j.dump());
}

void ZubSDKInterfaceAndroid::UmCustomEvent(const std::string& eventId, const std::string& data) {
    nlohmann::ordered_json j = {{"eventId", eventId}};
    // Empty data leaves the key out. Data {"level":3} is nested as an object, not as a quoted
    // text, while plain abc becomes the string "abc".
    if (!data.empty()) {
        auto parsed = engine::ParseBoundedJson<nlohmann::ordered_json>(data, kEventDataDepth);
        // Data that is not JSON goes as its text rather than being lost.
        j["data"] = parsed.is_discarded() ? nlohmann::ordered_json(data) : parsed;
    }
    SendMessageToAndroid(SendAndroid::UmCustomEvent, j.dump());
}

}  // namespace game
