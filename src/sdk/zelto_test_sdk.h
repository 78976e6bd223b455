/*
 * Declares an adapter through which the login, video, payment and share paths can run without a
 * native SDK; operations it does not override keep the behaviour of BaseSdk.
 */
#pragma once
// The adapter of the channel Test: answers everything at once with success.
#include "sdk/base_sdk.h"

namespace game {

class ZeltoTestSdk : public BaseSdk {
  public:
    void OnCreate() override;
    void InitSdk(Action success, Action fail) override;
    void LoginGoogle(ActionOf<std::string, std::string> success, Action fail) override;
    void Login(Action success, Action fail) override;
    void ShowVideo(std::string sceneName, Action success, Action fail) override;
    bool HasVideo() override;
    void Pay(int price, std::string productId, std::string productName,
             std::string productDesc) override;
    // Must agree with ShareRecord, which runs its success callback on each call.
    bool CanShareRecord() override { return true; }
    void ShareRecord(std::string title, ActionOf<const ShareAppSuccessResult&> success,
                     ActionOf<std::string> fail) override;
    void ShareApp(std::string title, std::string imageUrl, std::string imageUrlId,
                  ActionOf<const ShareAppSuccessResult&> result) override;
};

}  // namespace game
