/*
 * Drives the looks of the event's reward slots by switching prepared scene objects on and off. A
 * container passes the claimed and locked states down to its normal and subscriber elements, and
 * an element finds its picture by reward type and rarity. The shine is a coroutine whose handle
 * the container keeps, so that a restart or a disable can stop it and put the scales back.
 */
#include "screens/event_reward_track.h"

#include <string>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace game {
namespace {

void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

void Scale(const engine::Ref<engine::GameObject>& obj, float s) {
    if (obj) obj->transform().SetLocalScale({s, s, 1});
}

}  // namespace

// ---------------------------------------------------------------- one reward

const EventRewardElement::RewardImage* EventRewardElement::GetRewardImage(RewardType type,
                                                                          Rarity rarity) const {
    // The result points into the element's own list, so it holds only until that list changes.
    // With duplicate entries the first match wins.
    const std::vector<RewardImage>* list = nullptr;
    switch (type) {
        case RewardType::Chest:
            list = &chests;
            break;
        case RewardType::Gem:
            list = &gems;
            break;
        case RewardType::Coin:
            list = &coins;
            break;
        default:
            return nullptr;
    }
    for (const auto& entry : *list)
        if (entry.rarity == rarity) return &entry;
    return nullptr;
}

void EventRewardElement::Clear() {
    if (textComponent) textComponent->gameObject()->SetActive(false);
    for (auto* list : {&coins, &chests, &gems})
        for (auto& entry : *list) Show(entry.image, false);
}

void EventRewardElement::SetReward(const EventProgressReward& reward, bool useBg) {
    if (useBg) {
        // The prime background marks the reward at 15 wins, the last slot of the track.
        Show(bgPrime, reward.winsRequired == 15);
        Show(bgDefault, reward.winsRequired != 15);
    }
    // Hidden before the lookup, so a reused slot keeps no former picture or amount, even on the
    // early return below.
    Clear();
    const auto type = static_cast<RewardType>(reward.type);
    const RewardImage* picture = GetRewardImage(type, static_cast<Rarity>(reward.rarity));
    if (!picture || !picture->image) {
        // Nothing to draw it with: an empty slot rather than a wrong picture.
        engine::Log::Warningf("event: reward \"{}\" of type {} and rarity {} has no picture",
                              reward.id, reward.type, reward.rarity);
        return;
    }
    picture->image->SetActive(true);
    if (!textComponent) return;
    // Coins and gems show their number even when it is 1; a chest's amount appears only from 2 up,
    // so one chest is just its picture.
    if (type == RewardType::Coin || type == RewardType::Gem) {
        textComponent->SetText(std::to_string(reward.amount));
        textComponent->gameObject()->SetActive(true);
    } else if (type == RewardType::Chest) {
        textComponent->SetText("X" + std::to_string(reward.amount));
        textComponent->gameObject()->SetActive(reward.amount > 1);
    }
}

void EventRewardElement::SetClaimed(bool claimed, bool) {
    Show(claimedMarker, claimed);
}

void EventRewardElement::SetLocked(bool locked) {
    Show(lockedContainer, locked);
}

void EventRewardElement::SetLockColor(engine::Color c) {
    if (!lockedContainer) return;
    if (auto* image = lockedContainer->GetComponentInChildren<engine::Image>(true))
        image->SetColor(c);
}

// ---------------------------------------------------------------- one slot

void EventRewardContainer::SetActive(bool active, int winCount) {
    Show(contentContainer, active);
    if (winCountText) winCountText->SetText(std::to_string(winCount));
}

void EventRewardContainer::SetClaimed(bool activeRunReached, bool normalClaimed, bool vipClaimed,
                                      bool, bool isVip) {
    // The reached and unreached looks exclude each other. The lock depends on the subscription
    // alone, so without one the subscriber reward stays locked even in a reached slot.
    Show(claimedContainer, activeRunReached);
    Show(unclaimedContainer, !activeRunReached);
    if (normalRewards) normalRewards->SetClaimed(normalClaimed, false);
    if (vipRewards) {
        vipRewards->SetClaimed(vipClaimed, false);
        vipRewards->SetLocked(!isVip);
    }
}

void EventRewardContainer::AnimateShine() {
    if (!shineContainer) return;
    // Two routines would fight over the same scales, so the running one is stopped first.
    if (shine_.IsRunning()) StopCoroutine(shine_);
    Scale(shineContainer, 0);
    shineContainer->SetActive(true);
    shine_ = StartCoroutine(ShineAnimationRoutine(this));
}

// Grows for 0.75 s, then shrinks for as long. At t = 0.375 of the first half, grow is 0.5: the
// shine has half its size and the claimed look is at 1.05.
engine::Routine EventRewardContainer::ShineAnimationRoutine(EventRewardContainer* self) {
    for (int half = 0; half < 2; ++half) {
        float t = 0;
        while (t < kShineSeconds) {
            t += engine::Time::deltaTime();
            // A half's last frame usually overshoots its length; the clamp keeps grow within 0 and
            // 1.
            const float k = std::min(t / kShineSeconds, 1.0f);
            const float grow = half == 0 ? k : 1 - k;
            Scale(self->shineContainer, grow);
            Scale(self->claimedContainer, 1 + 0.1f * grow);
            co_await engine::NextFrame();
        }
    }
    self->ResetShine();
}

void EventRewardContainer::ResetShine() {
    Scale(shineContainer, 0);
    Show(shineContainer, false);
    Scale(claimedContainer, 1);
}

void EventRewardContainer::OnDisable() {
    // Stopped mid-shine, the slot would otherwise come back with the claimed look still enlarged.
    if (shine_.IsRunning()) StopCoroutine(shine_);
    shine_ = {};
    ResetShine();
}

}  // namespace game
