#pragma once
// The developer stand-in for a device with an ad network ("dev.simulatedAds"):
// every ad flag is true. A rewarded video or an interstitial plays as an
// overlay for a few seconds of real time; a video that plays to its end
// answers the reward ("1"), one closed early answers no reward ("0"); each
// then reports the close (507). Banners and other ads only report that they
// are shown (504). Escape closes a playing ad.
#include <optional>

#include "engine/native_desktop.h"

namespace engine {

class SimulatedAdsNative : public DesktopNative {
  public:
    static constexpr double kPlaySeconds = 3.0;

    std::string_view name() const override { return "desktop (simulated ads)"; }

    struct Overlay {
        int kind = kVideo;  // kVideo for rewarded videos, else the ad's kind
        double startedAt = 0;
        double endsAt = 0;
    };
    // The ad on screen, if any.
    const std::optional<Overlay>& overlay() const { return overlay_; }
    // Closes the ad on screen before its end (a video then earns nothing).
    void CloseAd();

    void Tick(double realtime) override;

  protected:
    bool AdsPresent() const override { return true; }
    void ShowAd(int kind) override;
    void ShowRewardedVideo() override;

  private:
    void Open(int kind);
    void End(bool completed);

    std::optional<Overlay> overlay_;
    double now_ = 0;
    bool escapeWasDown_ = false;
};

}  // namespace engine
