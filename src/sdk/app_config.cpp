/*
 * Reads the two SDK configuration assets into plain structs and picks the channel id for the
 * current build. Both go through LoadObject, which accepts only a JSON object, and then Read,
 * which fills one field at a time over its default. They differ in lifetime: AppConfigAsset is
 * parsed again at every request unless an override is set, while QVRChannels is loaded once and
 * kept. GetChannelID joins the two, and the credentials come from the settings instead.
 */
#include "sdk/app_config.h"

#include <nlohmann/json.hpp>

#include "engine/json_input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"

namespace game {
namespace {
// The configuration asset is one flat object.
constexpr int kAppConfigDepth = 2;

// Held in a function so that it is constructed on first use, whatever the order of static
// initialization.
std::optional<AppConfigAsset>& Override() {
    static std::optional<AppConfigAsset> value;
    return value;
}

// Leaves `out` untouched when the key is missing or its type does not fit, so the struct's
// defaults survive. Numbers must be JSON integers: 3 is taken, 3.0 and "3" are not. An enum takes
// the integer without a range check, so code that switches on it needs a default case.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->template get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (it->is_number_integer()) out = static_cast<T>(it->template get<int>());
    } else {
        if (it->is_number_integer()) out = it->template get<T>();
    }
}

// A missing asset, unparsable text and a top-level value other than an object all give the same
// empty result.
std::optional<nlohmann::json> LoadObject(const char* name) {
    auto text = engine::Resources::LoadText(name);
    if (!text) return std::nullopt;
    auto j = engine::ParseBoundedJson(*text, kAppConfigDepth);
    if (!j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

AppConfigAsset AppConfigAsset::Instance() {
    // The override is checked before any loading, so the asset is not touched while one is set.
    if (Override()) return *Override();
    AppConfigAsset a;
    auto j = LoadObject("ZeltoKilnTool_AppConfig");
    if (!j) {
        // Each AppConfig property read comes through here, so without this flag a missing asset
        // would log an error at every read.
        static bool told = false;
        if (!told) engine::Log::Error("ZeltoKilnTool_AppConfig is missing or unreadable; defaults");
        told = true;
        return a;
    }
    Read(*j, "CHANNEL", a.CHANNEL);
    Read(*j, "BYTE_DANCE_VIDEO_AD_ID", a.BYTE_DANCE_VIDEO_AD_ID);
    Read(*j, "BYTE_DANCE_INTERS_AD_ID", a.BYTE_DANCE_INTERS_AD_ID);
    Read(*j, "VERSION", a.VERSION);
    Read(*j, "BUILD_TYPE", a.BUILD_TYPE);
    Read(*j, "BUILD_DATE_TIME", a.BUILD_DATE_TIME);
    Read(*j, "BYTE_DANCE_ANDROID_CHANNEL_ID", a.BYTE_DANCE_ANDROID_CHANNEL_ID);
    Read(*j, "DOUYIN_ZSDK_CHANNEL_ID", a.DOUYIN_ZSDK_CHANNEL_ID);
    Read(*j, "KUAISHOU_ZSDK_CHANNEL_ID", a.KUAISHOU_ZSDK_CHANNEL_ID);
    Read(*j, "HUAWEI_ZSDK_CHANNEL_ID", a.HUAWEI_ZSDK_CHANNEL_ID);
    Read(*j, "OPPO_ZSDK_CHANNEL_ID", a.OPPO_ZSDK_CHANNEL_ID);
    Read(*j, "KUAISHOU_APP_ID", a.KUAISHOU_APP_ID);
    Read(*j, "HUAWEI_APP_ID", a.HUAWEI_APP_ID);
    Read(*j, "KUAISHOU_GE_IS_ON", a.KUAISHOU_GE_IS_ON);
    Read(*j, "BYTE_DANCE_GE_IS_ON", a.BYTE_DANCE_GE_IS_ON);
    Read(*j, "KUAISHOU_GE_VERSION", a.KUAISHOU_GE_VERSION);
    Read(*j, "BYTE_DANCE_GE_VERSION", a.BYTE_DANCE_GE_VERSION);
    return a;
}

void AppConfigAsset::SetOverride(std::optional<AppConfigAsset> config) {
    Override() = std::move(config);
}

std::string AppConfig::KUAISHOU_GE_ACCESS_TOKEN() {
    return engine::Settings::GetString("sdk.kuaishouGeAccessToken");
}
std::string AppConfig::BYTE_DANCE_GE_ACCESS_TOKEN() {
    return engine::Settings::GetString("sdk.byteDanceGeAccessToken");
}
std::string AppConfig::BYTE_DANCE_GE_AES_KEY() {
    return engine::Settings::GetString("sdk.byteDanceGeAesKey");
}

// The result is cached even when loading fails, so an asset that was missing at the first call
// stays missing for the whole run. AppConfigAsset::SetOverride does not change these ids, only the
// channel used to choose among them.
const std::optional<QVRChannels>& QVRChannels::Instance() {
    static const std::optional<QVRChannels> loaded = [] {
        auto j = LoadObject("ZeltoKilnTool/QVRChannels");
        if (!j) return std::optional<QVRChannels>();
        QVRChannels q;
        Read(*j, "ByteDanceChannelID", q.ByteDanceChannelID);
        Read(*j, "DouyinZSDKChannelID", q.DouyinZSDKChannelID);
        Read(*j, "WechatChannelID", q.WechatChannelID);
        Read(*j, "WechatZSDKChannelID", q.WechatZSDKChannelID);
        Read(*j, "WechatKWPChannelID", q.WechatKWPChannelID);
        Read(*j, "OppoChannelID", q.OppoChannelID);
        Read(*j, "OppoKWPChannelID", q.OppoKWPChannelID);
        Read(*j, "OppoZSDKChannelID", q.OppoZSDKChannelID);
        Read(*j, "VivoChannelID", q.VivoChannelID);
        Read(*j, "VivoKWPChannelID", q.VivoKWPChannelID);
        Read(*j, "VivoZSDKChannelID", q.VivoZSDKChannelID);
        return std::optional<QVRChannels>(q);
    }();
    return loaded;
}

// Returns -1 in three cases: no asset, a channel not listed here, or a listed channel whose id the
// asset leaves out. The Android and iOS variants of a channel share one id.
int QVRChannels::GetChannelID() {
    const auto& q = Instance();
    if (!q) return -1;
    switch (AppConfig::CHANNEL()) {
        case AppChannel::ByteDanceMiniGame:
        case AppChannel::ByteDanceMiniGameIOS:
            return q->ByteDanceChannelID;
        case AppChannel::Douyin_ZSDK_Android:
        case AppChannel::Douyin_ZSDK_IOS:
            return q->DouyinZSDKChannelID;
        case AppChannel::WeChat:
            return q->WechatChannelID;
        case AppChannel::WeChat_ZSDK:
            return q->WechatZSDKChannelID;
        case AppChannel::WeChat_KWP:
            return q->WechatKWPChannelID;
        case AppChannel::OppoMini:
            return q->OppoChannelID;
        case AppChannel::Oppo_KWP:
            return q->OppoKWPChannelID;
        case AppChannel::Oppo_ZSDK:
            return q->OppoZSDKChannelID;
        case AppChannel::VivoMini:
            return q->VivoChannelID;
        case AppChannel::Vivo_KWP:
            return q->VivoKWPChannelID;
        case AppChannel::Vivo_ZSDK:
            return q->VivoZSDKChannelID;
        default:
            return -1;
    }
}

}  // namespace game
