/*
 * Runs the weekly event screen: its reward track, defeat marks, buttons and the offer of unclaimed
 * rewards when a run ends. Two routines do the waiting: one fills the slots once the event data is
 * there, the other waits for the player's run, fades the content in and plays the win and defeat
 * animations. Both poll shared state in BackendManager and EventRun instead of using callbacks.
 * OnEnable puts the parts in a first state and OnEnter starts the run routine, while OnLeave
 * brings half-played animations to their end state.
 */
#include "screens/event_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "online/backend_manager.h"
#include "online/event_run.h"
#include "online/tank_analytics.h"
#include "screens/event_popups.h"
#include "screens/event_reward_track.h"
#include "screens/garage_menu.h"
#include "ui/audio_map.h"
#include "ui/menu_controller.h"
#include "ui/small_popups.h"

namespace game {

// Declared only so that ShowMenuOf and IsShownOf can take them as template arguments; nothing here
// uses their members.
class ChestPopup;
class LeaderboardPopup;

namespace {

using engine::Color;

// Between two asks of an answer that failed.
constexpr float kRetrySeconds = 1.0f;

// Skips an unset reference, so a layout may leave optional parts out.
void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
template <class C>
void ShowOf(const engine::Ref<C>& c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
template <class C>
bool Visible(const engine::Ref<C>& c) {
    return c && c->gameObject()->activeSelf();
}

void PlayUi(std::string_view name) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, 0);
}

// The curve starts slowly and ends fast: halfway through it has reached about 0.13. The clamp is
// needed because the last frame overshoots the duration, and this curve takes a square root that
// has no real value beyond 1.
float Circ(float t) {
    return engine::Easing::Evaluate(engine::Ease::easeInCirc, std::clamp(t, 0.0f, 1.0f));
}

bool UnclaimedPopupUp() {
    return MenuController::IsShown<UnclaimedRewardsPopup>();
}

}  // namespace

// ---------------------------------------------------------------- run state

float EventMenu::WinFill(int wins) {
    // Clamped first, so wins beyond the track keep the bar full: with fifteen slots, 6 wins give
    // 0.4 and 17 give 1.
    return static_cast<float>(std::clamp(wins, 0, kSlots)) / kSlots;
}

void EventMenu::HandleActiveRun(const FetchActiveRunResponse& response) {
    // EventRun must take the answer first, because MarkSlots reads its counters.
    EventRun::HandleActiveRun(response);
    ShowOf(subscribeButton, false);
    if (BackendManager::eventData) MarkSlots();
}

void EventMenu::ApplyButtonRules() {
    const bool active = BackendManager::IsEventRunActive;
    const int losses = EventRun::CurrentLosses;
    // While a purchase is waiting for the server, the buy button stays hidden even if the run's
    // state would show it, so a second one cannot be started.
    ShowOf(buyButton, BuyShown(active, losses) && !buying_);
    ShowOf(playButton, PlayShown(active, losses));
    ShowOf(subscribeButton, false);
}

void EventMenu::MarkSlots() {
    if (!BackendManager::eventData) return;
    const auto& event = *BackendManager::eventData;
    const auto& normal = event.progressRewards;
    const auto& vip = event.vipProgressRewards;
    for (size_t j = 0; j < normal.size(); ++j) {
        const int wins = normal[j].winsRequired;
        if (wins < 1 || wins > static_cast<int>(rewardElements.size())) continue;
        auto& slot = rewardElements[wins - 1];
        if (!slot) continue;
        // Subscriber rewards are paired with normal ones by position in the list, not by wins, so
        // both lists need the same order. A shorter subscriber list counts as not claimed for the
        // rest.
        const bool vipClaimed = j < vip.size() && EventRun::VipHighestWins >= vip[j].winsRequired;
        // Reached and claimed are separate tests. With 5 current and 3 highest wins, the slots for
        // 4 and 5 pass the first and fail the second. The last reward is the last in the list,
        // whatever its win count.
        slot->SetClaimed(EventRun::CurrentWins >= wins, EventRun::HighestWins >= wins, vipClaimed,
                         j + 1 == normal.size(), true);
    }
}

void EventMenu::RefreshRewards() {
    // A second routine would fill the same slots, so a running one is stopped before the new one
    // starts.
    if (rewardsLoading_.IsRunning()) StopCoroutine(rewardsLoading_);
    rewardsLoading_ = StartCoroutine(SetRewardsRoutine(this));
}

void EventMenu::ShowVipRewards() {
    StartCoroutine(FadeVipRewardsIn(this));
}

// ---------------------------------------------------------------- buttons

void EventMenu::Start() {
    // OnEnable calls this each time the screen shows. Without the guard the listeners would pile
    // up and one press would act several times.
    if (started_) return;
    started_ = true;
    if (leaderboardButton)
        leaderboardButton->onClick.AddListener([this] {
            if (!MenuController::ShowMenuOf<LeaderboardPopup>())
                engine::Log::Warning("EventMenu: no leaderboard screen");
            if (hideWhenLoading) hideWhenLoading->gameObject()->SetActive(false);
        });
    if (playButton) playButton->onClick.AddListener([this] { Play(); });
    if (buyButton) buyButton->onClick.AddListener([this] { BuyRun(); });
    // Info opens the event's info from here too; subscribing has nothing
    // to do (the subscriber track is open).
    if (infoButton)
        infoButton->onClick.AddListener([] { MenuController::ShowMenu<EventInfoPopup>(); });
}

void EventMenu::Play() {
    PlayerDataManager::SelectedGameMode = GameMode::Event;
    PlayerDataManager::SelectedArenaLevel = engine::Random::Range(0, 4);
    // The opponent is asked for before the garage opens, so the request is already under way while
    // the player is there.
    if (auto* backend = BackendManager::instance()) backend->GetEventOpponent();
    Show(bg, false);
    MenuController::ShowMenu<GarageMenu>();
}

void EventMenu::BuyRun() {
    if (buying_) return;
    const TransactionCost cost = PlayerDataManager::Config().eventRerunCost;
    // The callbacks below can run after the screen is gone, so they hold a reference they can test
    // and not a bare `this`.
    engine::Ref<EventMenu> self(this);
    PlayerDataManager::OnTransaction(
        cost,
        [self] {
            EventMenu* menu = self.get();
            auto* backend = BackendManager::instance();
            if (!menu || !backend) return;
            menu->buying_ = true;
            ShowOf(menu->buyButton, false);
            Show(menu->loadingContainer, true);
            // Exactly one of the two branches deals with a failed start: OnRunStarted refunds
            // while the menu exists, and the other branch refunds when it does not.
            backend->StartNewRun([self](const BackendResponse& r) {
                if (EventMenu* m = self.get()) {
                    m->OnRunStarted(r);
                } else if (r.error != BackendError::Ok) {
                    // The screen went while the run was being started: the
                    // price still comes back.
                    PlayerDataManager::RefundTransaction(
                        PlayerDataManager::Config().eventRerunCost);
                    TankPrefs::Save();
                }
            });
        },
        nullptr);
}

void EventMenu::OnRunStarted(const BackendResponse& response) {
    // Cleared before anything else, because OnEnter further down applies the button rules and the
    // spinner state, and both read it.
    buying_ = false;
    Show(loadingContainer, false);
    if (response.error != BackendError::Ok) {
        ShowOf(buyButton, true);
        MenuController::ShowMenu<ConnectionErrorPopup>();
        PlayerDataManager::RefundTransaction(PlayerDataManager::Config().eventRerunCost);
        TankPrefs::Save();
    } else {
        // Makes the loading routine that OnEnter starts ask the server for the new run instead of
        // going on with the finished one.
        BackendManager::activeRunFetched = false;
        ShowOf(buyButton, false);
        ShowOf(playButton, true);
        ShowOf(subscribeButton, false);
        ResetExtraWins();
        // Must be zero before OnEnter. Otherwise CheckEndOfRunOffer would still see the old run's
        // losses and, with the seen mark cleared just below, offer its rewards again.
        EventRun::CurrentWins = EventRun::CurrentWinStreak = EventRun::CurrentLosses = 0;
        haveRewardsToShow = false;
        PlayerDataManager::SetEventEndRewardOfferSeen(false);
        TankPrefs::Save();
        OnEnter();
        TankAnalytics::EventRunStarted(true);
    }
    MenuController::UpdateTopMenu();
}

// ---------------------------------------------------------------- showing

void EventMenu::OnEnable() {
    Start();
    const bool fetched = BackendManager::activeRunFetched;
    const bool active = BackendManager::IsEventRunActive;
    ShowOf(subscribeButton, false);
    if (buyPriceText)
        buyPriceText->SetText(std::to_string(PlayerDataManager::Config().eventRerunCost.amount));
    // Either the spinner or the run shows at this point, depending on whether the run is known.
    Show(loadingContainer, !fetched);
    if (hideWhenLoading) hideWhenLoading->gameObject()->SetActive(fetched);
    // A first choice from the active flag alone. OnEnter and the loading routine settle it later
    // with the loss count.
    ShowOf(buyButton, !active && fetched);
    ShowOf(playButton, active && fetched);
    // Before the window has a size the height can be 0, which must not be divided by. The casts
    // keep the fraction: 1920 by 1080 gives 1.78, where whole numbers would give 1.
    if (engine::Screen::height() > 0)
        AdjustToAspectRatio(static_cast<float>(engine::Screen::width()) /
                            static_cast<float>(engine::Screen::height()));
    if (fetched) {
        if (BackendManager::activeRun) HandleActiveRun(*BackendManager::activeRun);
    } else if (auto* backend = BackendManager::instance()) {
        // No callback is needed, since ActiveRunLoadingRoutine watches the fetched flag.
        backend->FetchActiveRun(nullptr);
    }
    for (auto& o : vipActiveElements) Show(o, true);
    for (auto& o : vipInactiveElements) Show(o, false);
    // The background stays off until SetRewardsRoutine, started next, has filled the slots and
    // shows it.
    Show(bg, false);
    RefreshRewards();
}

void EventMenu::OnDisable() {
    // With empty handles, the next OnEnter and RefreshRewards find nothing to stop and simply
    // start their routines.
    runLoading_ = {};
    rewardsLoading_ = {};
}

void EventMenu::OnEnter() {
    // Before the slots have been filled once, SetRewardsRoutine shows the background itself; on
    // later visits it can appear at once.
    if (rewardsSet) Show(bg, true);
    ApplyButtonRules();
    if (BackendManager::eventData) MarkSlots();
    if (runLoading_.IsRunning()) StopCoroutine(runLoading_);
    runLoading_ = StartCoroutine(ActiveRunLoadingRoutine(this));
    CheckEndOfRunOffer();
    if (EventRun::CurrentWins <= kSlots) ResetExtraWins();
}

void EventMenu::CheckEndOfRunOffer() {
    // A run ends at the loss limit or on reaching the last slot. The seen mark keeps the offer
    // from returning on each visit, and buying a new run clears it.
    const bool runOver = EventRun::CurrentLosses == kMaxLosses || EventRun::CurrentWins == kSlots;
    if (!runOver || PlayerDataManager::GetEventEndRewardOfferSeen()) return;
    // OnEndOfRunMailbox only ever raises this flag, so it has to be lowered before each request.
    haveRewardsToShow = false;
    engine::Ref<EventMenu> self(this);
    if (auto* backend = BackendManager::instance())
        backend->FetchMailbox(
            [self](const FetchMailboxResponse& r) {
                if (EventMenu* m = self.get()) m->OnEndOfRunMailbox(r);
            },
            true);
}

// Leaves the screen as if its animations had finished, since they may be cut off midway. The run
// panel is hidden at full alpha, which lets the loading routine fade it in on the next visit.
void EventMenu::OnLeave() {
    EventRun::AnimateWin = EventRun::AnimateDefeat = false;
    Show(bg, false);
    if (hideWhenLoading) {
        hideWhenLoading->SetAlpha(1);
        hideWhenLoading->gameObject()->SetActive(false);
    }
    if (progressBar) progressBar->SetFillAmount(WinFill(EventRun::CurrentWins));
    SetDefeatMarks(1);
}

void EventMenu::SetDefeatMarks(float scale) {
    for (size_t i = 0; i < defeatCounters.size(); ++i) {
        auto& mark = defeatCounters[i];
        if (!mark) continue;
        // Marks are struck from the left: with 2 losses, indices 0 and 1 get the defeat picture
        // and index 2 stays empty.
        mark->SetSprite(static_cast<int>(i) < EventRun::CurrentLosses ? defeatedSprite
                                                                      : undefeatedSprite);
        mark->gameObject()->transform().SetLocalScale({scale, scale, 1});
    }
}

void EventMenu::ResetExtraWins() {
    Show(extraWinsReachedContainer, false);
    if (extraWinsCountText) extraWinsCountText->SetText("");
    if (extraWinsProgress) extraWinsProgress->SetFillAmount(0);
}

void EventMenu::PlaceBurst(engine::GameObject* at) {
    if (!progressMoveParticleSystem || !at) return;
    auto* target = at->GetComponent<engine::RectTransform>();
    auto* burst = progressMoveParticleSystem->GetComponent<engine::RectTransform>();
    // The burst and its target have different parents, so the position is copied in shared space
    // and not as an anchored offset.
    if (target && burst) burst->SetPosition(target->position());
}

// ---------------------------------------------------------------- layout

void EventMenu::AdjustToAspectRatio(float r) {
    // Blends the height of the dividing line by screen shape: 4:3 gives about 0, 16:9 about 0.22
    // and 21:9 about 0.5. The full wide value would need a ratio of 3.33.
    const float k = std::clamp((r - 1.33f) * 0.5f, 0.0f, 1.0f);
    const float h = TabletHeightAdjust + (WideScreenHeightAdjust - TabletHeightAdjust) * k;
    // Parts above the line get their lower edge at -h and parts below it their upper edge at -h,
    // both measured from the top of the screen, so the bands meet without a gap.
    auto bottomOf = [h](engine::RectTransform* rt) {
        if (rt) rt->SetOffsetMin({rt->offsetMin().x, -h});
    };
    auto topOf = [h](engine::RectTransform* rt, float x) {
        if (rt) rt->SetOffsetMax({x, -h});
    };
    bottomOf(bgTop.get());
    bottomOf(shineMaskTop.get());
    topOf(bgBottom.get(), bgTop ? bgTop->offsetMax().x : 0);
    topOf(shineMaskBottom.get(), shineMaskBottom ? shineMaskBottom->offsetMax().x : 0);
    topOf(vipDisabledContainer.get(), shineMaskBottom ? shineMaskBottom->offsetMax().x : 0);
    if (rewardsContainer) {
        rewardsContainer->SetAnchoredPosition({rewardsContainer->anchoredPosition().x, -h});
        // The whole track stays on a narrow screen (the canvas is 1080 high).
        const float width = rewardsContainer->sizeDelta().x;
        // The canvas is 1080 * r wide and 80 is kept free. At 4:3 that leaves 1360, so a track of
        // 1800 shrinks to about 0.76; at 16:9 it leaves 1840 and the scale stays 1. A width of 0
        // also gives 1, which avoids dividing by it.
        const float room = 1080 * r - 80;
        const float s = width > 0 ? std::min(1.0f, room / width) : 1.0f;
        rewardsContainer->gameObject()->transform().SetLocalScale({s, s, 1});
    }
    if (progressBarRect) {
        const float x = r > 1.5f ? 0 : TabletProgressHorizontalAdjust;
        progressBarRect->SetOffsetMin({x, progressBarRect->offsetMin().y});
        progressBarRect->SetOffsetMax({x, progressBarRect->offsetMax().y});
    }
    const float shineX = r > 1.5f ? -WideScreenShineHorizontalAdjust : -TabletShineHorizontalAdjust;
    for (auto* mask : {shineMaskTop.get(), shineMaskBottom.get()}) {
        if (!mask || mask->gameObject()->transform().childCount() == 0) continue;
        engine::Transform* first = mask->gameObject()->transform().GetChild(0);
        auto* child = first ? first->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
        if (child) child->SetAnchoredPosition({shineX, child->anchoredPosition().y});
    }
    if (notchLayoutGroup) {
        // Runs from 0 at 4:3 to 1 at 16:10 and moves the padding from 22 to 26. At a ratio of 1.5
        // it is about 0.63, which gives 24.5, rounded to 25.
        const float t = std::clamp((r - 1.33f) / (1.6f - 1.33f), 0.0f, 1.0f);
        const float pad = std::round(22 + (26 - 22) * t);
        notchLayoutGroup->padding.left = notchLayoutGroup->padding.right = pad;
        notchLayoutGroup->padding.top = notchLayoutGroup->padding.bottom = 0;
    }
}

// ---------------------------------------------------------------- routines

engine::Routine EventMenu::SetRewardsRoutine(EventMenu* self) {
    bool asked = false;
    while (!BackendManager::eventData) {
        if (!BackendManager::IsConnected()) co_return;  // nobody will answer
        // If someone else has already asked, this just waits for that answer. The first request of
        // its own goes out at once, and only repeats after a failure are held back by the retry
        // pause.
        if (!BackendManager::fetchingEventData) {
            if (asked) co_await engine::WaitForSeconds(kRetrySeconds);
            asked = true;
            if (auto* backend = BackendManager::instance())
                backend->FetchEventData(EventTimeType::Current, nullptr);
        }
        co_await engine::NextFrame();
    }
    // From here to the end the routine does not suspend, so the event data cannot be replaced
    // between frames while this reference is in use.
    const ChallengeEvent& event = *BackendManager::eventData;
    if (self->eventNameText)
        self->eventNameText->SetText(
            event.GetLocalizedName(engine::Localization::CurrentLanguageCode()));
    // Every slot is switched off first, so those without a reward in this event stay hidden and
    // nothing of an earlier event remains.
    for (auto& slot : self->rewardElements)
        if (slot) slot->SetActive(false, 0);
    const auto& normal = event.progressRewards;
    const auto& vip = event.vipProgressRewards;
    for (size_t j = 0; j < normal.size(); ++j) {
        const EventProgressReward& r = normal[j];
        if (r.winsRequired < 1 || r.winsRequired > static_cast<int>(self->rewardElements.size())) {
            engine::Log::Warningf("event: a reward for {} wins has no slot; skipped",
                                  r.winsRequired);
            continue;
        }
        auto& s = self->rewardElements[r.winsRequired - 1];
        if (!s) continue;
        s->SetActive(true, r.winsRequired);
        if (s->normalRewards) s->normalRewards->SetReward(r, true);
        Show(s->primeBanner, r.winsRequired == kSlots);
        if (s->vipRewards) {
            // A missing subscriber reward clears the element, since it may still show the one from
            // an earlier fill.
            if (j < vip.size())
                s->vipRewards->SetReward(vip[j], false);
            else
                s->vipRewards->Clear();
        }
    }
    self->MarkSlots();
    Show(self->extraWinsContainer, true);
    self->rewardsSet = true;
    // Under a popup the background stays hidden. `rewardsSet` is already true, so the next OnEnter
    // can show it.
    if (!UnclaimedPopupUp() && !MenuController::IsShownOf<ChestPopup>()) Show(self->bg, true);
}

// Goes in fixed steps: wait for the run, fade the content in, set the buttons, play the wins, then
// the defeats, and last let the new slot shine. The animation flags are read throughout and
// dropped only at the end.
engine::Routine EventMenu::ActiveRunLoadingRoutine(EventMenu* self) {
    Show(self->loadingContainer, true);
    bool asked = false;
    const bool fetchedBefore = BackendManager::activeRunFetched;
    while (!BackendManager::activeRunFetched) {
        if (!BackendManager::IsConnected()) {
            // Nobody will answer: no run to show, nothing to buy.
            Show(self->loadingContainer, false);
            co_return;
        }
        if (!BackendManager::fetchingActiveRun) {
            if (asked) co_await engine::WaitForSeconds(kRetrySeconds);
            asked = true;
            if (auto* backend = BackendManager::instance()) backend->FetchActiveRun(nullptr);
        }
        co_await engine::NextFrame();
    }
    // The spinner stays on if a purchase is still waiting for its own answer.
    Show(self->loadingContainer, self->buying_);
    // A run that was known before this routine began has been handled by OnEnable and OnEnter, so
    // this is done just for one that arrived during the wait.
    if (!fetchedBefore && BackendManager::activeRun) {
        // The run arrived while the screen was up: show it, and offer its
        // rewards if it is over.
        self->HandleActiveRun(*BackendManager::activeRun);
        self->CheckEndOfRunOffer();
    }
    // The fade runs only if the panel was hidden; content that is already visible does not blink.
    // Under the rewards popup the panel stays inactive.
    if (auto* group = self->hideWhenLoading.get(); group && !group->gameObject()->activeSelf()) {
        if (!UnclaimedPopupUp()) group->gameObject()->SetActive(true);
        float t = 0;
        group->SetAlpha(0);
        while (t < kContentFadeSeconds) {
            t += engine::Time::deltaTime();
            if (self->hideWhenLoading) self->hideWhenLoading->SetAlpha(t / kContentFadeSeconds);
            co_await engine::NextFrame();
        }
    }
    // The last step of the fade can go past 1, so the final value is set exactly.
    if (self->hideWhenLoading) self->hideWhenLoading->SetAlpha(1);
    const bool active = BackendManager::IsEventRunActive;
    ShowOf(self->buyButton, BuyShown(active, EventRun::CurrentLosses) && !self->buying_);
    ShowOf(self->playButton, PlayShown(active, EventRun::CurrentLosses));
    if (EventRun::CurrentLosses > 2) ShowOf(self->subscribeButton, false);
    if (EventRun::AnimateWin || EventRun::AnimateDefeat) co_await engine::WaitForSeconds(1);
    // Awaited one after the other, so the defeat marks start to pulse only when the win bar has
    // come to rest.
    co_await self->StartCoroutine(SetWinsRoutine(self));
    co_await self->StartCoroutine(SetDefeatsRoutine(self));
    while (BackendManager::fetchingEventData && BackendManager::IsConnected())
        co_await engine::NextFrame();
    const int wins = EventRun::CurrentWins;
    const bool unclaimed = EventRun::HighestWins < wins || EventRun::VipHighestWins < wins;
    // Extra wins beyond the track have no slot to shine.
    if (EventRun::AnimateWin && unclaimed && wins >= 1 &&
        wins <= static_cast<int>(self->rewardElements.size()) && self->rewardElements[wins - 1])
        self->rewardElements[wins - 1]->AnimateShine();
    EventRun::AnimateWin = EventRun::AnimateDefeat = false;
}

engine::Routine EventMenu::SetWinsRoutine(EventMenu* self) {
    // The bar grows from what it shows now, which OnLeave set to the win count of the last visit.
    const float from = self->progressBar ? self->progressBar->fillAmount() : 0;
    const int wins = std::min(EventRun::CurrentWins, kSlots);
    const float to = WinFill(wins);
    if (EventRun::AnimateWin) {
        const int current = EventRun::CurrentWins;
        // With fifteen slots, wins up to 15 move the main bar, and win 16 fills the extra bar from
        // 0 to 1. From 17 on that bar is already full, so just the burst and its sound play.
        if (current <= kSlots || current == kSlots + 1) {
            engine::Image* bar =
                current <= kSlots ? self->progressBar.get() : self->extraWinsProgress.get();
            const float a = current <= kSlots ? from : 0;
            const float b = current <= kSlots ? to : 1;
            float t = 0;
            while (t < kWinBarSeconds) {
                t += engine::Time::deltaTime();
                bar = current <= kSlots ? self->progressBar.get() : self->extraWinsProgress.get();
                if (bar) bar->SetFillAmount(a + (b - a) * Circ(t / kWinBarSeconds));
                PlayUi("progressBarTick");
                co_await engine::NextFrame();
            }
        }
        if (current <= kSlots) {
            if (wins >= 1 && wins <= static_cast<int>(self->rewardElements.size()) &&
                self->rewardElements[wins - 1])
                self->PlaceBurst(self->rewardElements[wins - 1]->shineContainer.get());
        } else {
            self->PlaceBurst(self->extraWinsContainer.get());
        }
        PlayUi("starCollected");
        if (self->progressMoveParticleSystem) {
            // Switching on an object that is already active has no effect, so it goes off first to
            // make the burst start again.
            self->progressMoveParticleSystem->SetActive(false);
            self->progressMoveParticleSystem->SetActive(true);
        }
    }
    // Sets the exact end value, and is also the step that updates the bar when there is no
    // animation.
    if (self->progressBar) self->progressBar->SetFillAmount(to);
    if (EventRun::CurrentWins > kSlots) {
        if (self->extraWinsProgress) self->extraWinsProgress->SetFillAmount(1);
        Show(self->extraWinsReachedContainer, true);
        // Shows the total and not the surplus: 17 wins read "17".
        if (self->extraWinsCountText)
            self->extraWinsCountText->SetText(std::to_string(EventRun::CurrentWins));
    }
}

engine::Routine EventMenu::SetDefeatsRoutine(EventMenu* self) {
    if (!EventRun::AnimateDefeat) {
        self->SetDefeatMarks(1);
        co_return;
    }
    // The first pass swells the struck marks from 1 to 1.5, one after another, and the second
    // brings them back to 1 in the same order. Two losses therefore take four pulses.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < self->defeatCounters.size(); ++i) {
            if (!self->defeatCounters[i]) continue;
            const bool defeated = static_cast<int>(i) < EventRun::CurrentLosses;
            self->defeatCounters[i]->SetSprite(defeated ? self->defeatedSprite
                                                        : self->undefeatedSprite);
            if (!defeated) continue;
            float t = 0;
            while (t < kDefeatPulseSeconds) {
                t += engine::Time::deltaTime();
                const float k = Circ(t / kDefeatPulseSeconds);
                const float s = pass == 0 ? 1 + 0.5f * k : 1.5f - 0.5f * k;
                if (self->defeatCounters[i])
                    self->defeatCounters[i]->gameObject()->transform().SetLocalScale({s, s, 1});
                co_await engine::NextFrame();
            }
            if (self->defeatCounters[i])
                self->defeatCounters[i]->gameObject()->transform().SetLocalScale(
                    pass == 0 ? engine::Vector3{1.5f, 1.5f, 1} : engine::Vector3{1, 1, 1});
        }
    }
}

engine::Routine EventMenu::FadeVipRewardsIn(EventMenu* self) {
    PlayUi("levelUnlock");
    float t = 0;
    while (t < kVipFadeSeconds) {
        t += engine::Time::deltaTime();
        // The limit of 1 keeps the alpha from going below zero on the last frame.
        const float alpha = 1 - std::min(t / kVipFadeSeconds, 1.0f);
        for (auto& slot : self->rewardElements)
            if (slot && slot->vipRewards) slot->vipRewards->SetLockColor({1, 1, 1, alpha});
        co_await engine::NextFrame();
    }
    for (auto& slot : self->rewardElements)
        if (slot && slot->vipRewards) slot->vipRewards->SetLockColor(Variables::Transparent);
    // The subscriber parts are swapped in after the locks have faded, not during the fade.
    for (auto& o : self->vipActiveElements) Show(o, true);
    for (auto& o : self->vipInactiveElements) Show(o, false);
}

// ---------------------------------------------------------------- end of a run

void EventMenu::OnEndOfRunMailbox(const FetchMailboxResponse& response) {
    // Emptied before the error check, so a failed answer does not leave the rewards of an earlier
    // run behind.
    rewardsToShow.clear();
    vipRewardsToShow.clear();
    if (response.error != BackendError::Ok || !BackendManager::eventData) return;
    const auto& event = *BackendManager::eventData;
    for (const Mail& mail : response.mailbox) {
        // A mail counts if its reward has the same id as one of this event's; other mail is
        // ignored. Two mails with the same id put that reward in the list twice.
        for (const auto& r : event.progressRewards)
            if (r.id == mail.reward.id) {
                rewardsToShow.push_back(r);
                haveRewardsToShow = true;
            }
        for (const auto& r : event.vipProgressRewards)
            if (r.id == mail.reward.id) {
                vipRewardsToShow.push_back(r);
                haveRewardsToShow = true;
            }
    }
    if (!haveRewardsToShow) return;
    engine::Ref<EventMenu> self(this);
    // The lists are read when the delay ends and not copied now, so the menu has to be still there
    // at that moment, which the test inside checks.
    MenuController::Delay(0.5f, [self] {
        EventMenu* m = self.get();
        if (!m) return;
        if (auto* popup = MenuController::ShowMenu<UnclaimedRewardsPopup>())
            popup->SetRewards(m->rewardsToShow, m->vipRewardsToShow);
    });
}

}  // namespace game
