#pragma once
// Named ad-result handlers whose raisers the adapters hand to the native
// ad calls. Each raiser logs through the SDK log, then raises its event.
#include <memory>  // before event.h, which needs it
#include <string>

#include "engine/event.h"

namespace game {

class IADResultHandler {
  public:
    virtual ~IADResultHandler() = default;
    engine::Event<void()> OnShowSuccess, OnShowFail, OnAdClicked, OnAdClosed;
};

class IADResultHandlerInvoker {
  public:
    virtual ~IADResultHandlerInvoker() = default;
    virtual void InvokeOnShowSuccess() = 0;
    virtual void InvokeOnShowFail() = 0;
    virtual void InvokeOnAdClicked() = 0;
    virtual void InvokeOnAdClosed() = 0;
};

class ADResultHandler : public IADResultHandler, public IADResultHandlerInvoker {
  public:
    explicit ADResultHandler(std::string name = "unknown") : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void InvokeOnShowSuccess() override;
    void InvokeOnShowFail() override;
    void InvokeOnAdClicked() override;
    void InvokeOnAdClosed() override;

  private:
    std::string name_;
};

struct ZeltoADListener {
    static ADResultHandler& BannerHandler();
    static ADResultHandler& VideoHandler();
    static ADResultHandler& InterHandler();
    static ADResultHandler& BigNativeHandler();
    static ADResultHandler& FloatIconHandler();
};

}  // namespace game
