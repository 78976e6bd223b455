/*
 * Decodes native answers in two steps: the message text is parsed into a code and a payload, then
 * Dowork picks the receiver for that code and runs it on the interface the manager holds at that
 * moment. Pay, redeem and ad payloads are JSON texts of their own and are parsed a second time.
 * Log-in and log-out answers also change the manager's shared IsLogin before their receiver runs.
 * InitCallback has to run first, since it makes the scene object that takes the messages.
 */
#include "sdk/zub_sdk_callback.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/json_input.h"
#include "engine/log.h"
#include "sdk/zub_records.h"
#include "sdk/zub_sdk_manager.h"

namespace game {
namespace {
// Native answers are small objects of plain fields.
constexpr int kMessageDepth = 4;

// Holds the one receiver component; returning a reference lets InitCallback both test and fill it.
// The local static is made at first use, so it does not depend on the initialisation order of
// other globals.
engine::Ref<ZubSDKCallback>& Current() {
    static engine::Ref<ZubSDKCallback> instance;
    return instance;
}

// An int given as a number or as a text of digits (with an optional sign).
std::optional<int> ReadInt(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        // Read as 64 bits so that the range is checked before narrowing: 3000000000 is refused
        // instead of turning into a negative int.
        auto n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return static_cast<int>(n);
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    // An empty text or a lone sign has no digits. At most nine digits keep std::stoi from
    // overflowing, so "1000000000" is refused as a text although the same value passes as a
    // number.
    if (i == s.size() || s.size() - i > 9) return std::nullopt;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
    return std::stoi(s);
}

// Missing and null both give an empty text, so callers cannot tell them apart. Other values that
// are not strings come back as their JSON text: 12 gives "12".
std::string ReadText(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Only the case is forgiven: "True" is true, while "1" or " true" gives no value.
std::optional<bool> ReadBoolText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
    return std::nullopt;
}

// Runs a receiver from a copy: it may replace itself while it runs.
template <class F, class... A>
void Fire(const F& receiver, A&&... args) {
    // Calling an empty std::function throws, so a receiver that nobody has set is skipped.
    if (!receiver) return;
    auto run = receiver;
    run(std::forward<A>(args)...);
}

void Dropped(int type, const char* why) {
    engine::Log::Error(fmt::format("[ZubReceive] answer {} dropped: {}", type, why));
}

}  // namespace

void ZubSDKCallback::InitCallback() {
    // A repeated call keeps the first object, so answers are not split between two objects of the
    // same name.
    if (Current()) return;
    auto* obj = engine::GameObject::Create("ZubReceive");
    Current() = obj->AddComponent<ZubSDKCallback>();
    engine::GameObject::DontDestroyOnLoad(obj);
}

void ZubSDKCallback::OnMessage(std::string_view method, const std::string& text) {
    if (method == "recieveMessageFromAndroid") recieveMessageFromAndroid(text);
}

void ZubSDKCallback::recieveMessageFromAndroid(const std::string& data) {
    auto j = engine::ParseBoundedJson(data, kMessageDepth);
    std::optional<int> type;
    if (j.is_object() && j.contains("type")) type = ReadInt(j["type"]);
    if (!type) {
        engine::Log::Error(
            fmt::format("[ZubReceive] unreadable answer dropped ({} bytes)", data.size()));
        return;
    }
    // The payload may be a text or a nested value: {"type":"5","msg":{"payResult":0}} gives type 5
    // and the text {"payResult":0}, which Dowork parses again.
    Dowork(*type, ReadText(j, "msg"));
}

void ZubSDKCallback::Dowork(int type, const std::string& msg) {
    // Answers may carry account data (log-in, pay, gift, archive): only
    // their code and length are logged.
    engine::Log::Info(fmt::format("[ZubReceive] type:{} msg:{} bytes", type, msg.size()));
    ZubSDKManager* manager = ZubSDKManager::Instance();
    ZubSDKInterface* i = ZubSDKManager::_zubSDKInterface();
    // A number outside the enum, such as 11, may be cast because the underlying type is int; it
    // lands in default and is ignored.
    switch (static_cast<FromAndroid>(type)) {
        case FromAndroid::InitSDKSuccessful:
            Fire(i->OnInitSDKSuccessful);
            break;
        case FromAndroid::InitSDKFail:
            Fire(i->OnInitSDKFail);
            break;
        case FromAndroid::LoginSuccess:
            // Set before the receiver runs, so that a receiver asking the manager already sees the
            // new state. LogOut keeps the same order.
            manager->IsLogin = true;
            Fire(i->OnLoginSuccess, msg);
            break;
        case FromAndroid::LoginFail:
            Fire(i->OnLoginFail);
            break;
        case FromAndroid::Exit:
            break;
        case FromAndroid::PayResult: {
            auto p = engine::ParseBoundedJson(msg, kMessageDepth);
            std::optional<int> code;
            // Only the code is required. Missing ids reach the receiver as empty texts, but
            // without a readable code there is no outcome to report, so the answer is dropped.
            if (p.is_object() && p.contains("payResult")) code = ReadInt(p["payResult"]);
            if (!code) {
                Dropped(type, "no pay result");
                break;
            }
            Fire(i->OnPayResult, *code, ReadText(p, "productId"), ReadText(p, "orderId"));
            break;
        }
        case FromAndroid::onRedeemResult: {
            auto p = engine::ParseBoundedJson(msg, kMessageDepth);
            std::optional<int> number;
            // As with pay, only the number must be readable: {"propNumber":"10"} runs the receiver
            // with 10 and two empty texts.
            if (p.is_object() && p.contains("propNumber")) number = ReadInt(p["propNumber"]);
            if (!number) {
                Dropped(type, "no prop number");
                break;
            }
            Fire(i->OnRedeemResult, *number, ReadText(p, "propType"), ReadText(p, "msg"));
            break;
        }
        case FromAndroid::onResult:
            Fire(i->OnRewardVideo, msg);
            break;
        case FromAndroid::onResourceResult:
            Fire(i->OnResourceResult, msg);
            break;
        case FromAndroid::LogOut:
            manager->IsLogin = false;
            Fire(i->OnLoginOut);
            break;
        case FromAndroid::onSwitchAccount:
            Fire(i->OnSwitchAccount);
            break;
        case FromAndroid::getGameArchive:
            engine::Log::Info(fmt::format("msg::::::::::存档 ({} bytes)", msg.size()));
            Fire(i->OnGameArchiveResult, msg);
            break;
        case FromAndroid::OnSelectResult: {
            auto bar = msg.find('_');
            std::optional<bool> first, second;
            // Exactly one underscore is accepted: "true_false" splits at index 4 into true and
            // false, while "true_false_true" leaves both values unset and is dropped below.
            if (bar != std::string::npos && msg.find('_', bar + 1) == std::string::npos) {
                first = ReadBoolText(msg.substr(0, bar));
                second = ReadBoolText(msg.substr(bar + 1));
            }
            if (!first || !second) {
                Dropped(type, "not two booleans");
                break;
            }
            Fire(i->OnBlockedWordsResult, *first, *second);
            break;
        }
        case FromAndroid::onAdResult: {
            auto p = engine::ParseBoundedJson(msg, kMessageDepth);
            if (!p.is_object()) {
                Dropped(type, "not an ad result");
                break;
            }
            // Fields absent from the answer keep the defaults of AdParams, so each one is
            // overwritten only when the payload brings it.
            AdParams ad;
            ad.platform = "android";
            if (std::string code = ReadText(p, "adCode"); !code.empty()) ad.adCode = code;
            if (p.contains("adSource")) ad.adSource = ReadText(p, "adSource");
            if (p.contains("adType")) {
                // A kind that is present but unreadable drops the whole answer; going on would
                // route it by the default kind to a receiver it was not meant for.
                auto v = ReadInt(p["adType"]);
                if (!v) {
                    Dropped(type, "unreadable ad kind");
                    break;
                }
                ad.adType = *v;
            }
            if (p.contains("adStatus")) {
                auto v = ReadInt(p["adStatus"]);
                if (!v) {
                    Dropped(type, "unreadable ad status");
                    break;
                }
                ad.adStatus = *v;
            }
            if (std::string error = ReadText(p, "error"); !error.empty()) ad.error = error;
            // Points at the interface's own receiver, so one Fire below serves all kinds; it stays
            // null for a kind that is not routed.
            std::function<void(const AdParams&)>* receiver = nullptr;
            switch (ad.adType) {
                case AdParams::AD_TYPE_SPLASH:
                    receiver = &i->OnSplashResult;
                    break;
                case AdParams::AD_TYPE_BANNER:
                    receiver = &i->OnBannerResult;
                    break;
                case AdParams::AD_TYPE_INTERSTITIAL:
                    receiver = &i->OnIntersResult;
                    break;
                case AdParams::AD_TYPE_VIDEO:
                    receiver = &i->OnVideoResult;
                    break;
                case AdParams::AD_TYPE_NATIVEBIG:
                    receiver = &i->OnNativeResult;
                    break;
                case AdParams::AD_TYPE_FLOAT_ICON:
                    receiver = &i->OnFloatIconResult;
                    break;
                default:  // other kinds are not routed
                    break;
            }
            if (receiver) Fire(*receiver, ad);
            break;
        }
        case FromAndroid::ThirdResult:
            Fire(i->OnThirdPartyResult, msg);
            break;
        default:
            break;
    }
}

}  // namespace game
