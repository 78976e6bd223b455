#pragma once
// The weekly event screen: the event's name, the reward track of 15 win
// slots, the win bar with the extra wins beyond 15, three defeat marks, and
// the buttons to buy a run, play the next event match, see the leaderboard
// and read the event's info. The run's counters live in EventRun; the
// server's answers arrive through the backend client, and every wait for one
// ends when no server is configured.
#include <memory>
#include <vector>

#include "core/backend_protocol.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class CanvasGroup;
class HorizontalLayoutGroup;
class Image;
class Label;
class RectTransform;
class Sprite;
}  // namespace engine

namespace game {

class EventRewardContainer;

class EventMenu : public MenuBase<EventMenu> {
  public:
    static constexpr float WideScreenHeightAdjust = 386;
    static constexpr float TabletHeightAdjust = 433;
    static constexpr float TabletProgressHorizontalAdjust = 40;
    static constexpr float WideScreenShineHorizontalAdjust = 443;
    static constexpr float TabletShineHorizontalAdjust = 392;
    static constexpr int kSlots = 15;
    static constexpr int kMaxLosses = 3;
    static constexpr float kContentFadeSeconds = 0.2f;
    static constexpr float kWinBarSeconds = 0.2f;
    static constexpr float kDefeatPulseSeconds = 0.3f;
    static constexpr float kVipFadeSeconds = 0.75f;

    // ---- parts (the builder fills them)
    engine::Ref<engine::CanvasGroup> hideWhenLoading;
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::Label> eventNameText;
    engine::Ref<engine::Button> leaderboardButton, infoButton, playButton, buyButton,
        subscribeButton;
    engine::Ref<engine::GameObject> loadingContainer;
    std::vector<engine::Ref<EventRewardContainer>> rewardElements;  // slot n at n - 1
    std::vector<engine::Ref<engine::GameObject>> vipActiveElements, vipInactiveElements;
    engine::Ref<engine::RectTransform> progressBarRect;
    engine::Ref<engine::Image> progressBar;
    std::vector<engine::Ref<engine::Image>> defeatCounters;
    std::shared_ptr<engine::Sprite> undefeatedSprite, defeatedSprite;
    // A burst of stars placed on the slot just reached.
    engine::Ref<engine::GameObject> progressMoveParticleSystem;
    engine::Ref<engine::GameObject> extraWinsContainer, extraWinsReachedContainer;
    engine::Ref<engine::Image> extraWinsProgress;
    engine::Ref<engine::Label> extraWinsCountText;
    engine::Ref<engine::RectTransform> bgTop, bgBottom, shineMaskTop, shineMaskBottom,
        rewardsContainer, vipDisabledContainer;
    engine::Ref<engine::HorizontalLayoutGroup> notchLayoutGroup;
    // The run's price on the buy button.
    engine::Ref<engine::Label> buyPriceText;

    // ---- state
    bool rewardsSet = false;
    std::vector<EventProgressReward> rewardsToShow, vipRewardsToShow;
    bool haveRewardsToShow = false;

    // ---- the button rules
    static bool BuyShown(bool runActive, int losses) { return !runActive || losses > 2; }
    static bool PlayShown(bool runActive, int losses) { return runActive && losses < 3; }

    // ---- operations
    // Takes a run from the server into EventRun, then marks the slots.
    void HandleActiveRun(const FetchActiveRunResponse& response);
    void RefreshRewards();
    void ShowVipRewards();
    // The play and buy buttons.
    void Play();
    void BuyRun();
    // The answer to a run start (also the dormant client's refusal).
    void OnRunStarted(const BackendResponse& response);
    // The end-of-run mailbox: the track's unclaimed rewards into the popup.
    void OnEndOfRunMailbox(const FetchMailboxResponse& response);
    // At the end of a run (three defeats or 15 wins) and not yet offered
    // this week: asks the mailbox for the track's unclaimed rewards.
    void CheckEndOfRunOffer();
    // Applies the button rules to the buttons.
    void ApplyButtonRules();
    // Marks every slot from the run state (nothing without event data).
    void MarkSlots();
    // Fits the bands, the bar and the paddings to width / height `r`.
    void AdjustToAspectRatio(float r);
    // The win bar's fill for the run's wins (0..1).
    static float WinFill(int wins);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnEnter() override;
    void OnLeave() override;

    // Routines (public for the tests that step them).
    static engine::Routine SetRewardsRoutine(EventMenu* self);
    static engine::Routine ActiveRunLoadingRoutine(EventMenu* self);
    static engine::Routine SetWinsRoutine(EventMenu* self);
    static engine::Routine SetDefeatsRoutine(EventMenu* self);
    static engine::Routine FadeVipRewardsIn(EventMenu* self);

    bool runLoadingDone() const { return !runLoading_.IsRunning(); }
    bool rewardsLoadingDone() const { return !rewardsLoading_.IsRunning(); }

  private:
    void SetDefeatMarks(float scale);
    void ResetExtraWins();
    void PlaceBurst(engine::GameObject* at);
    engine::Coroutine runLoading_, rewardsLoading_;
    bool buying_ = false;
    bool started_ = false;
};

EventMenu* BuildEventMenu(engine::UiNode container);

}  // namespace game
