/*
 * Answers each flag with a constant, so callers can follow their usual paths without a native
 * side. Operations not overridden fall back to the empty bodies of the base.
 */
#pragma once
// The interface of builds without ads: sends nothing; videos reward at once.
#include "sdk/zub_sdk_interface.h"

namespace game {

class ZubSDKInterfaceNoAd : public ZubSDKInterface {
  public:
    std::string_view ClassName() const override { return "ZubSDKInterfaceNoAd"; }

    // Ready at any time, so a caller that checks the flag goes on to ShowReward, which rewards at
    // once.
    bool getVideoFlag() override { return true; }
    bool getIntersFlag() override { return true; }
    bool getHiddenVideoFlag() override { return true; }
    bool getBigNativeFlag() override { return true; }
    bool isSupportExit() override { return true; }
    bool isSingleGame() override { return true; }
    // Kinds answering false are reported as not ready, so callers that check first do not try to
    // show them.
    bool getFloatIconFlag() override { return false; }
    bool getNativeLucencyFlag() override { return false; }
    bool getCustomSwitch() override { return false; }
    int requestChannelValue() override { return 0; }

    void Login() override;
    void Logout() override;
    void ShowReward() override;
    void submitExtraData(const ZUBUserExtraData& data) override;
    int64_t getNewTime() override;
    void CrossPushAction(int type) override;
};

}  // namespace game
