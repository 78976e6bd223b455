/*
 * Shows the week of daily gem gifts and pays out the one the player claims. OnEnable asks
 * PlayerDataManager where the player stands and marks the tiles and buttons to match. A claim
 * button, at once or after its video, only records the kind of claim in isRewardState and its time
 * in claimAsOf_, then starts an animation that ends by hiding the popup. The gems are granted in
 * OnDisable, so closing early pays the same. Wire has to run before any of this, because OnEnable
 * and OnDisable do nothing until it has.
 */
#include "screens/reward_calendar_popup.h"

#include <algorithm>
#include <string>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/animated_currency_controller.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Log;

namespace {

constexpr int kDays = 7;
// A claim closes the popup after about 2.25 seconds: 1 before the check appears, 0.25 while it
// grows and 1 to look at it.
constexpr float kCheckDelay = 1;
constexpr float kCheckScaleTime = 0.25f;
constexpr float kHideDelay = 1;

// The stored next tile, kept inside the week.
int StoredTile() {
    // An index outside 0 to 6 would point past the tiles.
    return std::clamp(TankPrefs::GetInt("dailyBonusIndex", 0), 0, kDays - 1);
}

// The gems of a tile; a tile the configuration has no amount for shows none
// and is told once.
int TileAmount(int index) {
    const auto& amounts = PlayerDataManager::Config().dailyBonusAmounts;
    if (index >= 0 && index < static_cast<int>(amounts.size())) return amounts[index];
    // One flag for all tiles, so only the first missing amount is logged; without it each opening
    // would repeat the warning.
    static bool told = false;
    if (!told) {
        told = true;
        Log::Warningf("RewardCalendarPopup: no gem amount for day {}", index + 1);
    }
    return 0;
}

void SetCheck(RewardDay* day, bool on) {
    if (day && day->checkmark) day->checkmark->SetEnabled(on);
}

}  // namespace

// Runs once, or a press would fire its handler twice. The button fields must be filled beforehand,
// since an empty one is skipped for good.
void RewardCalendarPopup::Wire() {
    if (wired_) return;
    wired_ = true;
    if (dailyRewardOkButton) dailyRewardOkButton->onClick.AddListener([this] { OnOkButton(); });
    if (doubleRewardButton)
        doubleRewardButton->onClick.AddListener([this] { OnDoubleRewardButton(); });
    if (retrospectiveButton)
        retrospectiveButton->onClick.AddListener([this] { OnRetrospectiveButton(); });
}

void RewardCalendarPopup::OnEnable() {
    if (!wired_) return;  // the builder's first activation, before the layout is in
    isRewardState = 0;
    // Zero or more is the tile that can be claimed now, -1 means today's gift is already taken,
    // and -2 means a day was missed and can be made up with a video.
    const int s = PlayerDataManager::GetDailyBonusIndex();
    // Kept for the video callbacks: the live index may change at midnight while a video plays.
    openedState_ = s;
    const int stored = StoredTile();
    const bool claimable = s >= 0;
    // Set afresh on each opening, since an earlier claim left its buttons switched off.
    if (dailyRewardOkButton) dailyRewardOkButton->SetInteractable(claimable);
    if (doubleRewardButton) doubleRewardButton->SetInteractable(claimable);
    if (retrospectiveButton) retrospectiveButton->SetInteractable(true);
    Show(retrospectiveButton, s == -2);
    if (s == -2) {
        today = stored;
        isGet = false;
    } else if (s == -1) {
        // After the seventh day the stored tile is already the first again, so
        // the first tile reads as today's claim (kept as the game always had it).
        today = stored >= 1 ? stored - 1 : 0;
        // The stored tile is the next one, so a stored 3 gives a today of 2, and tiles 0 to 2
        // carry the check.
        isGet = true;
    } else {
        today = std::min(s, kDays - 1);
        isGet = false;
    }

    const int tiles = static_cast<int>(rewardDays.size());
    for (int i = 0; i < tiles; ++i) {
        RewardDay* day = rewardDays[i].get();
        if (!day) continue;
        if (day->rewardAmount) day->rewardAmount->SetText(std::to_string(TileAmount(i)));
        if (day->dayText)
            if (auto* lt = day->dayText->gameObject()->GetComponent<engine::LocalizedText>()) {
                // Term and parameter go in first; OnLocalize then builds the text from both. Day
                // numbers start at 1, tile indexes at 0.
                lt->SetTerm(i == today ? "Today" : "Day");
                lt->SetParameter("DAY_NUMBER", std::to_string(i + 1));
                lt->OnLocalize(true);
            }
        // A check animation stopped halfway leaves the mark shrunken.
        if (day->checkmark) day->checkmark->gameObject()->transform().SetLocalScale({1, 1, 1});
        if (isGet)
            SetCheck(day, i <= today);
        else if (i != today || today == 0)
            SetCheck(day, i < today);
    }
    AdsManager::ShowBanner();
}

void RewardCalendarPopup::OnDisable() {
    if (!wired_) return;
    // The claim is made here, whoever closed the popup.
    const int state = isRewardState;
    // Cleared before the grant, so one claim cannot be paid twice.
    isRewardState = 0;
    if (state == 1)
        PlayerDataManager::GetDailyBonusAndSetNext(claimAsOf_);
    else if (state == 2)
        PlayerDataManager::GetDoubleDailyBonusAndSetNext(claimAsOf_);
    else if (state == 3)
        PlayerDataManager::GetRetDailyBonusAndSetNext(claimAsOf_);
    // After the grant, so the bar shows the new total even if the popup was closed while the gems
    // were still flying.
    if (state != 0) MenuController::UpdateTopMenu();
    StopClaims();
    AdsManager::HideBanner();
}

void RewardCalendarPopup::OnOkButton() {
    // A claim watched for is never traded back for the plain one.
    if (isRewardState >= 2 || isGet || PlayerDataManager::GetDailyBonusIndex() < 0) return;
    // From here on, closing the popup in any way pays the plain gift.
    isRewardState = 1;
    // The claim counts for the moment of the press, even if the popup closes after midnight.
    claimAsOf_ = engine::DateTime::Now();
    if (dailyRewardOkButton) dailyRewardOkButton->SetInteractable(false);
    const int index = PlayerDataManager::GetDailyBonusIndex();
    StartClaim(rewardRoutine, index, TileAmount(index));
}

void RewardCalendarPopup::OnDoubleRewardButton() {
    // State 1 is let through on purpose: while the plain claim's animation runs, the player can
    // still trade it up for the doubled one.
    if (isRewardState >= 2 || PlayerDataManager::GetDailyBonusIndex() < 0) return;
    // Kept apart from claimAsOf_, because the video may fail and a plain claim already made must
    // keep its own time. A video asked for at 23:59:50 and finished at 00:00:20 is claimed as of
    // 23:59:50.
    videoAskedAt_ = engine::DateTime::Now();
    engine::Ref<RewardCalendarPopup> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            // The Ref turns empty if the popup is destroyed during the video, and the answer is
            // dropped.
            if (self) self->OnDoubleVideo(status);
        },
        TarvokVideoPlace("sign", "sign", "sign"));
}

void RewardCalendarPopup::OnDoubleVideo(TarvokVideoStatus status) {
    // Once the popup is closed, OnDisable has already paid whatever was claimed, so a late answer
    // must not start another claim.
    if (status != TarvokVideoStatus::SUCCESS || !gameObject()->activeInHierarchy()) return;
    if (isRewardState >= 2 || openedState_ < 0) return;
    // The tile shown as today: the video may end after the midnight that closed it.
    const int index = today;
    // Replaces a plain claim's 1, so OnDisable makes the doubled grant instead of the plain one
    // and not both.
    isRewardState = 2;
    claimAsOf_ = videoAskedAt_;
    if (doubleRewardButton) doubleRewardButton->SetInteractable(false);
    if (dailyRewardOkButton) dailyRewardOkButton->SetInteractable(false);
    // The plain claim's gems are called back, so the bar counts the doubled ones only.
    StopClaims();
    AnimatedCurrencyController::CancelAllAnimations();
    MenuController::UpdateTopMenu();
    // The doubled amount here is only for the flying gems; the grant in OnDisable works out its
    // own.
    StartClaim(doubleRewardRoutine, index, TileAmount(index) * 2);
}

void RewardCalendarPopup::OnRetrospectiveButton() {
    if (isRewardState == 3 || PlayerDataManager::GetDailyBonusIndex() != -2) return;
    videoAskedAt_ = engine::DateTime::Now();
    engine::Ref<RewardCalendarPopup> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (self) self->OnRetrospectiveVideo(status);
        },
        TarvokVideoPlace("sign", "sign", "sign"));
}

void RewardCalendarPopup::OnRetrospectiveVideo(TarvokVideoStatus status) {
    if (status != TarvokVideoStatus::SUCCESS || !gameObject()->activeInHierarchy()) return;
    // Tests the state at opening, not the live index, for the same midnight reason as the doubled
    // claim.
    if (isRewardState == 3 || openedState_ != -2) return;
    isRewardState = 3;
    claimAsOf_ = videoAskedAt_;
    if (retrospectiveButton) retrospectiveButton->SetInteractable(false);
    const int index = StoredTile();
    StartClaim(retrospectiveRoutine, index, TileAmount(index));
}

void RewardCalendarPopup::StartClaim(engine::Coroutine& handle, int index, int amount) {
    // Restarting a claim must not leave two animations running, each of which would hide the
    // popup.
    if (handle) StopCoroutine(handle);
    handle = StartCoroutine(RewardAnimationRoutine(this, index, amount));
}

// Handles are emptied as well as stopped, so the next opening starts with none from the last.
void RewardCalendarPopup::StopClaims() {
    for (engine::Coroutine* c : {&rewardRoutine, &doubleRewardRoutine, &retrospectiveRoutine}) {
        if (*c) StopCoroutine(*c);
        *c = {};
    }
}

engine::Routine RewardCalendarPopup::RewardAnimationRoutine(RewardCalendarPopup* self, int index,
                                                            int amount) {
    // Stays empty for an index without a tile. The gems then fly from the origin and no check is
    // drawn, but the waits and the closing still run, so the claim is paid.
    engine::Ref<RewardDay> day;
    if (index >= 0 && index < static_cast<int>(self->rewardDays.size()))
        day = self->rewardDays[index];
    engine::Vector3 from{};
    if (day)
        if (auto* rt = day->gameObject()->GetComponent<engine::RectTransform>())
            from = {rt->position().x, rt->position().y, 0};
    if (amount > 0) MenuController::AnimateCurrency(CurrencyType::Gems, amount, from, 1);
    // Waits for the nested animation to finish before the hide delay starts.
    co_await self->StartCoroutine(CheckMarkAnimation(day));
    co_await engine::WaitForSeconds(kHideDelay);
    // Must stay the last step: hiding runs OnDisable, which makes the grant and stops this very
    // coroutine.
    MenuController::HideMenu<RewardCalendarPopup>();
}

engine::Routine RewardCalendarPopup::CheckMarkAnimation(engine::Ref<RewardDay> day) {
    co_await engine::WaitForSeconds(kCheckDelay);
    if (!day || !day->checkmark) co_return;
    // This reference is held across frames and belongs to the checkmark's object, so the tile and
    // its mark are tested after each wait before it is used.
    engine::Transform& t = day->checkmark->gameObject()->transform();
    // Switched on at full size, but the first loop pass sets the scale to 0 before any wait, so no
    // full-size frame shows.
    SetCheck(day.get(), true);
    for (float time = 0; time < kCheckScaleTime; time += engine::Time::deltaTime()) {
        if (!day || !day->checkmark) co_return;
        const float f = time / kCheckScaleTime;
        t.SetLocalScale({f, f, 1});
        co_await engine::NextFrame{};
    }
    // The loop ends before f reaches 1, so the final size is set exactly.
    if (day && day->checkmark) t.SetLocalScale({1, 1, 1});
}

// ---- layout

namespace {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::kInk;
using menu::Spr;
using menu::Term;

engine::Ref<engine::Button> ClaimButton(UiNode panel, const char* name, const char* sprite,
                                        const char* icon, const char* term, float x) {
    UiNode b =
        panel.AddButton(name, {}, Spr(sprite)).Anchor(anchor::Bottom).Pos(x, 90).Size(330, 120);
    if (icon) b.AddImage("Icon", Spr(icon)).Anchor(anchor::Left).Pos(56, 4).Size(64, 64);
    // Without an icon the label takes nearly the whole button; with one, the 96 inset keeps it
    // clear of the picture.
    Term(b, "Label", term, 38).Stretch(icon ? 96 : 10, 10, 10, 0);
    return b.Get<engine::Button>();
}

}  // namespace

RewardCalendarPopup* BuildRewardCalendarPopup(UiNode container) {
    MenuSettings s = menu::PopupSettings();
    s.showTopCurrencies = true;
    // Leaving by the exit button goes through OnDisable too, so a claim under way is still paid.
    s.showTopExitButton = true;
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<RewardCalendarPopup>(container, "RewardCalendarPopup", s, &screen);
    UiNode panel = screen.AddImage("Panel", Spr("calendar_panel")).Pos(0, -30).Size(1400, 760);
    Term(panel, "Title", "DailyRewardTitle", 56)
        .Anchor(anchor::Top)
        .Pos(0, -62)
        .Size(1000, 90)
        .TextColor(kInk);
    UiNode row = panel.AddPanel("Days").Pos(0, 40).Size(1300, 300);
    for (int i = 0; i < kDays; ++i) {
        const bool last = i == kDays - 1;
        UiNode tile = row.AddImage("Day" + std::to_string(i + 1),
                                   Spr(last ? "calendar_tile_big" : "calendar_tile"));
        // Centres the row on day 4: x runs from -564 for day 1 to 564 for day 7, with 14 units
        // between tiles 174 wide.
        tile.Pos((i - (kDays - 1) / 2.0f) * 188, 0).Size(174, 290);
        auto* day = tile.object()->AddComponent<RewardDay>();
        UiNode dayText = Term(tile, "DayText", "Day", 28)
                             .Anchor(anchor::Top)
                             .Pos(0, -32)
                             .Size(166, 50)
                             .TextColor(kInk);
        day->dayText = dayText.Get<engine::Label>();
        tile.AddImage("Gem", Spr(last ? "calendar_gems_big" : "gem"))
            .Pos(0, 10)
            .Size(last ? 120 : 96, last ? 110 : 96)
            .RaycastTarget(false);
        // The 0 is a placeholder until OnEnable writes the configured amount.
        UiNode amount = tile.AddText("Amount", "0", 40)
                            .Anchor(anchor::Bottom)
                            .Pos(0, 44)
                            .Size(166, 56)
                            .Align(TextAnchor::MiddleCenter)
                            .Bold()
                            .TextColor(kInk);
        day->rewardAmount = amount.Get<engine::Label>();
        UiNode check = tile.AddImage("Checkmark", Spr("calendar_check"))
                           .Pos(0, 0)
                           .Size(150, 150)
                           .RaycastTarget(false);
        day->checkmark = check.Get<engine::Image>();
        // Only the image is disabled, not its object; SetCheck works the same switch.
        day->checkmark->SetEnabled(false);
        p->rewardDays.emplace_back(day);
    }
    p->dailyRewardOkButton =
        ClaimButton(panel, "OkButton", "menu_button_green", nullptr, "Claim", -360);
    p->doubleRewardButton = ClaimButton(panel, "DoubleButton", "garage_button_blue",
                                        "garage_icon_video", "ClaimDouble", 0);
    // Built visible like the others; OnEnable shows it only when a day was missed.
    p->retrospectiveButton = ClaimButton(panel, "MissedDayButton", "garage_button_purple",
                                         "garage_icon_video", "ClaimMissedDay", 360);
    // Last, once the three button fields are set. It also lets later openings through the wired_
    // test.
    p->Wire();
    return p;
}

}  // namespace game
