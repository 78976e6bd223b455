#pragma once
// The one entry point for rewarded videos and the layer under the ads facade
// for interstitials. Keeps five per-day video limits in the engine's
// preferences: a count of uses left for the day and a next-open time after
// each use. The screens test the limits; this class never refuses a video.
#include <functional>
#include <string>

#include "engine/datetime.h"
#include "engine/object.h"
#include "sdk/tarvok_video.h"

namespace game {

class TarvokAdManager : public engine::Component {
  public:
    // The known instance, else the first in the loaded scenes (with a warning),
    // else a new object kept across scene loads.
    static TarvokAdManager* Instance();

    // The day check: on the first launch of a day, the day's counts return.
    void Init();
    bool initialized() const { return m_initialized; }

    void ShowVideo(std::function<void(TarvokVideoStatus)> callback, const TarvokVideoPlace& place);
    bool IsReadyVideo() const;
    bool IsReadyIntersitial() const;
    void ShowInterstitialOnly(std::function<void(TarvokIntersitialStatus)> callback);
    void ShowCustom(const std::string& name, float x, float y);
    void HideCustom(const std::string& name);
    void ShowBanner();
    void HideBanner();
    bool IsReadyBanner() const { return true; }

    // The day's counts (read by the booster popup and the garage).
    int video_chest_count = 5;
    int get_card_video_count = 3;
    int upgrade_tank_video_count = 5;
    int daily_chest_video_count = 5;
    int daily_gem_video_count = 20;
    // Counts left, as last read or written.
    int video_chest_count_left = 5;
    int get_card_video_count_left = 3;
    int upgrade_tank_video_count_left = 5;
    int daily_chest_video_count_left = 5;
    // Waits after a use, in seconds.
    int video_chest_inter_time = 1800;
    int get_card_video_inter_time = 1800;
    int upgrade_tank_video_inter_time = 1800;
    int daily_gem_video_inter_time = 300;
    static constexpr int kDailyChestWaitSeconds = 300;

    int GetVideoChestCountLeft();
    void ResetVideoChestCount();
    void OpenVideoChest();
    void SetVideoChestNextOpenTime();
    engine::DateTime GetVideoChestNextOpenTime();

    int GetGetCardVideoCountLeft();
    void ResetGetCardVideoCount();
    void OpenGetCardVideo();
    void SetGetCardVideoNextOpenTime();
    engine::DateTime GetGetCardVideoNextOpenTime();

    int GetUpgradeTankVideoCountLeft();
    void ResetUpgradeTankVideoCount();
    void OpenUpgradeTankVideo();
    void SetUpgradeTankVideoNextOpenTime();
    engine::DateTime GetUpgradeTankVideoNextOpenTime();

    int GetDailyChestVideoCountLeft();
    void ResetDailyChestVideoCount();
    void OpenDailyChestVideo();
    void SetDailyChestVideoNextOpenTime();
    engine::DateTime GetDailyChestVideoNextOpenTime();

    int GetDailyGemVideoCountLeft();
    void SetDailyGemVideoCountLeft(int count);
    void ResetDailyGemVideoCount();
    void OpenDailyGemVideo();
    void SetDailyGemVideoNextOpenTime();
    engine::DateTime GetDailyGemVideoNextOpenTime();

    static void AddLevelSuccessCount();

    static void ResetForTests();

  private:
    // One kind of limited video.
    struct Limit {
        const char* countKey;
        const char* timeKey;
        int absentCount;
    };
    static const Limit kVideoChest, kGetCard, kUpgradeTank, kDailyChest, kDailyGem;

    int ReadCount(const Limit& limit, int& member);
    void WriteCount(const Limit& limit, int& member, int value);
    void Open(const Limit& limit, int& member);
    void SetNextOpen(const Limit& limit, engine::DateTime& member, int seconds);
    engine::DateTime GetNextOpen(const Limit& limit, engine::DateTime& member);

    bool m_initialized = false;
    engine::DateTime videoChestNextOpen_, getCardNextOpen_, upgradeTankNextOpen_,
        dailyChestNextOpen_, dailyGemNextOpen_;

    static inline engine::Ref<TarvokAdManager> instance_;
};

}  // namespace game
