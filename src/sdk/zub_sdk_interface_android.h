/*
 * Maps the interface's operations onto numbered commands and named queries. Simple operations are
 * forwarded inline with an empty text or their single argument; those that need checks or JSON are
 * defined in the source file. Commands return before any result is known, and results come back
 * through the receivers of the base class. Queries return their answer directly and are asked anew
 * on each call, as nothing is cached here.
 */
#pragma once
// The interface that talks to the native side through the engine's native
// bridge: each command is one call of the activity method
// "ReciveMessageFromKiln" with a code and a text, each flag a typed query.
// A failing call is logged as an error and ignored; a failing query answers
// false or 0, so an ad counts as not ready.
#include "sdk/zub_sdk_interface.h"

namespace game {

// The commands sent to the native side, by code.
enum class SendAndroid {
    // The numbers are the contract with the native side, so an existing one must not change or be
    // reused. Gaps such as 8 to 11 are part of it, which is why each value is written out.
    Login = 1,
    Pay = 2,
    ShowInterVideo = 3,
    BannerAD = 4,
    ShowRewardedVideo = 5,
    Gift = 6,
    payOK = 7,
    Exit = 8,
    ShowSplash = 11,
    getGameObbRes = 12,
    OpenMoment = 13,
    HideBanner = 14,
    getBigNativeFlag = 15,
    hideBigNative = 16,
    checkBigNative = 17,
    OpenMoreGame = 18,
    showBigNative = 19,
    UmCustomEvent = 20,
    switchAccount = 22,
    onLogout = 23,
    UmRegisterEvent = 24,
    setGameArchive = 25,
    getGameArchive = 26,
    showNativeInters = 27,
    setVibrator = 28,
    getBlockedWords = 30,
    ClearGameArchive = 31,
    showHiddenVideo = 32,
    ShowFloatIcon = 34,
    HideFloatIcon = 35,
    SelectmutualPush = 37,
    setUserProperty = 38,
    submitExtraData = 39,
    showProtocol = 40,
    showUserAgreement = 41,
    ShowNativeLucency = 42,
    HideNativeLucency = 43,
    SelectCrossPush = 44,
};

// Operations not overridden here, such as the leaderboard and achievement ones, keep the empty
// bodies of the base and send nothing.
class ZubSDKInterfaceAndroid : public ZubSDKInterface {
  public:
    std::string_view ClassName() const override { return "ZubSDKInterfaceAndroid"; }

    // Sends a code with a text; the commands go this way.
    void SDKCall(std::string_view method, int code, const std::string& text);
    // Calls a native method that takes just a text, without a command code.
    void SDKCall(std::string_view method, const std::string& text);
    // The three queries differ only in the type they ask the bridge for, which must fit the return
    // type of the native method.
    bool QueryBool(std::string_view method);
    int QueryInt(std::string_view method);
    int64_t QueryLong(std::string_view method);
    // The enum keeps callers from passing a bare number; the cast to int happens in this one
    // place.
    void SendMessageToAndroid(SendAndroid code, const std::string& text);

    // Commands without an argument still send an empty text, because the command method takes both
    // a code and a text.
    void Login() override { SendMessageToAndroid(SendAndroid::Login, ""); }
    void Logout() override { SendMessageToAndroid(SendAndroid::onLogout, ""); }
    void switchAccount() override { SendMessageToAndroid(SendAndroid::switchAccount, ""); }
    void submitExtraData(const ZUBUserExtraData& data) override;
    void Exit() override { SendMessageToAndroid(SendAndroid::Exit, ""); }
    void Pay(const ZUBPayParams* params) override;
    // Sends the bare order id rather than JSON, under the command payOK.
    void SetPropDeliveredComplete(const std::string& orderId) override {
        SendMessageToAndroid(SendAndroid::payOK, orderId);
    }
    void Gift(const std::string& code) override { SendMessageToAndroid(SendAndroid::Gift, code); }
    void ShowSplash() override { SendMessageToAndroid(SendAndroid::ShowSplash, ""); }
    // The text goes on unchanged; its form is up to the caller.
    void ShowBanner(const std::string& msg) override {
        SendMessageToAndroid(SendAndroid::BannerAD, msg);
    }
    void HideBanner() override { SendMessageToAndroid(SendAndroid::HideBanner, ""); }
    bool getIntersFlag() override { return QueryBool("getIntersFlag"); }
    // The command's name differs from the operation's: interstitials go out as ShowInterVideo,
    // code 3.
    void ShowInters() override { SendMessageToAndroid(SendAndroid::ShowInterVideo, ""); }
    bool getVideoFlag() override { return QueryBool("getVideoFlag"); }
    void ShowReward() override { SendMessageToAndroid(SendAndroid::ShowRewardedVideo, ""); }
    bool getHiddenVideoFlag() override { return QueryBool("getHiddenVideoFlag"); }
    void ShowHiddenVideo() override { SendMessageToAndroid(SendAndroid::showHiddenVideo, ""); }
    bool getBigNativeFlag() override { return QueryBool("getBigNativeFlag"); }
    void showBigNative() override { SendMessageToAndroid(SendAndroid::showBigNative, ""); }
    void hideBigNative() override { SendMessageToAndroid(SendAndroid::hideBigNative, ""); }
    bool getFloatIconFlag() override { return QueryBool("getFloatIconFlag"); }
    void ShowFloatIcon(float x, float y) override;
    void HideFloatIcon() override { SendMessageToAndroid(SendAndroid::HideFloatIcon, ""); }
    bool getNativeLucencyFlag() override { return QueryBool("getNativeLucencyFlag"); }
    void ShowNativeLucency(float x, float y) override;
    void HideNativeLucency() override { SendMessageToAndroid(SendAndroid::HideNativeLucency, ""); }
    // Numbers travel as decimal text, since the command carries only a string: 3 is sent as "3".
    void CentermutualPush(int value) override {
        SendMessageToAndroid(SendAndroid::SelectmutualPush, std::to_string(value));
    }
    void CrossPushAction(int type) override {
        SendMessageToAndroid(SendAndroid::SelectCrossPush, std::to_string(type));
    }
    // Version and data share one text: "2" and "abc" give "2_abc". Data may hold underscores of
    // its own, but the first underscore marks the joint only while the version has none.
    void setGameArchive(const std::string& version, const std::string& data) override {
        SendMessageToAndroid(SendAndroid::setGameArchive, version + "_" + data);
    }
    void getGameArchive(const std::string& version) override {
        SendMessageToAndroid(SendAndroid::getGameArchive, version);
    }
    void ClearGameArchive(const std::string& version) override {
        SendMessageToAndroid(SendAndroid::ClearGameArchive, version);
    }
    void UmCustomEvent(const std::string& eventId, const std::string& data) override;
    void UmRegisterEvent(const std::string& eventName) override {
        SendMessageToAndroid(SendAndroid::UmRegisterEvent, eventName);
    }
    // The caller must pass finished JSON; it is neither parsed nor checked here, unlike the data
    // of UmCustomEvent.
    void setUserProperty(const std::string& json) override {
        SendMessageToAndroid(SendAndroid::setUserProperty, json);
    }
    void showProtocol() override { SendMessageToAndroid(SendAndroid::showProtocol, ""); }
    void showUserAgreement() override { SendMessageToAndroid(SendAndroid::showUserAgreement, ""); }
    void getGameObbRes(const std::string& version) override {
        SendMessageToAndroid(SendAndroid::getGameObbRes, version);
    }
    void getBlockedWords(const std::string& words) override {
        SendMessageToAndroid(SendAndroid::getBlockedWords, words);
    }
    // Gives 0 when the native side does not answer, the same value as the base default.
    int requestChannelValue() override { return QueryInt("requestChannelValue"); }
    bool isSingleGame() override { return QueryBool("isSingleGame"); }
    bool getCustomSwitch() override { return QueryBool("getCustomSwitch"); }
    // Goes out under the command OpenMoment, code 13.
    void Openforum() override { SendMessageToAndroid(SendAndroid::OpenMoment, ""); }
    // Asked as a 64-bit value, since a time may not fit an int.
    int64_t getNewTime() override { return QueryLong("getNewTime"); }
    void OpenMoreGame() override { SendMessageToAndroid(SendAndroid::OpenMoreGame, ""); }
    bool isSupportExit() override { return QueryBool("isSupportExit"); }
    void setVibrator(int milliseconds) override {
        SendMessageToAndroid(SendAndroid::setVibrator, std::to_string(milliseconds));
    }
};

}  // namespace game
