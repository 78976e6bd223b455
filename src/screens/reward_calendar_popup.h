#pragma once
// The seven-day reward calendar: a tile of gems per day, one claim a day,
// taken plainly or doubled by a video, and a missed day made up once by a
// video. The popup only animates; the profile makes the claim as the popup
// hides, so closing it mid-animation still grants.
#include <vector>

#include "engine/datetime.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "sdk/tarvok_video.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace game {

// One tile of the calendar.
class RewardDay : public engine::Component {
  public:
    engine::Ref<engine::Image> checkmark;
    engine::Ref<engine::Label> rewardAmount;
    engine::Ref<engine::Label> dayText;
};

class RewardCalendarPopup : public MenuBase<RewardCalendarPopup> {
  public:
    engine::Ref<engine::Button> dailyRewardOkButton;
    engine::Ref<engine::Button> doubleRewardButton;
    engine::Ref<engine::Button> retrospectiveButton;
    std::vector<engine::Ref<RewardDay>> rewardDays;

    engine::Coroutine rewardRoutine, doubleRewardRoutine, retrospectiveRoutine;
    // 0 nothing claimed, 1 plain, 2 doubled, 3 missed day.
    int isRewardState = 0;
    // Today is already claimed.
    bool isGet = false;
    // The tile shown as today.
    int today = 0;

    void OnOkButton();
    void OnDoubleRewardButton();
    void OnRetrospectiveButton();
    // The two videos' answers.
    void OnDoubleVideo(TarvokVideoStatus status);
    void OnRetrospectiveVideo(TarvokVideoStatus status);

    // Binds the buttons; the builder calls it once the fields are filled.
    void Wire();
    void OnEnable() override;
    void OnDisable() override;

    static engine::Routine RewardAnimationRoutine(RewardCalendarPopup* self, int index, int amount);
    static engine::Routine CheckMarkAnimation(engine::Ref<RewardDay> day);

  private:
    // When the player chose the claim (a video's claim: when it was asked
    // for); the grant is made as of then.
    engine::DateTime claimAsOf_;
    engine::DateTime videoAskedAt_;
    // The calendar's state when the popup opened.
    int openedState_ = -1;
    void StartClaim(engine::Coroutine& handle, int index, int amount);
    void StopClaims();
    bool wired_ = false;
};

RewardCalendarPopup* BuildRewardCalendarPopup(engine::UiNode container);

}  // namespace game
