#pragma once
// The desktop's stand-in for the publisher's native SDK, with no ad network:
// every ad flag is false and every ad show fails at once (ad result 505).
// Log-in answers success with no account data, a purchase fails (there is no
// store), archives and word checks answer empty, Exit quits the application.
// Answers go to the object "ZubReceive", method "recieveMessageFromAndroid",
// as JSON {"type": code, "msg": text}.
#include <string>

#include "engine/native_bridge.h"

namespace engine {

class DesktopNative : public NativePlatform {
  public:
    std::string_view name() const override { return "desktop (no ad network)"; }

    bool Call(std::string_view method, int code, const std::string& text) override;
    bool Call(std::string_view method, const std::string& text) override;
    std::optional<bool> QueryBool(std::string_view method) override;
    std::optional<int> QueryInt(std::string_view method) override;
    std::optional<int64_t> QueryLong(std::string_view method) override;

    // Ad kinds and statuses of the ad result answer (14).
    static constexpr int kSplash = 1, kBanner = 2, kInterstitial = 3, kVideo = 4, kNativeBig = 5,
                         kFloatIcon = 6, kNativeLucency = 7;
    static constexpr int kShowSuccess = 504, kShowFailed = 505, kClick = 506, kClose = 507;

  protected:
    virtual bool AdsPresent() const { return false; }
    // A show of an ad of `kind` (a rewarded video counts as kVideo).
    virtual void ShowAd(int kind);
    virtual void ShowRewardedVideo();

    // Sends {"type": type, "msg": msg} to the receiver.
    void Answer(int type, const std::string& msg) const;
    void AnswerAd(int kind, int status, const std::string& error = "") const;
};

}  // namespace engine
