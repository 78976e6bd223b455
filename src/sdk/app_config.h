#pragma once
// The SDK configuration assets: "ZeltoKilnTool_AppConfig" (the build's
// distribution channel, version and build facts) and
// "ZeltoKilnTool/QVRChannels" (mini-game channel ids). The channel
// credential fields are settings, never part of the asset.
#include <optional>
#include <string>

#include "sdk/sdk_types.h"

namespace game {

struct AppConfigAsset {
    AppChannel CHANNEL = AppChannel::Zub;
    std::string BYTE_DANCE_VIDEO_AD_ID;
    std::string BYTE_DANCE_INTERS_AD_ID;
    std::string VERSION = "1.0.0";
    BuildType BUILD_TYPE = BuildType::Release;
    std::string BUILD_DATE_TIME = "230830";
    int BYTE_DANCE_ANDROID_CHANNEL_ID = -1;
    int DOUYIN_ZSDK_CHANNEL_ID = -1;
    int KUAISHOU_ZSDK_CHANNEL_ID = -1;
    int HUAWEI_ZSDK_CHANNEL_ID = -1;
    int OPPO_ZSDK_CHANNEL_ID = -1;
    std::string KUAISHOU_APP_ID;
    std::string HUAWEI_APP_ID;
    bool KUAISHOU_GE_IS_ON = true;
    bool BYTE_DANCE_GE_IS_ON = true;
    int KUAISHOU_GE_VERSION = 1;
    int BYTE_DANCE_GE_VERSION = 0;

    // Loads the asset afresh (defaults, with one log line, when it is
    // missing or unreadable; a field of the wrong type keeps its default).
    static AppConfigAsset Instance();
    // Tests put a configuration in place of the asset; nothing restores it.
    static void SetOverride(std::optional<AppConfigAsset> config);
};

// One read-only property per field; each read loads the asset again.
struct AppConfig {
    static AppChannel CHANNEL() { return AppConfigAsset::Instance().CHANNEL; }
    static std::string VERSION() { return AppConfigAsset::Instance().VERSION; }
    static BuildType BUILD_TYPE() { return AppConfigAsset::Instance().BUILD_TYPE; }
    static std::string BUILD_DATE_TIME() { return AppConfigAsset::Instance().BUILD_DATE_TIME; }
    static std::string BYTE_DANCE_VIDEO_AD_ID() {
        return AppConfigAsset::Instance().BYTE_DANCE_VIDEO_AD_ID;
    }
    static std::string BYTE_DANCE_INTERS_AD_ID() {
        return AppConfigAsset::Instance().BYTE_DANCE_INTERS_AD_ID;
    }
    static int BYTE_DANCE_ANDROID_CHANNEL_ID() {
        return AppConfigAsset::Instance().BYTE_DANCE_ANDROID_CHANNEL_ID;
    }
    static int DOUYIN_ZSDK_CHANNEL_ID() {
        return AppConfigAsset::Instance().DOUYIN_ZSDK_CHANNEL_ID;
    }
    static int KUAISHOU_ZSDK_CHANNEL_ID() {
        return AppConfigAsset::Instance().KUAISHOU_ZSDK_CHANNEL_ID;
    }
    static int HUAWEI_ZSDK_CHANNEL_ID() {
        return AppConfigAsset::Instance().HUAWEI_ZSDK_CHANNEL_ID;
    }
    static int OPPO_ZSDK_CHANNEL_ID() { return AppConfigAsset::Instance().OPPO_ZSDK_CHANNEL_ID; }
    static std::string KUAISHOU_APP_ID() { return AppConfigAsset::Instance().KUAISHOU_APP_ID; }
    static std::string HUAWEI_APP_ID() { return AppConfigAsset::Instance().HUAWEI_APP_ID; }
    static bool KUAISHOU_GE_IS_ON() { return AppConfigAsset::Instance().KUAISHOU_GE_IS_ON; }
    static bool BYTE_DANCE_GE_IS_ON() { return AppConfigAsset::Instance().BYTE_DANCE_GE_IS_ON; }
    static int KUAISHOU_GE_VERSION() { return AppConfigAsset::Instance().KUAISHOU_GE_VERSION; }
    static int BYTE_DANCE_GE_VERSION() { return AppConfigAsset::Instance().BYTE_DANCE_GE_VERSION; }
    // Credentials of other channels' analytics services: settings, empty by default.
    static std::string KUAISHOU_GE_ACCESS_TOKEN();
    static std::string BYTE_DANCE_GE_ACCESS_TOKEN();
    static std::string BYTE_DANCE_GE_AES_KEY();
};

// The platform's channel id of each mini-game channel.
struct QVRChannels {
    int ByteDanceChannelID = -1;
    int DouyinZSDKChannelID = -1;
    int WechatChannelID = -1;
    int WechatZSDKChannelID = -1;
    int WechatKWPChannelID = -1;
    int OppoChannelID = -1;
    int OppoKWPChannelID = -1;
    int OppoZSDKChannelID = -1;
    int VivoChannelID = -1;
    int VivoKWPChannelID = -1;
    int VivoZSDKChannelID = -1;

    // Loaded on first use; nothing when the asset is missing.
    static const std::optional<QVRChannels>& Instance();
    // The id of the current channel; -1 for other channels or without the asset.
    static int GetChannelID();
};

}  // namespace game
