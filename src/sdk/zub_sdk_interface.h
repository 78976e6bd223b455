/*
 * Joins two directions of traffic in one object: calls go out through the virtual operations, and
 * results come back later, or within the call, through the std::function members. The answer
 * decoder looks up the receivers on the manager's current interface each time an answer arrives.
 * They belong to the object, so an interface that takes the place of another starts with empty
 * ones and must be filled again before its operations are called.
 */
#pragma once
// The second SDK's interface to the native side: the receivers the answer
// decoder runs, and the operations the manager calls. The base operations
// do nothing and answer "not available"; a concrete interface sends them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sdk/zub_records.h"

namespace game {

// Only ClassName is pure, so a concrete interface overrides just what it supports. An operation
// left alone does nothing and runs no receiver; a caller that waits for a result gets none from
// it.
class ZubSDKInterface {
  public:
    // Virtual so that deleting a concrete interface through this base type runs its own
    // destructor.
    virtual ~ZubSDKInterface() = default;
    virtual std::string_view ClassName() const = 0;

    // Receivers, filled by the manager and the adapter.
    std::function<void()> OnInitSDKSuccessful, OnInitSDKFail;
    // Gets the payload of the log-in answer unparsed; it may be empty.
    std::function<void(const std::string&)> OnLoginSuccess;
    std::function<void()> OnLoginFail, OnLoginOut, OnSwitchAccount;
    // The ids are empty when the payment was refused before it was sent, or when the answer lacks
    // them.
    std::function<void(int code, const std::string& productId, const std::string& orderId)>
        OnPayResult;
    std::function<void(int propNumber, const std::string& propType, const std::string& msg)>
        OnRedeemResult;
    std::function<void(const std::string&)> OnResourceResult, OnGameArchiveResult;
    // Fed from a text such as "true_false": the first word becomes requestSucceeded, the second
    // contains.
    std::function<void(bool requestSucceeded, bool contains)> OnBlockedWordsResult;
    std::function<void(const std::string&)> OnThirdPartyResult;
    // The ad's kind selects which one of these runs, and the same AdParams carries the status and
    // any error, so a receiver must look at the status to tell one event from another.
    std::function<void(const AdParams&)> OnSplashResult, OnBannerResult, OnIntersResult,
        OnVideoResult, OnNativeResult, OnFloatIconResult, OnNativeLucencyResult;
    std::function<void(const std::string& code)> OnRewardVideo;

    virtual void Login() {}
    virtual void Logout() {}
    virtual void switchAccount() {}
    virtual void submitExtraData(const ZUBUserExtraData& data) {}
    virtual void Exit() {}
    // `params` may be missing: the pay receiver then gets a failure.
    virtual void Pay(const ZUBPayParams* params) {}
    // Takes the order id that the pay receiver was given, to report that the purchased item has
    // been handed over.
    virtual void SetPropDeliveredComplete(const std::string& orderId) {}
    virtual void Gift(const std::string& code) {}
    virtual void ShowSplash() {}
    virtual void ShowBanner(const std::string& msg) {}
    virtual void HideBanner() {}
    // The flag queries answer at once, unlike the show operations, whose outcome comes through a
    // receiver.
    virtual bool getIntersFlag() { return false; }
    virtual void ShowInters() {}
    virtual bool getVideoFlag() { return false; }
    virtual void ShowReward() {}
    virtual bool getHiddenVideoFlag() { return false; }
    virtual void ShowHiddenVideo() {}
    virtual bool getBigNativeFlag() { return false; }
    virtual void showBigNative() {}
    virtual void hideBigNative() {}
    virtual bool getFloatIconFlag() { return false; }
    virtual void ShowFloatIcon(float x, float y) {}
    virtual void HideFloatIcon() {}
    virtual bool getNativeLucencyFlag() { return false; }
    virtual void ShowNativeLucency(float x, float y) {}
    virtual void HideNativeLucency() {}
    virtual void CentermutualPush(int value) {}
    virtual void CrossPushAction(int type) {}
    virtual void setGameArchive(const std::string& version, const std::string& data) {}
    virtual void getGameArchive(const std::string& version) {}
    virtual void ClearGameArchive(const std::string& version) {}
    virtual void UmCustomEvent(const std::string& eventId, const std::string& data) {}
    virtual void UmRegisterEvent(const std::string& eventName) {}
    virtual void setUserProperty(const std::string& json) {}
    virtual void showProtocol() {}
    virtual void showUserAgreement() {}
    virtual void getGameObbRes(const std::string& version) {}
    virtual void getBlockedWords(const std::string& words) {}
    virtual int requestChannelValue() { return 0; }
    virtual bool isSingleGame() { return false; }
    virtual bool getCustomSwitch() { return false; }
    virtual void Openforum() {}
    // Answers 0 when no time is available, so a caller should not take 0 as a real time.
    virtual int64_t getNewTime() { return 0; }
    virtual void OpenMoreGame() {}
    virtual bool isSupportExit() { return false; }
    virtual void setVibrator(int milliseconds) {}
    virtual void ShowAchievementUI() {}
    virtual void SetAchievementProgress() {}
    virtual void HideAchievementUI() {}
    virtual void ShowLeaderboards() {}
    virtual void SetLeaderboardsProgress() {}
    virtual void HideLeaderboards() {}
    virtual void Rate() {}
    virtual void CopyCommentContent() {}
    virtual void GameCenter() {}
    virtual void CreateShortcut() {}
    virtual void FollowUserProfile() {}
    virtual void showGridGame() {}
    virtual void hideGridGame() {}

    // True when the product id, name and description are all given;
    // otherwise logs the first that is missing.
    bool checkPayParams(const ZUBPayParams& params) const;
};

}  // namespace game
