#pragma once
// The weekly event's reward track: one slot per win count (1 to 15), each
// with a normal and a subscriber reward, the reached and claimed looks, and
// the shine of a newly reached slot. The track only shows; rewards are
// granted by the unclaimed-rewards popup.
#include <memory>
#include <optional>
#include <vector>

#include "core/backend_records.h"
#include "core/game_types.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
class Label;
class Sprite;
}  // namespace engine

namespace game {

// One reward of a slot.
class EventRewardElement : public engine::Component {
  public:
    struct RewardImage {
        Rarity rarity = Rarity::Common;
        engine::Ref<engine::GameObject> image;
    };

    engine::Ref<engine::GameObject> bgDefault, bgPrime;
    std::vector<RewardImage> coins, chests, gems;
    engine::Ref<engine::Label> textComponent;
    engine::Ref<engine::GameObject> claimedMarker;
    engine::Ref<engine::GameObject> lockedContainer;  // optional

    // Shows the reward: its background (when `useBg`), its picture and its
    // amount ("X3" for several chests). A reward with no picture shows none.
    void SetReward(const EventProgressReward& reward, bool useBg);
    // The first picture of that type and rarity; none for other types.
    const RewardImage* GetRewardImage(RewardType type, Rarity rarity) const;
    void SetClaimed(bool claimed, bool prime);
    void SetLocked(bool locked);
    void SetLockColor(engine::Color c);
    // Hides the amount and every picture (a slot without this reward).
    void Clear();
};

// One slot of the track; the event screen lists them so that the slot for
// n wins is at index n - 1.
class EventRewardContainer : public engine::Component {
  public:
    static constexpr float kShineSeconds = 0.75f;

    engine::Ref<engine::Label> winCountText;
    engine::Ref<engine::GameObject> contentContainer;
    engine::Ref<engine::GameObject> unclaimedContainer, claimedContainer;
    engine::Ref<EventRewardElement> normalRewards, vipRewards;
    engine::Ref<engine::GameObject> primeBanner;
    engine::Ref<engine::GameObject> shineContainer;

    void SetActive(bool active, int winCount);
    void SetClaimed(bool activeRunReached, bool normalClaimed, bool vipClaimed, bool primeBg,
                    bool isVip);
    void AnimateShine();
    bool IsShining() const { return shine_.IsRunning(); }

    void OnDisable() override;

  private:
    static engine::Routine ShineAnimationRoutine(EventRewardContainer* self);
    void ResetShine();
    engine::Coroutine shine_;
};

}  // namespace game
