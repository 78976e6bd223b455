#pragma once
// The fallback adapter for a channel without a binding: initialisation and
// log-in succeed at once; everything else keeps the base defaults.
#include "sdk/base_sdk.h"

namespace game {

class DemoSdk : public BaseSdk {
  public:
    void OnCreate() override {}
    void InitSdk(Action success, Action fail) override;
    void Login(Action success, Action fail) override;
    void LoginGoogle(ActionOf<std::string, std::string> success, Action fail) override;
};

}  // namespace game
