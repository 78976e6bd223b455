/*
 * Fills and drives the popup in which a player picks, levels up and collects cards for a tank's
 * boosters. BuildBoosterPopup creates the widgets and calls Wire last; until then OnEnable and
 * OnDisable do nothing. Each opening reads the boosters afresh, binds them to the items and ends
 * in SetSelectedBooster, which stores the choice and redraws the item and the side panel through
 * SetBoosterUIData. The coin and video handlers change PlayerDataManager first and then redraw
 * from it, so the copies in currentBoosters and currentBooster must be re-read after a change.
 */
#include "screens/booster_popup.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/player_data_manager.h"
#include "core/tank.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/datetime.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/render/art.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "online/tank_analytics.h"
#include "screens/garage_menu.h"
#include "screens/out_of_currency_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/audio_map.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Log;

namespace {

// The video level-up is not offered for the last levels.
constexpr int kVideoLevelUpBelow = 12;

// The enum's name doubles as the localization key, so renaming a booster type also changes the
// term that is looked up.
std::string TypeTerm(const Booster& b) {
    return std::string(EnumName(b.type));
}

// Without an AudioMap instance the clip is still requested, just with no mixer group.
void PlayUi(std::string_view name) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, 0);
}

void SetTextOf(const engine::Ref<engine::Label>& l, const std::string& text) {
    if (l) l->SetText(text);
}

}  // namespace

// ---- one item

void BoosterItem::SetData(const Booster& b, bool isSelected, int givenCount, bool isNew) {
    // Kept so that SetSelectedBooster and GetSelectedBoosterItem can find this item again by its
    // booster.
    id = b.id;
    Show(selected, isSelected);
    if (icon) {
        icon->SetSprite(b.type == BoosterGameplayType::None ? originalSprite
                                                            : engine::Art::GetSprite(b.card));
    }
    // At the top level there is no next threshold to count towards, so the fraction and both
    // progress bars give way to the max bar.
    const bool top = b.MaxLevel;
    Show(maxProgress, top);
    // Chooses between the two count labels, which sit in the same place and differ in colour. The
    // bars below go by the card ratio instead.
    const bool canLevel = PlayerDataManager::CanLevelUpBooster(b);
    if (top) {
        Show(countProgress, false);
        Show(levelUpReadyProgress, false);
        Show(countText, false);
        Show(countTextWithLevelUp, false);
    } else {
        // A booster without cards reads 0, not below it.
        const int have = std::max(0, b.Count - b.ThisLevelCount);
        // Both counts are totals since the first card, so the step is their difference. With Count
        // 25, ThisLevelCount 10 and NextLevelCount 30 the label reads "15/20" and the bar fills to
        // 0.75.
        const int need = b.NextLevelCount - b.ThisLevelCount;
        const std::string text = std::to_string(have) + "/" + std::to_string(need);
        Show(countText, !canLevel);
        Show(countTextWithLevelUp, canLevel);
        SetTextOf(canLevel ? countTextWithLevelUp : countText, text);
        // A zero step counts as full rather than dividing by it.
        const float ratio = need > 0 ? static_cast<float>(have) / need : 1.0f;
        Show(levelUpReadyProgress, ratio >= 1);
        Show(countProgress, ratio < 1);
        // Cards can run past the next threshold, which would give a ratio above 1.
        if (countProgress) countProgress->SetFillAmount(engine::Mathf::Clamp01(ratio));
    }
    SetTextOf(levelText, engine::Localization::Get("Level") + " " + std::to_string(b.Level + 1));
    const std::string typeName = engine::Localization::Get(TypeTerm(b));
    SetTextOf(nameText, engine::Localization::Get(b.tankName) + "\n" + typeName);
    SetTextOf(shortNameText, typeName);
    // A count of 0 hides the badge. The popup passes 0 for its own list.
    Show(givenCountContainer, givenCount > 0);
    if (givenCount > 0) SetTextOf(givenCountText, std::to_string(givenCount) + "x");
    Show(newContainer, isNew);
}

// ---- the popup

const Tank* BoosterPopup::ShownTank() const {
    // The tank on view in the garage may differ from the one stored as selected. This prefers the
    // former and falls back to the latter when there is no garage or it shows no tank.
    GarageMenu* garage = GarageMenu::instance();
    if (garage && garage->CurrentTank) return garage->CurrentTank;
    return SelectedTank();
}

// Callers test the result for null before they read or store boosters with it.
const Tank* BoosterPopup::SelectedTank() const {
    return PlayerDataManager::GetGarageTank(PlayerDataManager::GetSelectedTank());
}

// The flag keeps a second call from adding the listeners again, which would make one click buy
// twice. It also opens the gate for OnEnable and OnDisable, so every widget must be set before
// this runs.
void BoosterPopup::Wire() {
    if (wired_) return;
    wired_ = true;
    if (boosterBackToGarage)
        boosterBackToGarage->onClick.AddListener([] { MenuController::HideMenu<BoosterPopup>(); });
    if (boosterUpgradeCoins)
        boosterUpgradeCoins->onClick.AddListener([this] { BuyBoosterCoins(); });
    if (boosterUpgradeVideoAd)
        boosterUpgradeVideoAd->onClick.AddListener([this] { BuyBoosterVideoAd(); });
    if (getCardVideoAd) getCardVideoAd->onClick.AddListener([this] { GetCardByVideoAd(); });
}

// Rebuilds the whole popup on each opening, since the tank, its cards and the cooldown may have
// changed while it was closed.
void BoosterPopup::OnEnable() {
    if (!wired_) return;
    // Each opening starts from the cross. SetSelectedBooster swaps in the checkmark when storing a
    // choice succeeds, and the native size is set again after each swap because the sprite has
    // changed.
    if (boosterBackButtonIcon) {
        boosterBackButtonIcon->SetSprite(crossIcon);
        boosterBackButtonIcon->SetNativeSize();
    }
    const Tank* tank = ShownTank();
    // Cleared first so that without a tank the list stays empty, all items are hidden and nothing
    // is selected.
    currentBoosters.clear();
    selectedBoosterId.clear();
    if (tank) {
        currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
        SetTextOf(boosterHeaderText, engine::Localization::Get(tank->name + "Boosters"));
        selectedBoosterId = PlayerDataManager::GetSelectedBoosterId(*tank);
    }
    // Counts items, not boosters, because entries of type None are skipped without using one up.
    // With None, A and B in the list, A goes to item 0 and B to item 1.
    size_t next = 0;
    for (const Booster& b : currentBoosters) {
        if (b.type == BoosterGameplayType::None) continue;
        if (next >= boosterItems.size()) {
            // Static, so the warning is logged once per run of the program and not on each
            // opening.
            static bool told = false;
            if (!told) {
                told = true;
                Log::Warning("BoosterPopup: more boosters than items; the rest are not shown");
            }
            break;
        }
        BoosterItem* item = boosterItems[next++].get();
        if (!item) continue;
        // With no stored choice the first shown booster becomes the selection. This fills
        // selectedBoosterId, so the branch is not taken again for later boosters.
        if (selectedBoosterId.empty()) SetSelectedBooster(b.id);
        // Besides filling the item this points the side panel at the booster, so after the loop
        // the panel shows the last one. The SetSelectedBooster call further down puts that right.
        SetBoosterUIData(item, b, !PlayerDataManager::GetBoosterSeen(b.id));
        // A booster without cards is drawn half transparent but can still be clicked and viewed.
        if (auto* group = item->gameObject()->GetComponent<engine::CanvasGroup>())
            group->SetAlpha(b.Count > 0 ? 1 : 0.5f);
        if (item->button) {
            // Items are reused between openings. Without this, the listener from the last opening
            // would stay and one click would select two boosters in turn.
            item->button->onClick.RemoveAllListeners();
            // Copied by value into the listener, since `b` refers into currentBoosters, which is
            // replaced after each purchase and on each opening.
            const std::string id = b.id;
            item->button->onClick.AddListener([this, id] { SetSelectedBooster(id); });
        }
    }
    // Hides the items this tank has no booster for. They keep their old id, which is why
    // SetSelectedBooster also asks whether an item is active.
    for (; next < boosterItems.size(); ++next) Show(boosterItems[next], false);
    // Must follow the loop: it brings the side panel, currentItem and currentBooster back from the
    // last booster filled to the selected one, and clears that one's new mark.
    if (!selectedBoosterId.empty()) SetSelectedBooster(selectedBoosterId);

    if (boosterPopupContainer) {
        // The height is kept at 1 or more so that a zero height can't cause a division by zero.
        const float aspect =
            static_cast<float>(engine::Screen::width()) / std::max(1, engine::Screen::height());
        // Shifts the panel sideways on wider screens, by 0 at an aspect of 1.5 and 56 at 2. At
        // 1920 by 1080 the aspect is about 1.78, which lies 0.56 of the way, so x becomes 31. The
        // vertical position is kept.
        const float x =
            std::round(engine::Mathf::Lerp(0, 56, engine::Mathf::InverseLerp(1.5f, 2, aspect)));
        engine::Vector3 p = boosterPopupContainer->gameObject()->transform().localPosition();
        boosterPopupContainer->gameObject()->transform().SetLocalPosition({x, p.y, p.z});
    }
    RefreshRemainingTimes();
    adCheckTimer = adCheckTime;  // the indicator is drawn on the first frame
    UpdateCardVideoCooldown();
    AdsManager::ShowInterstitial();
}

// Closing can cut an upgrade animation short, so this puts the scales back to rest. Otherwise the
// next Pulse would take a half-grown scale as its starting point and return to it.
void BoosterPopup::OnDisable() {
    if (!wired_) return;
    if (BoosterItem* item = GetSelectedBoosterItem())
        if (item->levelText) item->levelText->gameObject()->transform().SetLocalScale({1, 1, 1});
    // Zero is the shine's resting scale, as set in BuildBoosterPopup, and keeps it invisible.
    if (upgradeShineContainer) upgradeShineContainer->transform().SetLocalScale({0, 0, 0});
    // Drops the handle so that StartUpgradeAnimation doesn't take the old run for one still going.
    boosterUpgradeRoutine = {};
    // The garage's slot shows what was chosen here.
    if (GarageMenu* garage = GarageMenu::instance())
        if (garage->gameObject()->activeInHierarchy()) garage->SetTankBooster();
}

// Puts the videos left into {0} and the total into {1} of the translated text. "{0} of {1}" with 2
// left out of 5 becomes "2 of 5". A translation may use the marks in any order, repeat them or
// leave them out.
void BoosterPopup::RefreshRemainingTimes() {
    TarvokAdManager* ads = TarvokAdManager::Instance();
    std::string text = engine::Localization::Get("RemainingTimes");
    // The 3 in the replace call is the length of a mark. The inner loop ends because a number
    // never contains one.
    for (auto [key, value] : {std::pair{"{0}", ads->GetGetCardVideoCountLeft()},
                              std::pair{"{1}", ads->get_card_video_count}})
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, 3, std::to_string(value));
    SetTextOf(GetCardAdRemainingTimesText, text);
}

// Makes `id` the choice, stores it and redraws everything that depends on it. The upgrade handlers
// call it with the current id simply to redraw, so it must stay harmless to repeat for the same
// booster.
void BoosterPopup::SetSelectedBooster(const std::string& id) {
    selectedBoosterId = id;
    // The choice is stored under the selected garage tank, and the checkmark appears if the call
    // reports success. Without a tank the panel is still redrawn but nothing is stored.
    if (const Tank* tank = SelectedTank())
        if (PlayerDataManager::SetSelectedBooster(*tank, id) && boosterBackButtonIcon) {
            boosterBackButtonIcon->SetSprite(checkmarkIcon);
            boosterBackButtonIcon->SetNativeSize();
        }
    // Read anew rather than taken from currentBoosters, so that the level and price are right
    // straight after an upgrade.
    const Booster booster = PlayerDataManager::GetBooster(id);
    SetTextOf(boosterPopupBoosterName, engine::Localization::Get(booster.tankName) + " " +
                                           engine::Localization::Get(TypeTerm(booster)));
    // Written even when no level-up is possible. SetBoosterUIData decides whether the button that
    // carries it is visible.
    const int price = PlayerDataManager::Config().GetBoosterLevelUpPriceForNextLevel(booster.Level);
    SetTextOf(boosterUpgradeCoinsText, std::to_string(price));
    if (boosterPopupBoosterIcon) {
        // A booster without large art falls back to its list card.
        auto big = engine::Art::GetSprite(booster.bigCard);
        boosterPopupBoosterIcon->SetSprite(big ? big : engine::Art::GetSprite(booster.card));
    }
    // Goes over all items so that the frame leaves the old choice as well as reaching the new one.
    for (const auto& item : boosterItems) {
        if (!item) continue;
        Show(item->selected, item->id == id);
    }
    // Inactive items are passed over, as they may hold an id from another tank. When OnEnable
    // selects the first booster its item may not be filled yet, and the SetBoosterUIData call that
    // follows there does the drawing.
    for (const auto& item : boosterItems)
        if (item && item->id == id && item->gameObject()->activeSelf()) {
            SetBoosterUIData(item.get(), booster, false);
            break;
        }
    // Viewing a booster is enough to clear its new mark for later openings.
    PlayerDataManager::SetBoosterSeen(id, true);
    if (GarageMenu* garage = GarageMenu::instance()) garage->SetTankBooster();
    TankPrefs::Save();
    PlayerDataManager::SaveToCloudOnNextInterval = true;
}

// Fills one list item and, as a side effect, switches the side panel to the same booster. When
// several items are filled in a row, the last call decides what the panel shows.
void BoosterPopup::SetBoosterUIData(BoosterItem* item, const Booster& b, bool isNew) {
    if (!item) return;
    // OnCardVideo redraws this item after its reward, so it must be the selected one by the time
    // the player can click.
    currentItem = item;
    currentBooster = b;
    item->gameObject()->SetActive(true);
    item->SetData(b, b.id == selectedBoosterId, 0, isNew);
    const bool canLevel = PlayerDataManager::CanLevelUpBooster(b);
    Show(boosterLevelUpText, canLevel);
    Show(boosterUpgradeCoins, canLevel);
    // The limit applies to the level counted from 0: at Level 11, shown as 12, the video is still
    // offered, and at Level 12 it is not.
    Show(boosterUpgradeVideoAd, canLevel && b.Level < kVideoLevelUpBelow);
    Show(boosterUnlockText, b.Count <= 0);
    // True for a booster that has cards, can't level up yet and isn't at the top. The hint for
    // more cards therefore never appears together with the level-up buttons, the no-cards hint or
    // the fully upgraded text.
    const bool collecting = b.Count > 0 && !canLevel && !b.MaxLevel;
    Show(boosterUpgradeText, collecting);
    // The card video also needs a view left in its allowance. With none left the whole group goes,
    // timer included.
    Show(cardVideoGroup, collecting && TarvokAdManager::Instance()->GetGetCardVideoCountLeft() > 0);
    Show(boosterFullyUpgradedText, b.MaxLevel);
}

// Finds the item by id and falls back to the first one when nothing matches. The result is null if
// the list is empty or its first entry is unset, so callers check it.
BoosterItem* BoosterPopup::GetSelectedBoosterItem() const {
    BoosterItem* found = nullptr;
    for (const auto& item : boosterItems)
        if (item && item->id == selectedBoosterId) found = item.get();
    if (found) return found;
    return boosterItems.empty() ? nullptr : boosterItems.front().get();
}

void BoosterPopup::BuyBoosterCoins() {
    int price = 0;
    // On refusal nothing has been redrawn or saved here. The price is passed on so that the
    // currency popup can show it.
    if (!PlayerDataManager::BuyBooster(selectedBoosterId, price)) {
        if (auto* popup = MenuController::ShowMenu<OutOfCurrencyPopup>())
            popup->SetCurrency(CurrencyType::Coins, price);
        return;
    }
    PlayUi("upgradeBooster");
    PlayUi("purchase");
    // The list holds copies made before the purchase, so it is fetched again.
    if (const Tank* tank = SelectedTank())
        currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
    // Redraws the level, price and buttons first, so the animation that starts below pulses the
    // new level number.
    SetSelectedBooster(selectedBoosterId);
    TankPrefs::Save();
    TankPrefs::CloudSyncComplete = true;
    PlayerDataManager::SaveToCloudOnNextInterval = true;
    MenuController::UpdateTopMenu();
    StartUpgradeAnimation();
}

void BoosterPopup::BuyBoosterVideoAd() {
    // The result can arrive after the popup is gone. The callback holds a Ref and tests it, where
    // a plain `this` could dangle.
    engine::Ref<BoosterPopup> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (self) self->OnUpgradeVideo(status);
        },
        TarvokVideoPlace("booster", "booster", "booster"));
}

// An unfinished or failed video changes nothing. The level is granted without a coin check, unlike
// in BuyBoosterCoins.
void BoosterPopup::OnUpgradeVideo(TarvokVideoStatus status) {
    if (status != TarvokVideoStatus::SUCCESS || selectedBoosterId.empty()) return;
    PlayUi("upgradeBooster");
    // Read before the level is added, so the analytics get the card step of the level being left.
    // With thresholds 10 and 30 that is 20.
    const Booster b = PlayerDataManager::GetBooster(selectedBoosterId);
    TankAnalytics::BoughtWithVideoAd("Upgrade " + selectedBoosterId);
    TankAnalytics::BoosterUpgraded(selectedBoosterId, b.NextLevelCount - b.ThisLevelCount);
    PlayerDataManager::AddBoosterLevel(selectedBoosterId);
    if (const Tank* tank = SelectedTank())
        currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
    SetSelectedBooster(selectedBoosterId);
    StartUpgradeAnimation();
    TankPrefs::SaveAndSendToCloud(true);
}

void BoosterPopup::GetCardByVideoAd() {
    // UpdateCardVideoCooldown keeps this flag current, so a click during the cooldown does
    // nothing.
    if (!GetCardAdOpenEnable) return;
    engine::Ref<BoosterPopup> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (self) self->OnCardVideo(status);
        },
        TarvokVideoPlace("cards", "cards", "cards"));
}

// Adds the cards to whichever booster is selected when the video ends.
void BoosterPopup::OnCardVideo(TarvokVideoStatus status) {
    if (status != TarvokVideoStatus::SUCCESS || selectedBoosterId.empty()) return;
    PlayerDataManager::AddBoosterCards(selectedBoosterId, 2);
    currentBooster = PlayerDataManager::GetBooster(selectedBoosterId);
    TankPrefs::SaveAndSendToCloud(true);
    // Comes before the redraws below, because they ask the same manager for the views left and the
    // next opening time.
    TarvokAdManager::Instance()->OpenGetCardVideo();
    // Two cards may make the booster ready to level up, so its bar, hints and buttons are worked
    // out again. The name, art and price don't depend on cards, so SetSelectedBooster isn't
    // needed.
    if (currentItem) SetBoosterUIData(currentItem.get(), currentBooster, false);
    RefreshRemainingTimes();
    UpdateCardVideoCooldown();
}

// Compares the next opening time with the clock and sets the flag, the timer text and the two
// buttons together, so one button of the pair is on at a time. With 3 minutes 7 seconds to go the
// timer reads "03:07", and at exactly zero the video is open.
void BoosterPopup::UpdateCardVideoCooldown() {
    const engine::TimeSpan remaining =
        TarvokAdManager::Instance()->GetGetCardVideoNextOpenTime() - engine::DateTime::Now();
    if (remaining.Ticks() <= 0) {
        GetCardAdOpenEnable = true;
        SetTextOf(GetCardAdTimerText, "");
    } else {
        GetCardAdOpenEnable = false;
        SetTextOf(GetCardAdTimerText,
                  fmt::format("{:02}:{:02}", remaining.Minutes(), remaining.Seconds()));
    }
    Show(getCardVideoAd, GetCardAdOpenEnable);
    Show(getCardVideoAdGray, !GetCardAdOpenEnable);
}

// Lets the timer run and the blue button return while the popup stays open.
void BoosterPopup::FixedUpdate() {
    UpdateCardVideoCooldown();
}

void BoosterPopup::Update() {
    adCheckTimer += engine::Time::deltaTime();
    // The comparison is strict, yet OnEnable's preset still passes on the first frame because that
    // frame's time is added first. Afterwards the ad state is polled about once per adCheckTime
    // instead of on every frame.
    if (adCheckTimer <= adCheckTime) return;
    adCheckTimer = 0;
    const bool ready = AdsManager::VideoAdAvailable(VideoAdPlacement::BoosterUpgrade);
    // Changes just the look of the button and the spinner; its click handler stays in place.
    if (boosterUpgradeVideoAd)
        if (auto* image = boosterUpgradeVideoAd->gameObject()->GetComponent<engine::Image>())
            image->SetSprite(ready ? adReadyBackground : adLoadingBackground);
    Show(adLoadingContainer, !ready);
}

// A second upgrade during the animation doesn't start another. Two pulses on one object would
// fight over its scale, and the later one would end at the half-grown size it started from.
void BoosterPopup::StartUpgradeAnimation() {
    if (boosterUpgradeRoutine.IsRunning()) return;
    boosterUpgradeRoutine = StartCoroutine(UpgradeAnimation(engine::Ref<BoosterPopup>(this)));
}

// Static with a Ref parameter, so the coroutine's own frame holds the reference and can test it
// after a wait.
engine::Routine BoosterPopup::UpgradeAnimation(engine::Ref<BoosterPopup> self) {
    BoosterItem* item = self->GetSelectedBoosterItem();
    if (item && self->upgradeShineContainer) {
        // One shine serves all items, so it is moved over the selected one before each run.
        auto* shine = self->upgradeShineContainer->GetComponent<engine::RectTransform>();
        auto* at = item->gameObject()->GetComponent<engine::RectTransform>();
        if (shine && at) shine->SetPosition(at->position());
    }
    // Started without waiting, so the number and the shine pulse side by side. The number takes
    // 0.75 seconds and the shine 1, so the number is normally back at rest before the handle is
    // cleared.
    if (item && item->levelText)
        self->StartCoroutine(
            Pulse(engine::Ref<engine::GameObject>(item->levelText->gameObject()), 1.4f, 0.75f));
    if (self->upgradeShineContainer)
        co_await self->StartCoroutine(Pulse(self->upgradeShineContainer, 1, 1));
    // Tested again because the popup may have gone during the wait.
    if (self) self->boosterUpgradeRoutine = {};
}

// Scales the target from its present size to `scale` and back, half of `duration` each way. The
// level text goes 1, 1.4, 1, and the shine goes 0, 1, 0, which makes it appear and vanish.
engine::Routine BoosterPopup::Pulse(engine::Ref<engine::GameObject> target, float scale,
                                    float duration) {
    if (!target) co_return;
    const engine::Vector3 start = target->transform().localScale();
    const engine::Vector3 peak{scale, scale, scale};
    const float half = duration / 2;
    auto lerp = [](engine::Vector3 a, engine::Vector3 b, float f) {
        return engine::Vector3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    };
    for (float t = 0; t < half; t += engine::Time::deltaTime()) {
        // The target can disappear between frames, so it is tested after each wait and before it
        // is touched.
        if (!target) co_return;
        target->transform().SetLocalScale(
            lerp(start, peak, engine::Easing::Evaluate(engine::Ease::easeOutCubic, t / half)));
        co_await engine::NextFrame{};
    }
    for (float t = 0; t < half; t += engine::Time::deltaTime()) {
        if (!target) co_return;
        target->transform().SetLocalScale(
            lerp(peak, start, engine::Easing::Evaluate(engine::Ease::easeInCubic, t / half)));
        co_await engine::NextFrame{};
    }
    // Both loops stop before their fraction reaches 1, so the exact starting scale is set here.
    if (target) target->transform().SetLocalScale(start);
}

}  // namespace game

// ---- layout

namespace game {

namespace {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::kInk;
using menu::Spr;
using menu::Term;

const engine::Color kLight{0.96f, 0.94f, 0.88f, 1};

// Builds one list item and hands its widgets to the BoosterItem that SetData later fills. The long
// name and the given count get no widgets here, and SetData skips the texts it has no label for.
BoosterItem* Item(UiNode grid, int index) {
    UiNode n = grid.AddButton("Item" + std::to_string(index + 1), {}, Spr("booster_item_back"));
    // Provides the group whose alpha OnEnable lowers for a booster without cards.
    n.Group();
    auto* item = n.object()->AddComponent<BoosterItem>();
    item->button = n.Get<engine::Button>();
    item->originalSprite = Spr("garage_booster_default");
    // Negative insets let the frame stick out 8 units on each side. The decorations are no raycast
    // targets, so pointer hits go to the button underneath.
    UiNode selected = n.AddImage("Selected", Spr("booster_item_selected"))
                          .Stretch(-8, -8, -8, -8)
                          .RaycastTarget(false);
    item->selected = selected.Get<engine::Image>();
    UiNode icon =
        n.AddImage("Icon", item->originalSprite).Pos(0, 22).Size(110, 140).RaycastTarget(false);
    item->icon = icon.Get<engine::Image>();
    UiNode name = n.AddText("ShortName", "", 20)
                      .Anchor(anchor::Top)
                      .Pos(0, -16)
                      .Size(176, 28)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .BestFit(12, 20)
                      .TextColor(kLight);
    item->shortNameText = name.Get<engine::Label>();
    UiNode level = n.AddText("Level", "", 22)
                       .Anchor(anchor::Bottom)
                       .Pos(0, 62)
                       .Size(176, 28)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kLight);
    item->levelText = level.Get<engine::Label>();
    // The three fills lie on top of each other inside this bar, and SetData shows the one that
    // fits the state.
    UiNode bar = n.AddImage("Bar", Spr("garage_bar_back"))
                     .Anchor(anchor::Bottom)
                     .Pos(0, 26)
                     .Size(160, 34)
                     .RaycastTarget(false);
    UiNode fill = bar.AddImage("Count", Spr("garage_bar_cards")).Stretch(3, 3, 3, 3);
    fill.Fill(engine::Image::FillMethod::Horizontal, 0).RaycastTarget(false);
    item->countProgress = fill.Get<engine::Image>();
    UiNode ready = bar.AddImage("Ready", Spr("booster_bar_ready")).Stretch(3, 3, 3, 3);
    ready.RaycastTarget(false);
    item->levelUpReadyProgress = ready.Get<engine::Image>();
    UiNode max = bar.AddImage("Max", Spr("booster_bar_max")).Stretch(3, 3, 3, 3);
    max.RaycastTarget(false);
    item->maxProgress = max.Get<engine::Image>();
    // A child of the max fill, so it appears and disappears with it.
    Term(max, "Text", "Max", 22).Stretch();
    // The two count labels come after the fills so that they are drawn over them. SetData writes
    // to one and hides the other.
    UiNode count = bar.AddText("CountText", "", 22)
                       .Stretch()
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(engine::Color::white());
    item->countText = count.Get<engine::Label>();
    UiNode countUp = bar.AddText("CountTextLevelUp", "", 22)
                         .Stretch()
                         .Align(TextAnchor::MiddleCenter)
                         .Bold()
                         .TextColor(kInk);
    item->countTextWithLevelUp = countUp.Get<engine::Label>();
    UiNode fresh = n.AddImage("New", Spr("garage_mark_new"))
                       .Anchor(anchor::TopRight)
                       .Pos(-10, -10)
                       .Size(40, 40)
                       .RaycastTarget(false);
    item->newContainer = fresh.object();
    return item;
}

// With a `term` the caption is fixed, translated text. Without one it starts empty in a larger
// size, and the caller takes the label through `label` to fill it later, as the coin price does.
engine::Ref<engine::Button> ActionButton(UiNode parent, const char* name, const char* sprite,
                                         const char* icon, float y,
                                         engine::Ref<engine::Label>* label, const char* term) {
    UiNode b = parent.AddButton(name, {}, Spr(sprite)).Anchor(anchor::Top).Pos(0, y).Size(340, 104);
    if (icon) b.AddImage("Icon", Spr(icon)).Anchor(anchor::Left).Pos(58, 4).Size(58, 58);
    UiNode text = term ? Term(b, "Label", term, 28) : b.AddText("Label", "", 38);
    // The wider left inset keeps the caption clear of the icon.
    text.Stretch(icon ? 96 : 12, 10, 12, 0).Align(TextAnchor::MiddleCenter).Bold().TextColor(kInk);
    if (label) *label = text.Get<engine::Label>();
    return b.Get<engine::Button>();
}

engine::Ref<engine::Label> Hint(UiNode parent, const char* name, const char* term, float y) {
    UiNode n = Term(parent, name, term, 28).Anchor(anchor::Top).Pos(0, y).Size(420, 70);
    n.TextColor(kLight);
    return n.Get<engine::Label>();
}

}  // namespace

// Builds the popup from the outside in. The sprites are assigned first because the back icon
// already uses one, and Wire comes last because it needs the finished buttons.
BoosterPopup* BuildBoosterPopup(UiNode container) {
    MenuSettings s = menu::PopupSettings();
    s.showTopCurrencies = true;
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<BoosterPopup>(container, "BoosterPopup", s, &screen);
    p->crossIcon = Spr("booster_back_cross");
    p->checkmarkIcon = Spr("booster_back_check");
    p->adReadyBackground = Spr("garage_button_blue");
    p->adLoadingBackground = Spr("garage_button_gray");

    UiNode panel = screen.AddImage("Container", Spr("booster_panel")).Pos(0, -44).Size(1400, 860);
    p->boosterPopupContainer = panel.rect();
    UiNode header = panel.AddText("Header", "", 50)
                        .Anchor(anchor::Top)
                        .Pos(0, -56)
                        .Size(900, 80)
                        .Align(TextAnchor::MiddleCenter)
                        .Bold()
                        .TextColor(kLight);
    p->boosterHeaderText = header.Get<engine::Label>();
    UiNode back = panel.AddButton("Back", {}, Spr("booster_back_button"))
                      .Anchor(anchor::TopRight)
                      .Pos(-70, -60)
                      .Size(96, 96);
    p->boosterBackToGarage = back.Get<engine::Button>();
    UiNode backIcon = back.AddImage("Icon", p->crossIcon).RaycastTarget(false);
    p->boosterBackButtonIcon = backIcon.Get<engine::Image>();
    p->boosterBackButtonIcon->SetNativeSize();

    UiNode grid =
        panel.AddPanel("Items").Anchor(anchor::Left).Pivot({0, 0.5f}).Pos(44, -30).Size(820, 540);
    // This sets how many boosters can be shown; OnEnable logs a warning and drops the rest.
    for (int i = 0; i < 7; ++i) {
        BoosterItem* item = Item(grid, i);
        // Four on the first row, three centred below.
        const int row = i / 4, col = i % 4;
        // Centres each row around 0 in steps of 210: the upper row lands at -315, -105, 105 and
        // 315, the lower at -210, 0 and 210. Items are 190 wide, which leaves gaps of 20.
        const float x = (col - (row == 0 ? 1.5f : 1.0f)) * 210;
        UiNode(item->gameObject()).Pos(x, row == 0 ? 140 : -140).Size(190, 256);
        p->boosterItems.emplace_back(item);
    }

    UiNode side = panel.AddPanel("Selected")
                      .Anchor(anchor::Right)
                      .Pivot({1, 0.5f})
                      .Pos(-40, -40)
                      .Size(480, 700);
    // Has no sprite until SetSelectedBooster sets one.
    UiNode big = side.AddImage("BigCard", nullptr).Anchor(anchor::Top).Pos(0, -130).Size(180, 230);
    big.RaycastTarget(false);
    p->boosterPopupBoosterIcon = big.Get<engine::Image>();
    UiNode name = side.AddText("Name", "", 34)
                      .Anchor(anchor::Top)
                      .Pos(0, -272)
                      .Size(460, 50)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .TextColor(kLight);
    p->boosterPopupBoosterName = name.Get<engine::Label>();

    p->boosterUpgradeCoins = ActionButton(side, "LevelUpCoins", "garage_button_yellow", "coin",
                                          -392, &p->boosterUpgradeCoinsText, nullptr);
    UiNode levelUp = Term(side, "LevelUpText", "LevelUp", 26)
                         .Anchor(anchor::Top)
                         .Pos(0, -322)
                         .Size(340, 30)
                         .TextColor(engine::Color{0.96f, 0.77f, 0.26f, 1});
    levelUp.Active(true);
    p->boosterLevelUpText = levelUp.Get<engine::Label>();
    p->boosterUpgradeVideoAd = ActionButton(side, "LevelUpVideo", "garage_button_blue",
                                            "garage_icon_video", -508, nullptr, "LevelUpFree");
    // Placed inside the video button so that it is hidden along with it; Update switches it while
    // an ad loads.
    UiNode loading = UiNode(p->boosterUpgradeVideoAd->gameObject())
                         .AddImage("Loading", Spr("menu_spinner"))
                         .Anchor(anchor::Right)
                         .Pos(-30, 0)
                         .Size(44, 44)
                         .RaycastTarget(false);
    p->adLoadingContainer = loading.object();

    // The three hints share one position, and SetBoosterUIData picks among them by card count and
    // level.
    p->boosterUnlockText = Hint(side, "NoCards", "BoosterNoCardsHint", -372);
    p->boosterUpgradeText = Hint(side, "MoreCards", "BoosterMoreCardsHint", -372);
    p->boosterFullyUpgradedText = Hint(side, "FullyUpgraded", "BoosterFullyUpgraded", -372);

    // Groups both card buttons, the timer and the remaining count, so one switch hides them all.
    UiNode cards = side.AddPanel("CardVideo").Anchor(anchor::Top).Pos(0, -500).Size(440, 200);
    p->cardVideoGroup = cards.object();
    // Makes the blue button and its grey twin in the same spot. Wire gives the grey one no
    // listener, so it serves as a picture of the cooldown.
    auto cardButton = [&](const char* n, const char* sprite) {
        UiNode b =
            cards.AddButton(n, {}, Spr(sprite)).Anchor(anchor::Top).Pos(0, -52).Size(340, 104);
        b.AddImage("Icon", Spr("garage_icon_video")).Anchor(anchor::Left).Pos(58, 4).Size(58, 58);
        b.AddImage("Card", Spr("booster_two_cards"))
            .Anchor(anchor::Right)
            .Pos(-60, 2)
            .Size(76, 76)
            .RaycastTarget(false);
        Term(b, "Label", "GetCards", 32).Stretch(96, 10, 100, 0).TextColor(kInk);
        return b;
    };
    p->getCardVideoAd = cardButton("GetCards", "garage_button_blue").Get<engine::Button>();
    UiNode gray = cardButton("GetCardsGray", "garage_button_gray");
    p->getCardVideoAdGray = gray.Get<engine::Button>();
    // A child of the grey button, so the countdown is visible only while that button is.
    UiNode timer = gray.AddText("Timer", "", 30)
                       .Anchor(anchor::Bottom)
                       .Pos(0, -22)
                       .Size(200, 40)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kLight);
    p->GetCardAdTimerText = timer.Get<engine::Label>();
    UiNode(timer.object()).Anchor(anchor::Bottom).Pos(0, -24);
    UiNode remaining = cards.AddText("Remaining", "", 24)
                           .Anchor(anchor::Bottom)
                           .Pos(0, 12)
                           .Size(400, 36)
                           .Align(TextAnchor::MiddleCenter)
                           .TextColor(kLight);
    p->GetCardAdRemainingTimesText = remaining.Get<engine::Label>();

    // Added to the panel after the items so that it is drawn over them. Its zero scale is both its
    // hidden state and the size Pulse returns to.
    UiNode shine =
        panel.AddImage("Shine", Spr("booster_shine")).Size(300, 300).RaycastTarget(false);
    shine.object()->transform().SetLocalScale({0, 0, 0});
    p->upgradeShineContainer = shine.object();
    p->Wire();
    return p;
}

}  // namespace game
