#pragma once
// The channel adapter of the channel Zub: turns the facade's operations into
// calls of the second SDK's manager, which talks to the native side. It
// overrides log-in, the ads, exit, channel name, more games, pay, gift and
// analytics; everything else keeps the base defaults. Initialisation and
// log-in answer success at once, without waiting for the native side.
#include "sdk/action_handler.h"
#include "sdk/base_sdk.h"

namespace game {

// A handle on the platform's current activity: calls one of its methods.
class AndroidKilnPlayerInstance {
  public:
    void Call(const std::string& methodName, const std::string& text) const;
};

class ZubSdk : public BaseSdk {
  public:
    ~ZubSdk() override;

    void OnCreate() override;
    void InitSdk(Action success, Action fail) override;
    void Login(Action success, Action fail) override;
    void ShowVideo(std::string sceneName, Action success, Action fail) override;
    bool HasVideo() override;
    bool HasInters() override;
    void ShowInters(std::string scene, Action onClose) override;
    void ShowBanner(BannerType type) override;
    void HideBanner() override;
    bool HasBigNative() override;
    void HideBigNative() override;
    void ShowBigNative(std::string scene) override;
    void ShowFloatIconAd(float posX, float posY) override;
    void HideFloatIcon() override;
    bool IsSupportExitRetention() override;
    void PopUpExitRetention() override;
    bool HasExit() override;
    void Exit() override;
    ChannelName GetChannelName() override;
    bool HasGameCounsel() override;
    void Pay(int price, std::string productId, std::string productName,
             std::string productDesc) override;
    bool CanGift() override;
    void Gift(std::string code) override;
    void TrackUserProperty(KVItems items) override;
    void Track(std::string eventName, KVItems items, EventLevel level) override;
    bool HasMoreGame() override;
    void OpenMoreGame() override;
    bool GetSpecialGameSwitch() override;

  private:
    void OnLoginResult(bool result);
    void OnLoginOut();
    void OnGiftCallBack(int propNumber, const std::string& propType, const std::string& msg);
    void OnPayCallback(int code, const std::string& productId, const std::string& orderId);

    ActionHandler<> _loginSuccess;
    ActionHandler<> _loginFail;
    AndroidKilnPlayerInstance activity_;
};

}  // namespace game
