/*
 * Plays the native side's part locally: log-in, log-out and rewarded videos run their receivers
 * inside the call itself. Receivers must therefore be set beforehand, and they run before the
 * operation returns.
 */
#include "sdk/zub_sdk_interface_no_ad.h"

#include "engine/credentials.h"
#include "engine/log.h"

namespace game {

void ZubSDKInterfaceNoAd::Login() {
    engine::Log::Info("登录");
    if (OnLoginSuccess) OnLoginSuccess("");
}

void ZubSDKInterfaceNoAd::Logout() {
    engine::Log::Info("登出");
    if (OnLoginOut) OnLoginOut();
}

// Reports through the same receiver that a native onResult answer would run, with the text "1".
void ZubSDKInterfaceNoAd::ShowReward() {
    if (OnRewardVideo) OnRewardVideo("1");
}

void ZubSDKInterfaceNoAd::submitExtraData(const ZUBUserExtraData& data) {
    // The role id is the device's id: only its first characters are logged.
    ZUBUserExtraData shown = data;
    shown.roleID = engine::MaskCredential(shown.roleID);
    engine::Log::Info("提交游戏中角色数据：" + shown.ToJson().dump());
}

int64_t ZubSDKInterfaceNoAd::getNewTime() {
    engine::Log::Warning("ZubSDKInterfaceNoAd.getNewTime is not implemented; answering 0");
    return 0;
}

void ZubSDKInterfaceNoAd::CrossPushAction(int type) {
    engine::Log::Warning("ZubSDKInterfaceNoAd.CrossPushAction is not implemented; ignored");
}

}  // namespace game
