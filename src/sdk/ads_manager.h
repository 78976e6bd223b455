#pragma once
// The game's facade for interstitials and the banner, and the holder of a few
// ad-related values other parts read (when the application was last paused,
// the video placements, the custom ad slots).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/manager.h"
#include "engine/datetime.h"

namespace game {

enum class VideoAdPlacement {
    Interstitial = 0,
    Upgrade = 1,
    BoosterUpgrade = 2,
    Revive = 3,
    GarageCoinBonus = 4,
    PromoPlacement = 5,
    PromoPlacementWithAds = 6,
    DailyChest = 7,
};

// The two custom ad slots, read from "Custom.json"; a missing member keeps
// its default.
struct CustomInfo {
    std::string LeftName;
    std::string RightName;
    float LeftX = 0.3f;
    float RightX = 0.6f;
    float LeftY = 0.8f;
    float RightY = 0.8f;

    // Nothing when the text is not a JSON object.
    static std::optional<CustomInfo> FromJson(std::string_view text);
};

class AdsManager : public Manager<AdsManager> {
  public:
    static constexpr int ForcedAdIntervalMinutes = 5;
    static constexpr int ForcedAdIntervalSessions = 3;
    static constexpr int ForcedPromoIntervalMinutes = 10;

    static inline engine::DateTime NextInterstitialTime = engine::DateTime::MinValue();
    static inline engine::DateTime ApplicationPausedAt{};
    static inline int InterstitialsShown = 0;
    static inline bool ShowingAd = false;
    // Filled by the analytics above: told of every interstitial shown.
    static inline std::function<void()> ReportInterstitialShown;

    // Sets the instance and waits for the purchase facade before arming the
    // forced-ad time.
    void Initialize();
    void OnApplicationPause(bool paused) override;

    static void ShowInterstitial();
    static void ShowBanner();
    static void HideBanner();
    static bool VideoAdAvailable(VideoAdPlacement placement);
    static bool IsInterstitialReady(VideoAdPlacement placement);
    static bool IsTimeForInterstitial();
    static void SetNextForcedAdTime(const engine::DateTime& when) { NextInterstitialTime = when; }
    static std::string GetPlacementName(VideoAdPlacement placement);
    static VideoAdPlacement GetPlacementType(std::string_view name);

    static int GetShowInterCount();
    static void SetShowInterCount(int value);
    static int GetShowPopCount();
    static void SetShowPopCount(int value);
    static int GetFirstShowPop();
    static void SetFirstShowPop(int value);
    static void SetCrossPromoShown();
    static bool GetCrossPromoShown();
    static void ShowPromo() {}

    static void ResetForTests();

  private:
    static engine::Routine SetUp();
};

}  // namespace game
