#pragma once
// The second SDK's manager: the one object the channel adapter calls. It
// keeps the game's actions for each ad kind and hands the work to the
// interface object chosen once (per run) from the scene's GameSetting.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/object.h"
#include "sdk/sdk_types.h"
#include "sdk/zub_records.h"
#include "sdk/zub_sdk_interface.h"

namespace game {

class ZubSDKManager : public engine::Component {
  public:
    static constexpr const char* kVersion = "1.4.0";

    // Made on first use on a persistent object "ZubSDKManager", together
    // with the answer receiver "ZubReceive".
    static ZubSDKManager* Instance();
    // The interface, chosen on first use: NoAd, else the Android bridge.
    // Every read logs the interface's class name.
    static ZubSDKInterface* _zubSDKInterface();
    // The interface if one was chosen in this run; never makes one.
    static ZubSDKInterface* ExistingInterface();

    bool IsLogin = false;

    void Login();
    void LogOut();
    void SwitchAccount();
    void submitExtraData(const ZUBUserExtraData& data);
    void Exit();
    void Pay(const ZUBPayParams* params);
    // Runs `success` for result code 0, `fail` for any other, then pays.
    void PayCall(const ZUBPayParams& params, ActionOf<const ZUBPayParams&> success,
                 ActionOf<const ZUBPayParams&> fail);
    void SetPropDeliveredComplete(const std::string& orderId);
    void GetGift(const std::string& code);
    void HidenBanner();
    void HidenBigNative();
    void HidenFloatIcon();
    void HideNativeLucency();
    void OpenMoreGame();
    void showProtocol();
    void showUserAgreement();
    void setOpenforum();
    void setVibrator(int milliseconds);
    void CrossPushAction(int type);
    void SelectmutualPush();
    void CentermutualPush();
    void HiddenMutualPush();

    bool IsVideoFlag();
    bool IsInterFlag();
    bool IsHiddenVideoFlag();
    bool IsBigNativeFlag();
    bool getFloatIconFlag();
    bool getNativeLucencyFlag();
    bool isSupportExit();
    bool isSingleGame();
    bool getCustomSwitch();
    int RequestChannelValue();
    int64_t getNewTime();

    // Ad shows; each replaces the receiver of its kind, so an answer goes to
    // the newest request.
    void ShowSplash(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                    Action OnAdClosed);
    void ShowBanner(const std::string& msg, Action onAdShowSuccess, Action onAdShowFailed,
                    Action onAdClicked, Action OnAdClosed);
    void ShowInters(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                    Action OnAdClosed);
    void ShowBigNative(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                       Action OnAdClosed);
    void ShowFloatIcon(float x, float y, Action onAdShowSuccess, Action onAdShowFailed,
                       Action onAdClicked, Action OnAdClosed);
    void ShowNativeLucency(float x, float y, Action onAdShowSuccess, Action onAdShowFailed,
                           Action onAdClicked, Action OnAdClosed);
    // A rewarded video: with one ready, game time stands still until the
    // native side answers (the reward answer, or a failed show); the first
    // answer runs `success` or `fail` once and restores time scale 1.
    // With none ready: the show-failed action, the toast "暂时没有广告！" and `fail`.
    void ShowReward(Action success, Action fail, Action onAdShowSuccess, Action onAdShowFailed,
                    Action onAdClicked, Action OnAdClosed);
    void ShowHidenVideo(Action success, Action fail, Action onAdShowSuccess, Action onAdShowFailed,
                        Action onAdClicked, Action OnAdClosed);

    void SetGameArchive(const std::string& id, const std::string& data,
                        ActionOf<std::string> callback);
    void GetGameArchive(const std::string& id, ActionOf<std::string> callback);
    void ClearGameArchive(const std::string& id, ActionOf<std::string> callback);
    void getGameObbRes(const std::string& version, ActionOf<std::string> callback);
    void GetBlockedWords(const std::string& text, ActionOf<bool, bool> callback);

    void UmCustomeEvent(const std::string& eventId);
    void UmCustomeEvents(const std::string& eventId, const std::string& label);
    void UmCustomeEventDictionary(const std::string& eventId,
                                  const std::map<std::string, std::string>& data);

    int getWidth();
    int getHeight();

    // The manager ends with the run: losing it quits the application. (On
    // Android the back and Home keys send Exit; the desktop's back key
    // belongs to the screen stack.)
    void OnDestroy() override;

  private:
    void ShowVideoKind(bool hidden, bool ready, Action success, Action fail, Action onAdShowSuccess,
                       Action onAdShowFailed, Action onAdClicked, Action OnAdClosed);
};

}  // namespace game
