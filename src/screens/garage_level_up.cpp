// The level-up half of the garage: which of the level-up, unlock, video and
// shop controls the shown tank offers, what each does, the padlock's unlock
// animation and the three stat bars.
#include <algorithm>
#include <string>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/render/art.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "online/tank_analytics.h"
#include "screens/garage_menu.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/audio_manager.h"
#include "ui/menu_controller.h"
#include "ui/show.h"
#include "vehicles/tank_container.h"

namespace game {

class RewardCalendarPopup;

using engine::Log;

namespace {

// Passed to GetProgression together with the tank's level when the shown stats are worked out.
constexpr int kStatLevels = 14;
// Smoothing time for SmoothDamp: roughly how long, in seconds, a bar takes to reach a new target.
// A larger value makes the bars lag more.
constexpr float kStatSmoothTime = 0.25f;
constexpr float kBoltLift = 40;
constexpr float kBoltTime = 0.2f;
constexpr float kRevealWait = 0.5f;

// A zero divisor gives 0 instead of infinity or NaN. That matters for the stat bars, because a NaN
// fed into SmoothDamp would stay in the running value on every later frame.
float Ratio(float a, float b) {
    return b != 0 ? a / b : 0.0f;
}

// "{0}" and "{1}" of a translated text.
std::string Format2(std::string text, int a, int b) {
    // Each key is replaced until none is left, so a translation may repeat or reorder the
    // placeholders. The loop ends because the inserted digits never contain a key. The 3 is the
    // length of "{0}". With 2 and 5, "{0} of {1}" becomes "2 of 5".
    for (auto [key, value] : {std::pair{"{0}", a}, std::pair{"{1}", b}})
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, 3, std::to_string(value));
    return text;
}

}  // namespace

// Starter tanks differ in how they unlock: ControlsFor offers them the video button where other
// locked tanks get the gem button.
bool GarageMenu::IsStarterTank(const Tank& tank) {
    return tank.id == "tank1" || tank.id == "tank2" || tank.id == "tank3";
}

// Works only from its arguments, so the choice of controls can be checked without a menu or player
// data. For example, an unlocked tank with 5 cards of 4 needed, level 2 of 6, 100 coins and a
// price of 250 has canLevel true; the coins fall short, so the video group shows instead of the
// upgrade button.
GarageMenu::UpgradeControls GarageMenu::ControlsFor(bool locked, bool starter, int cards,
                                                    int cardsNeeded, int level, int topLevel,
                                                    int coins, int coinPrice) {
    UpgradeControls c;
    bool belowTop = level < topLevel;
    // A level without a price cannot be bought, with coins or a video.
    c.canLevel = cards >= cardsNeeded && belowTop && coinPrice >= 0;
    // When the tank can level, exactly one of the upgrade button and the video group shows. Coins
    // equal to the price are enough for the button.
    c.upgradeButton = c.canLevel && coins >= coinPrice;
    c.videoGroup = c.canLevel && coins < coinPrice;
    c.levelUpText = c.canLevel;
    // An unlocked tank at the top level still gets the shop button, but not the helper below,
    // which also requires a level left to gain.
    c.gotoShop = !locked && !c.canLevel;
    c.upgradeHelper = !locked && !c.canLevel && belowTop;
    c.unlockButton = locked && !starter;
    c.unlockVideoButton = locked && starter;
    c.unlockHelper = locked;
    return c;
}

// Used both for the price label and for the charge in BuyUpgrade, so the two follow the same rule.
// An offer replaces the configured price only if it names this tank, has a positive discount and
// is priced in gems; the first such offer wins.
int GarageMenu::UnlockGemPrice(const Tank& tank) const {
    int price = PlayerDataManager::Config().GetTankGemValue(tank);
    if (!PlayerDataManager::HasActiveDailyOffer()) return price;
    for (const ShopItem& offer : dailyOffers) {
        if (offer.id.empty()) continue;
        if (offer.id == tank.id && offer.discount > 0 && offer.currency == CurrencyType::Gems)
            return offer.price;
    }
    return price;
}

// Rereads the player data and redraws every level-up control from it, so it must run after a
// purchase changes cards, coins or level. It also refreshes the two progression fields that
// StatSlider reads each frame.
void GarageMenu::UpdateUpgradeData(bool /*flashUpgradeText*/) {
    if (!CurrentTank) return;
    const Tank& tank = *CurrentTank;
    const Variables& config = PlayerDataManager::Config();
    const int top = config.tankLevelMinMax.max;

    if (tankNameText) tankNameText->SetText(engine::Localization::Get(tank.name));
    bool locked = PlayerDataManager::IsTankLocked(tank);
    int cards = PlayerDataManager::GetTankCardCount(tank);
    int level = PlayerDataManager::GetTankUpgradeLevel(tank);
    int need = PlayerDataManager::GetCardsNeededForLevelUpCumulative(tank);
    int coinPrice = PlayerDataManager::GetCoinsNeededForLevelUp(tank);
    if (levelUpText) levelUpText->SetText(engine::Localization::Get("LevelUp"));
    if (locked && unlockPriceText) unlockPriceText->SetText(std::to_string(UnlockGemPrice(tank)));

    UpgradeControls c = ControlsFor(locked, IsStarterTank(tank), cards, need, level, top,
                                    PlayerDataManager::GetCoins(), coinPrice);
    Show(upgradeButton, c.upgradeButton);
    Show(videoLevelUpGroup, c.videoGroup);
    Show(levelUpText, c.levelUpText);
    Show(GotoShopButton, c.gotoShop);
    Show(upgradeHelperContainer, c.upgradeHelper);
    Show(unlockButton, c.unlockButton);
    Show(unlockVideoButton, c.unlockVideoButton);
    Show(unlockHelperContainer, c.unlockHelper);
    if (upgradePriceText)
        upgradePriceText->SetText(coinPrice <= 0 ? engine::Localization::Get("Max")
                                                 : std::to_string(coinPrice));

    // The card and its count towards the next level.
    if (tankCard.image)
        if (auto s = engine::Art::GetSprite(tank.card)) tankCard.image->SetSprite(s);
    // At the top level, or when no cards are needed, the count stands alone and the bar is full.
    // Otherwise 3 cards of 4 give "3/4" and a fill of 0.75; surplus cards are clamped to a full
    // bar.
    bool atTop = level >= top;
    if (tankCard.countText)
        tankCard.countText->SetText(atTop || need <= 0
                                        ? std::to_string(cards)
                                        : std::to_string(cards) + "/" + std::to_string(need));
    if (tankCard.fill)
        tankCard.fill->SetFillAmount(
            atTop || need <= 0 ? 1.0f : std::clamp(Ratio(cards, need), 0.0f, 1.0f));
    if (tankCard.levelText) {
        std::string text = engine::Localization::Get("TankLevel");
        // Levels count from 0 in the data but from 1 on screen, so level 0 is shown as 1.
        for (size_t at; (at = text.find("{0}")) != std::string::npos;)
            text.replace(at, 3, std::to_string(level + 1));
        tankCard.levelText->SetText(text);
    }

    // A nonzero dps in this field is what releases StatSlider from its opening wait.
    maxProgression = config.GetMaxProgression().maxStep;
    tankProgression = tank.GetProgression(level, kStatLevels);
    if (!MenuController::IsShownOf<RewardCalendarPopup>()) MenuController::UpdateTopMenu();

    Show(getCardVideoAd, true);
    Show(getCardVideoAdGray, false);
    if (GetCardAdRemainingTimesText) {
        auto* ads = TarvokAdManager::Instance();
        GetCardAdRemainingTimesText->SetText(Format2(engine::Localization::Get("RemainingTimes"),
                                                     ads->GetUpgradeTankVideoCountLeft(),
                                                     ads->upgrade_tank_video_count));
    }
}

// One entry point for two purchases: a locked tank is unlocked with gems, an unlocked one is
// levelled with coins. Every refusal returns before anything is saved, animated or reported.
void GarageMenu::BuyUpgrade() {
    if (!CurrentTank) return;
    const Tank& tank = *CurrentTank;
    if (PlayerDataManager::IsTankFullyUpgraded(tank)) return;
    if (PlayerDataManager::IsTankLocked(tank)) {
        int price = UnlockGemPrice(tank);
        // The gems must be taken before the card is granted; a failed payment leaves the tank as
        // it was.
        if (!PlayerDataManager::TakeGems(price)) return;
        PlayerDataManager::AddTankCards(tank, 1, true);
        TankPrefs::Save();
        TankPrefs::SaveAndSendToCloud(true);
        AfterUnlock();
        TankAnalytics::BoughtWithPremiumCurrency("tank", tank.id, price);
    } else {
        // Read before BuyTankUpgrade, because the upgrade moves the tank to another level and the
        // analytics call below needs the price of the one just bought.
        int price = PlayerDataManager::GetCoinsNeededForLevelUp(tank);
        if (price < 0) return;  // no price for this level: it cannot be bought
        if (!PlayerDataManager::BuyTankUpgrade(tank)) return;
        TankPrefs::Save();
        if (auto* mc = MenuController::instance())
            mc->StartCoroutine(AudioManager::AllUpgradedSound());
        StartFlash();
        TankAnalytics::BoughtWithSoftCurrency("upgrade", "Upgrade for " + tank.name, price);
        TankPrefs::CloudSyncComplete = true;
        PlayerDataManager::SaveToCloudOnNextInterval = true;
    }
    UpdateUpgradeData(false);
}

// Shared ending of the gem and video unlocks. Call it after the card has been added and saved,
// since the routine it starts shows the tank again.
void GarageMenu::AfterUnlock() {
    StartCoroutine(UnlockRoutine(engine::Ref<GarageMenu>(this)));
    StartFlash();
}

void GarageMenu::BuyUpgradeWithAd() {
    if (!CurrentTank || !PlayerDataManager::IsTankLocked(*CurrentTank)) return;
    // The video finishes later, when the menu may be gone. The callback holds a Ref and tests it
    // before use, where a plain this could dangle.
    engine::Ref<GarageMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (self) self->OnUnlockVideo(status);
        },
        TarvokVideoPlace("", "", ""));
}

void GarageMenu::OnUnlockVideo(TarvokVideoStatus status) {
    // Any status other than SUCCESS grants nothing.
    if (status != TarvokVideoStatus::SUCCESS || !CurrentTank) return;
    PlayerDataManager::AddTankCards(*CurrentTank, 1, true);
    TankPrefs::Save();
    TankPrefs::SaveAndSendToCloud(true);
    AfterUnlock();
}

void GarageMenu::UpgradeTankByVideoAd() {
    engine::Ref<GarageMenu> self(this);
    TarvokAdManager::Instance()->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (self) self->OnUpgradeVideo(status);
        },
        TarvokVideoPlace("tank", "tank", "tank"));
}

void GarageMenu::OnUpgradeVideo(TarvokVideoStatus status) {
    if (status != TarvokVideoStatus::SUCCESS || !CurrentTank) return;
    const Tank& tank = *CurrentTank;
    // Checked here, when the video ends, because UpgradeTankByVideoAd starts the video without
    // testing the tank.
    if (PlayerDataManager::IsTankLocked(tank) || PlayerDataManager::IsTankFullyUpgraded(tank))
        return;
    // Saving, sound and flash depend on the upgrade having been applied; the redraw below runs
    // either way.
    if (PlayerDataManager::FreeTankUpgrade(tank)) {
        TankPrefs::Save();
        if (auto* mc = MenuController::instance())
            mc->StartCoroutine(AudioManager::AllUpgradedSound());
        StartFlash();
        TankPrefs::CloudSyncComplete = true;
        PlayerDataManager::SaveToCloudOnNextInterval = true;
    }
    UpdateUpgradeData(false);
    TarvokAdManager::Instance()->OpenUpgradeTankVideo();
}

// The Ref is taken by value so that it lives in the coroutine's own frame. The menu can disappear
// during any wait, so self is tested again after each one before it is used.
engine::Routine GarageMenu::UnlockRoutine(engine::Ref<GarageMenu> self) {
    if (!self) co_return;
    // Remembered so that the menu returns to this tank after the animation, even if the index
    // changes meanwhile.
    const int position = self->tankIndex;
    const Tank* tank = self->CurrentTank;
    engine::Ref<engine::RectTransform> bolt(self->lockBolt);
    // The resting place, restored at the end so that the padlock looks closed for the next locked
    // tank.
    const engine::Vector2 start = bolt ? bolt->anchoredPosition() : engine::Vector2{};
    float t = 0;
    while (t < kBoltTime) {
        // Ease-in keeps the bolt almost still at first and then snaps it up: halfway through, k is
        // only about 0.03, a lift of little more than 1 of the 40 units.
        float k = engine::Easing::Evaluate(engine::Ease::easeInExpo, t / kBoltTime);
        if (bolt) bolt->SetAnchoredPosition({start.x, start.y + kBoltLift * k});
        t += engine::Time::deltaTime();
        co_await engine::NextFrame();
        if (!self) co_return;
    }
    co_await engine::WaitForSeconds(kRevealWait);
    if (!self) co_return;
    // The tank is shown again before the popup opens, so the menu behind it is already up to date.
    self->SetTank(position);
    if (tank) {
        if (showNewTankPopup)
            showNewTankPopup(*tank);
        else
            Log::Warning("GarageMenu: no new-tank reveal");
    }
    if (bolt) bolt->SetAnchoredPosition(start);
}

// Turns the tank's stats t into shares of the maximum stats m, one per bar. The results are not
// clamped here.
GarageMenu::StatTargets GarageMenu::StatBarTargets(const Tank& tank,
                                                   const TankProgression::Stats& t,
                                                   const TankProgression::Stats& m) {
    StatTargets s;
    s.armor = Ratio(t.health, m.health);
    if (tank.bullet.type == BulletType::Missile) {
        // Missile tanks get their rate worked out from damage, time per missile and reload time
        // plus 1. Damage 30, 0.5 per missile and reload 2 give 30 / 0.5 / 3 = 20, which against a
        // maximum dps of 80 is 0.25. The test below avoids both possible divisions by zero.
        float perMissile = tank.bullet.perMissileTime;
        s.gun = perMissile != 0 && t.reloadTime + 1 != 0
                    ? Ratio(t.damage / perMissile / (t.reloadTime + 1), m.dps)
                    : 0.0f;
    } else {
        s.gun = Ratio(t.dps, m.dps);
    }
    // The mean of two shares: acceleration at 0.5 and top speed at 0.7 give 0.6.
    s.engineStart = (Ratio(t.acceleration, m.acceleration) + Ratio(t.maxSpeed, m.maxSpeed)) * 0.5f;
    s.engine = s.engineStart;
    if (tank.type == PlayerTankType::Crawler || tank.type == PlayerTankType::Golem) s.engine *= 200;
    return s;
}

// Runs for as long as the menu exists, moving the bars towards their targets. It waits first for
// UpdateUpgradeData to fill in the maximum stats, and ends at once if no tank is set by then.
engine::Routine GarageMenu::StatSlider(engine::Ref<GarageMenu> self) {
    while (self && self->maxProgression.dps == 0) co_await engine::NextFrame();
    if (!self || !self->CurrentTank) co_return;
    StatTargets first =
        StatBarTargets(*self->CurrentTank, self->tankProgression, self->maxProgression);
    // Starting from the first targets keeps the armor and gun bars from sliding in from zero when
    // the menu opens.
    float armor = first.armor, gun = first.gun, engineValue = first.engineStart;
    // SmoothDamp keeps each bar's speed here between frames, so these must stay outside the loop;
    // resetting them every frame would break the smoothing.
    float va = 0, vg = 0, ve = 0;
    while (self) {
        // Recomputed every frame, so a change of tank or level needs no signal: the bars simply
        // glide to the new values.
        StatTargets target =
            self->CurrentTank
                ? StatBarTargets(*self->CurrentTank, self->tankProgression, self->maxProgression)
                : StatTargets{};
        float dt = engine::Time::deltaTime();
        armor = engine::Mathf::SmoothDamp(armor, target.armor, va, kStatSmoothTime,
                                          engine::Mathf::Infinity, dt);
        gun = engine::Mathf::SmoothDamp(gun, target.gun, vg, kStatSmoothTime,
                                        engine::Mathf::Infinity, dt);
        engineValue = engine::Mathf::SmoothDamp(engineValue, target.engine, ve, kStatSmoothTime,
                                                engine::Mathf::Infinity, dt);
        // All three bars use the width of the armor bar's parent. Without it the width stays 0 and
        // every bar sits at x = 0.
        float width = 0;
        if (self->armorProgressionSlider) {
            auto* parent = self->armorProgressionSlider->gameObject()->transform().parent();
            if (parent)
                if (auto* rt = parent->gameObject()->GetComponent<engine::RectTransform>())
                    width = rt->rect().width;
        }
        // Bars are moved, not resized: with a width of 300, a value of 0.25 puts the bar at x =
        // 75.
        for (auto [bar, value] : {std::pair{self->armorProgressionSlider, armor},
                                  std::pair{self->gunProgressionSlider, gun},
                                  std::pair{self->engineProgressionSlider, engineValue}})
            if (bar)
                if (auto* rt = bar->gameObject()->GetComponent<engine::RectTransform>())
                    rt->SetAnchoredPosition({width * value, 0});
        co_await engine::WaitForEndOfFrame();
    }
}

}  // namespace game
