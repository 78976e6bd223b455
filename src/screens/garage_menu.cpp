/*
 * Runs the garage screen: opening it prepares the preview bodies, shows the stored tank and starts
 * the routine that moves the carousel and lets a resting preview fire. Opening, drags and the
 * arrow buttons all go through SetTank, which writes CurrentTank and tankIndex; the booster slot,
 * skin slots, carousel and demo fire find the shown tank through these two. The carousel routine
 * notices a changed tankIndex by itself, so callers of SetTank need not move the slider.
 * Selections and skin purchases are stored through PlayerDataManager, and Play stops the demo
 * effects before it hands over to the loading screen.
 */
#include "screens/garage_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/render/art.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "online/tank_analytics.h"
#include "screens/out_of_currency_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/tarvok_utils.h"
#include "ui/audio_manager.h"
#include "ui/audio_map.h"
#include "ui/menu_controller.h"
#include "ui/show.h"
#include "ui/ui_helpers.h"
#include "vehicles/tank_container.h"

namespace game {

// Declarations are enough here, because these screens are only named as template arguments to
// MenuController.
class BoosterPopup;
class BundlePopup;
class ClassicModeMenu;
class ShopMenu;

using engine::Log;

namespace {

// Seconds the carousel has to stay on one tank before its demo fire starts.
constexpr float kRestBeforeFire = 0.75f;
constexpr float kCarouselSmoothTime = 0.1f;
// Seconds for the glow to rise, and again for it to fall, so a whole flash lasts about 1.5 s.
constexpr float kFlashHalf = 0.75f;
// The sections of the shop (its scroll targets).
constexpr int kShopDailyOffers = 1;

const Variables& Config() {
    return PlayerDataManager::Config();
}

}  // namespace

// ---- arithmetic

float GarageMenu::CarouselStep(int previews) {
    // Scroll positions run from 0 to 1 over the gaps between previews, not over the previews: five
    // of them have four gaps, so the step is 0.25. Fewer than two would divide by zero or less,
    // hence the 0.
    return previews >= 2 ? 1.0f / static_cast<float>(previews - 1) : 0.0f;
}

// Shifts the position by 0.4 of a step against the sign of the velocity before rounding, so a
// short flick is enough to change tanks. With step 0.25 and position 0.4, a positive velocity
// gives 0.3 / 0.25 = 1.2, preview 1; a negative one gives 0.5 / 0.25, preview 2. The clamp keeps a
// drag past either end on the first or last preview.
int GarageMenu::CarouselDragTarget(float position, float velocityX, float step) {
    if (step <= 0) return 0;
    float sign = velocityX > 0 ? 1.0f : velocityX < 0 ? -1.0f : 0.0f;
    float at = engine::Mathf::Clamp01(position - 0.4f * step * sign);
    return engine::Mathf::RoundToInt(at / step);
}

// The early return covers an empty level list too, where the upper bound would otherwise be
// negative.
int GarageMenu::DrawArenaLevel(int levelCount) {
    if (levelCount <= 1) return 0;
    return engine::Random::Range(0, levelCount - 1);
}

// Null when tankIndex is out of range or the slot holds no body, so callers have to test the
// result.
TankContainer* GarageMenu::ShownPreview() const {
    if (tankIndex < 0 || tankIndex >= previewCount()) return nullptr;
    return tanks[tankIndex].get();
}

// ---- activation

void GarageMenu::OnEnable() {
    // Drawn before the backgrounds are chosen below, since modes without a stored level use this
    // value there.
    PlayerDataManager::SelectedArenaLevel =
        DrawArenaLevel(static_cast<int>(Config().levels.size()));
    dailyOffers.clear();
    if (PlayerDataManager::HasActiveDailyOffer())
        dailyOffers = PlayerDataManager::GetActiveDailyOffers();
    Show(garageContainer, true);
    // Has to come before SetTank, which ignores an index that has no preview.
    EnsurePreviews();

    const Variables& config = Config();
    for (int i = 0; i < previewCount(); ++i) {
        TankContainer* preview = tanks[i].get();
        if (!preview) continue;
        preview->ResetCannon();
        // Wheels held still, so a shot's kick does not roll the body off its platform.
        preview->SetSpeed(0, 0);
        // A garage position is not an index into config.tanks; tankOrder translates it. With an
        // order of {2, 0}, the preview at position 0 gets the bullet of tanks[2]. StartDemoFire
        // later picks its routine from this BulletDef.
        if (i < static_cast<int>(config.tankOrder.size())) {
            int tanksIndex = config.tankOrder[i];
            if (tanksIndex >= 0 && tanksIndex < static_cast<int>(config.tanks.size())) {
                preview->BulletTypeIndex = tanksIndex;
                preview->BulletDef = config.tanks[tanksIndex].bullet;
            }
        }
    }

    // Adventure and Classic show the background of the player's stored level, the other modes that
    // of the arena level drawn above. A level without a background leaves them all hidden.
    GameMode mode = PlayerDataManager::SelectedGameMode;
    int level = mode == GameMode::Adventure || mode == GameMode::Classic
                    ? PlayerDataManager::GetSelectedLevel(mode)
                    : PlayerDataManager::SelectedArenaLevel;
    for (int i = 0; i < static_cast<int>(garageBackgrounds.size()); ++i)
        Show(garageBackgrounds[i], i == level);

    // Comes before the carousel routine starts, because that routine places the slider at
    // tankIndex without any easing on its first pass.
    SetTank(PlayerDataManager::GetSelectedTank());
    ShowNextPrevButtons();

    engine::Ref<GarageMenu> self(this);
    StartCoroutine(StatSlider(self));
    StartCoroutine(CarouselRoutine(self));
    FinishTankFlash(true);
    // The delayed call holds a Ref and tests it, as the garage may be gone by the time it runs.
    MenuController::Delay(0.1f, [self] {
        if (self) self->PromptChain();
    });
    AdsManager::ShowInterstitial();
    AdsManager::ShowBanner();
}

void GarageMenu::Start() {
    Wire();
    PlayerDataManager::IsFirstTimeUser = false;
}

void GarageMenu::Update() {
    UpdateUpgradeData(false);
}

void GarageMenu::OnDisable() {
    Show(garageContainer, false);
    if (garageShootRoutine) {
        StopCoroutine(garageShootRoutine);
        // These weapon routines belong to the tank, so stopping the garage's own routine does not
        // end them. They are stopped on their owner, and the handles are cleared so that none
        // refers to a stopped routine.
        if (TankContainer* shown = ShownPreview()) {
            for (auto* handle :
                 {&shown->FlameRoutine, &shown->BulletRoutine, &shown->LightningRoutine}) {
                shown->StopCoroutine(*handle);
                *handle = {};
            }
        }
        for (auto& t : tanks)
            if (t) {
                t->Shoot(false);
                t->StopShootSound();
            }
    }
    AdsManager::HideBanner();
}

void GarageMenu::Wire() {
    if (wired_) return;
    // Listeners add up, so a second wiring would make one tap buy or step twice.
    wired_ = true;
    if (playButton) playButton->onClick.AddListener([this] { Play(); });
    // The slot number is captured by value, which ties each button to its own skin index after the
    // loop has moved on.
    for (int i = 0; i < static_cast<int>(paintItems.size()); ++i) {
        PaintItem* item = paintItems[i].get();
        if (!item) continue;
        if (item->setButton) item->setButton->onClick.AddListener([this, i] { SetTankSkin(i); });
        if (item->buyButton) item->buyButton->onClick.AddListener([this, i] { BuyTankSkin(i); });
    }
    if (nextTankButton) nextTankButton->AddListener([this] { NextTank(); });
    if (prevTankButton) prevTankButton->AddListener([this] { PrevTank(); });
    if (openBoosterPopupButton)
        openBoosterPopupButton->onClick.AddListener([] {
            if (!MenuController::ShowMenuOf<BoosterPopup>())
                Log::Warning("GarageMenu: no booster popup");
        });
    if (upgradeButton) upgradeButton->onClick.AddListener([this] { BuyUpgrade(); });
    if (unlockButton) unlockButton->onClick.AddListener([this] { BuyUpgrade(); });
    if (unlockVideoButton) unlockVideoButton->onClick.AddListener([this] { BuyUpgradeWithAd(); });
    if (getCardVideoAd) getCardVideoAd->onClick.AddListener([this] { UpgradeTankByVideoAd(); });
    if (GotoShopButton) GotoShopButton->onClick.AddListener([this] { GotoShop(); });
    if (ExitButton) ExitButton->onClick.AddListener([this] { ExitMenu(); });
}

// At the first preview the back arrow goes, at the last the forward one. With no previews
// tankIndex 0 fails both tests and neither arrow shows.
void GarageMenu::ShowNextPrevButtons() {
    if (nextTankButton) nextTankButton->SetActive(tankIndex < previewCount() - 1);
    if (prevTankButton) prevTankButton->SetActive(tankIndex > 0);
}

// ---- the shown tank

void GarageMenu::SetTank(int index) {
    if (index < 0 || index >= previewCount()) return;
    const Tank* tank = PlayerDataManager::GetGarageTank(index);
    if (!tank) return;  // a preview beyond the configured garage order
    CurrentTank = tank;
    bool locked = PlayerDataManager::IsTankLocked(*tank);
    Show(lockedContainer, locked);
    // A locked tank can be looked at but is not stored as the selection, so the next opening
    // returns to the last unlocked tank that was shown.
    if (!locked) PlayerDataManager::SetSelectedTank(index);
    // From here on ShownPreview means the new tank; the arrows, the booster slot and the skin code
    // below depend on it.
    tankIndex = index;

    ShowNextPrevButtons();
    Show(playButton, !locked);

    UpdateUpgradeData(false);

    currentBoosters = PlayerDataManager::GetTankBoosters(*tank);
    SetTankBooster();
    Show(openBoosterPopupButton, PlayerDataManager::GetTankCardCount(*tank) > 0);

    for (int i = 0; i < static_cast<int>(paintItems.size()); ++i) {
        PaintItem* item = paintItems[i].get();
        if (!item) continue;
        // Tanks may have fewer skins than there are slots; the spare slots are hidden.
        bool has = i < static_cast<int>(tank->tankSkins.size());
        item->gameObject()->SetActive(has);
        if (!has) continue;
        const TankSkin& skin = tank->tankSkins[i];
        if (item->priceText) item->priceText->SetText(std::to_string(skin.price));
        if (item->nameText) item->nameText->SetText(engine::Localization::Get(skin.name));
        if (item->previewImage)
            item->previewImage->SetSprite(engine::Art::GetSprite(skin.uiPreview));
        Show(item->buyButton, PlayerDataManager::SkinLocked(*tank, i) && !locked);
        Show(item->okImage, false);
        // The lock image has to be cleared before SetTankSkin runs below, which takes a visible
        // lock as a request to buy. One left over from the previous tank could otherwise start a
        // purchase just by browsing.
        Show(item->lockImage, false);
        Show(item->frame, false);
    }
    SetTankSkin(PlayerDataManager::GetSelectedSkin(*tank));
}

void GarageMenu::SetTankBooster() {
    if (!CurrentTank) return;
    const Tank& tank = *CurrentTank;
    // If the stored booster is used up or of type None, the first one in currentBoosters with a
    // count above 0 takes its place and is stored as the new selection. With none left, the slot
    // shows the default icon.
    Booster booster = PlayerDataManager::GetSelectedBooster(tank);
    std::shared_ptr<engine::Sprite> icon;
    if (booster.Count > 0 && booster.type != BoosterGameplayType::None) {
        icon = engine::Art::GetSprite(booster.card);
    } else {
        for (const Booster& b : currentBoosters) {
            if (b.Count <= 0) continue;
            PlayerDataManager::SetSelectedBooster(tank,
                                                  PlayerDataManager::GetBoosterId(tank, b.type));
            icon = engine::Art::GetSprite(b.card);
            break;
        }
    }
    if (garageBoosterIcon) garageBoosterIcon->SetSprite(icon ? icon : defaultBoosterIcon);
    // The preview carries the saw when that is the booster it goes out with.
    if (TankContainer* preview = ShownPreview()) {
        // Read again because the fallback above may have changed the selection. A used-up booster
        // is passed on as an empty one.
        Booster selected = PlayerDataManager::GetSelectedBooster(tank);
        preview->SetTankBooster(selected.Count > 0 ? selected : Booster());
    }

    bool unlocked = !PlayerDataManager::IsTankLocked(tank);
    const Variables& config = Config();
    // One booster that can be upgraded, or one not yet seen, is enough to light its badge; a
    // locked tank shows neither.
    bool canUpgrade = false, unseen = false;
    for (const Booster& b : currentBoosters) {
        if (config.CanUpgradeBooster(b)) canUpgrade = true;
        if (!PlayerDataManager::GetBoosterSeen(PlayerDataManager::GetBoosterId(tank, b.type)))
            unseen = true;
    }
    Show(garageBoosterUpgradeAvailableIcon, unlocked && canUpgrade);
    Show(garageBoosterNewAvailableIcon, unlocked && unseen);
    // The preview carries the booster it would go into battle with.
    if (TankContainer* preview = ShownPreview()) preview->Booster = booster;
}

// ---- skins

void GarageMenu::SetTankSkin(int skin) {
    // The first tap on an unowned skin previews it and shows its lock; a second tap finds the lock
    // visible and tries to buy. Other slots have their lock hidden by SetSkinInfo, so moving to
    // another skin starts over.
    if (skin >= 0 && skin < static_cast<int>(paintItems.size()) && paintItems[skin] &&
        paintItems[skin]->lockImage && paintItems[skin]->lockImage->gameObject()->activeSelf()) {
        BuyTankSkin(skin);
        return;
    }
    SetSkinInfo(skin);
}

// Puts the skin on the preview whether it is owned or not, then clears the marks on all used slots
// before marking this one, so that at most one slot is framed.
void GarageMenu::SetSkinInfo(int skin) {
    if (!CurrentTank) return;
    const Tank& tank = *CurrentTank;
    if (skin < 0 || skin >= static_cast<int>(tank.tankSkins.size())) return;
    if (TankContainer* preview = ShownPreview()) preview->SetSkin(tank.tankSkins[skin]);
    bool tankLocked = PlayerDataManager::IsTankLocked(tank);
    for (int i = 0; i < static_cast<int>(paintItems.size()); ++i) {
        PaintItem* item = paintItems[i].get();
        if (!item || i >= static_cast<int>(tank.tankSkins.size())) continue;
        Show(item->frame, false);
        Show(item->lockImage, false);
        Show(item->okImage, false);
        Show(item->buyButton, PlayerDataManager::SkinLocked(tank, i) && !tankLocked);
    }
    bool owned = !PlayerDataManager::SkinLocked(tank, skin);
    if (skin < static_cast<int>(paintItems.size()) && paintItems[skin]) {
        PaintItem* item = paintItems[skin].get();
        Show(item->frame, true);
        Show(item->okImage, owned);
        Show(item->lockImage, !owned);
    }
    // An unowned skin stays a mere preview; the stored selection does not change.
    if (owned) PlayerDataManager::SetSelectedSkin(tank, skin);
}

void GarageMenu::BuyTankSkin(int skin) {
    if (!CurrentTank) return;
    const Tank& tank = *CurrentTank;
    if (PlayerDataManager::IsTankLocked(tank)) return;
    if (skin < 0 || skin >= static_cast<int>(tank.tankSkins.size())) return;
    // Paying twice for one skin would take coins for nothing.
    if (!PlayerDataManager::SkinLocked(tank, skin)) return;
    if (PlayerDataManager::BuySkin(tank, skin)) {
        if (auto* mc = MenuController::instance())
            mc->StartCoroutine(AudioManager::AllUpgradedSound());
        // Stored first, then SetSkinInfo redraws the slots, now with the skin owned: the tick
        // replaces the lock and the buy button goes.
        PlayerDataManager::SetSelectedSkin(tank, skin);
        SetSkinInfo(skin);
        TankPrefs::CloudSyncComplete = true;
        MenuController::UpdateTopMenu();
    } else {
        int price = tank.tankSkins[skin].price;
        if (auto* popup = MenuController::ShowMenu<OutOfCurrencyPopup>())
            popup->SetCurrency(CurrencyType::Coins, price);
        else
            Log::Warning("GarageMenu: no out-of-currency popup");
    }
}

// ---- Play and leaving

void GarageMenu::Play() {
    StopDemoFire();
    AudioMap* map = AudioMap::instance();
    if (auto* sound =
            AudioMap::PlayClipAt("tankIgnition", {0, 0, 0}, map ? map->uiMixerGroup() : nullptr, 0))
        if (auto* mc = MenuController::instance()) sound->gameObject()->SetParent(mc->gameObject());
    // Ends a running glow and gives the previews their own colours back. The stored skin is then
    // put on again, which drops an unowned one that was being tried.
    FinishTankFlash(true);
    if (const Tank* shown = PlayerDataManager::GetGarageTank(tankIndex))
        SetTankSkin(PlayerDataManager::GetSelectedSkin(*shown));

    GameMode mode = PlayerDataManager::SelectedGameMode;
    const Variables& config = Config();
    int level = PlayerDataManager::GetSelectedLevel(mode);
    // A level index outside the configured list is reported with an empty name.
    std::string levelName = level >= 0 && level < static_cast<int>(config.levels.size())
                                ? config.levels[level].name
                                : std::string();
    const Tank* selected = PlayerDataManager::GetGarageTank(PlayerDataManager::GetSelectedTank());
    TankAnalytics::Play(levelName, selected ? selected->name : std::string());

    TankGame::Running = true;
    if (mode == GameMode::Classic || mode == GameMode::BossRush)
        MenuController::HideMenuOf<ClassicModeMenu>();
    if (mode == GameMode::Classic || mode == GameMode::Adventure)
        TarvokAnalyticsManager::StartLevelTimeCounter();
    // The garage is hidden in the callback and not here, so it stays up until the loading screen
    // calls back.
    LoadingScreen::ReloadGame([] {
        MenuController::HideMenu<GarageMenu>();
        TankGame::Running = true;
    });
}

void GarageMenu::ExitMenu() {
    MenuController::HideMenu<GarageMenu>();
    AdsManager::ShowInterstitial();
}

void GarageMenu::GotoShop() {
    // The hook can open the shop at the daily offers; the fallback opens the menu without choosing
    // a section.
    if (MenuController::openShopSection)
        MenuController::openShopSection(kShopDailyOffers);
    else if (!MenuController::ShowMenuOf<ShopMenu>())
        Log::Warning("GarageMenu: no shop");
}

// A due bundle comes first and is not held back by the flag. After an opening with a prompt, the
// next one without a bundle just clears the flag, so a rating request waits for a later opening:
// bundle on the first, nothing on the second, rating on the third at the earliest.
void GarageMenu::PromptChain() {
    const Product* product = nullptr;
    if (PlayerDataManager::IsTimeToShowBundle(product)) {
        popupShownOnPreviousOpen = true;
        if (showBundlePopup)
            showBundlePopup(product);
        else
            Log::Warning("GarageMenu: no bundle popup");
        return;
    }
    if (popupShownOnPreviousOpen) {
        popupShownOnPreviousOpen = false;
        return;
    }
    if (PlayerDataManager::AskRating()) {
        popupShownOnPreviousOpen = true;
        TarvokUtils::OnReviewed();
    }
}

// ---- carousel

engine::Routine GarageMenu::CarouselRoutine(engine::Ref<GarageMenu> self) {
    if (!self) co_return;
    // Carried from frame to frame, as SmoothDamp needs its own last velocity to ease without
    // jerks.
    float velocity = 0;
    int lastFired = -1;
    float sinceChange = 0;
    float position = 0;
    int remembered = self->tankIndex;
    {
        float step = CarouselStep(self->previewCount());
        position = step * static_cast<float>(self->tankIndex);
        if (self->tankScrollRect) self->tankScrollRect->SetHorizontalNormalizedPosition(position);
    }
    bool first = true;
    while (self) {
        if (!first) {
            co_await engine::NextFrame();
            // The garage can be destroyed during the wait, so the reference is tested again before
            // use.
            if (!self) co_return;
        }
        const int n = self->previewCount();
        const float step = CarouselStep(n);
        // Compares with the index of the last pass, which catches a change from a drag, an arrow
        // or any other caller of SetTank. The new tank then has to rest for the full time before
        // it fires.
        if (!first && self->tankIndex != remembered) {
            lastFired = -1;
            sinceChange = 0;
        }
        first = false;
        const int current = self->tankIndex;
        remembered = current;

        CustomScrollRect* scroll = self->tankScrollRect.get();
        if (scroll) position = scroll->horizontalNormalizedPosition();
        // During a drag the scroll rect owns the position and the routine merely picks the tank
        // from it. Once released, the position eases to the place of that tank.
        if (scroll && scroll->IsDragging() && step > 0) {
            self->SetTank(CarouselDragTarget(position, scroll->velocity().x, step));
        } else {
            position = engine::Mathf::SmoothDamp(
                position, step * static_cast<float>(current), velocity, kCarouselSmoothTime,
                engine::Mathf::Infinity, engine::Time::deltaTime());
            if (scroll) {
                scroll->SetHorizontalNormalizedPosition(position);
            }
        }
        if (self->tankSlider) {
            auto& tr = self->tankSlider->transform();
            engine::Vector3 p = tr.localPosition();
            // Turns the 0 to 1 position into world units. With five previews and a tankOffset of
            // -8, position 0.25 gives 0.25 * -8 * 4 = -8, exactly one tank along; a single preview
            // stays at the camera offset.
            p.x = self->tankCameraOffset +
                  position * self->tankOffset * static_cast<float>(std::max(n - 1, 0));
            tr.SetLocalPosition(p);
        }
        // Each rest fires once, since lastFired then equals the index until the tank changes. The
        // timer stands still while the bundle popup is up. At 0.1 s a frame it reaches 0.8 after
        // eight passes, and the ninth one fires.
        if (current != lastFired && !MenuController::IsShownOf<BundlePopup>()) {
            if (self->garageShootRoutine) self->StopDemoFire();
            if (sinceChange > kRestBeforeFire) {
                self->StartDemoFire(current);
                lastFired = self->tankIndex;
            } else {
                sinceChange += engine::Time::deltaTime();
            }
        }
    }
}

// ---- demo fire

void GarageMenu::StopDemoFire() {
    if (garageShootRoutine) StopCoroutine(garageShootRoutine);
    for (auto& t : tanks)
        if (t) t->Shoot(false);
}

void GarageMenu::StartDemoFire(int position) {
    if (position < 0 || position >= previewCount() || !tanks[position]) return;
    // The routines below take this Ref and test it after each wait, as the preview may be
    // destroyed while they sleep.
    engine::Ref<TankContainer> tank = tanks[position];
    switch (tank->BulletDef.type) {
        case BulletType::Flame:
            garageShootRoutine = StartCoroutine(FlamerShoot(tank));
            break;
        case BulletType::Small:
            garageShootRoutine = StartCoroutine(BulletShoot(tank));
            break;
        case BulletType::Missile:
        case BulletType::Laser:
            garageShootRoutine = StartCoroutine(MissileShoot(engine::Ref<GarageMenu>(this), tank));
            break;
        case BulletType::Lightning:
            garageShootRoutine = StartCoroutine(LightningShoot(tank));
            break;
        case BulletType::Battery:
            garageShootRoutine = StartCoroutine(BatteryShoot(tank));
            break;
        case BulletType::Cannon:
        case BulletType::Grenade:
            tank->Shoot(true);
            break;
    }
}

engine::Routine GarageMenu::FlamerShoot(engine::Ref<TankContainer> tank) {
    if (!tank) co_return;
    tank->ReloadTime = 0;
    tank->Shoot(true);
    co_await engine::WaitForSeconds(0.75f);
    if (tank) tank->Shoot(false);
}

engine::Routine GarageMenu::BulletShoot(engine::Ref<TankContainer> tank) {
    if (!tank) co_return;
    tank->Shoot(true);
    co_await engine::WaitForSeconds(1.25f);
    if (tank) tank->Shoot(false);
}

// Holds fire for the shown tank's bullet maxTime, so the length follows the configuration, unlike
// the fixed times of the other routines. Without a configured tank the wait is 0.
engine::Routine GarageMenu::MissileShoot(engine::Ref<GarageMenu> self,
                                         engine::Ref<TankContainer> tank) {
    if (!tank) co_return;
    tank->Shoot(true);
    float wait = 0;
    if (self)
        if (const Tank* shown = PlayerDataManager::GetGarageTank(self->tankIndex))
            wait = shown->bullet.maxTime;
    co_await engine::WaitForSeconds(wait);
    if (tank) tank->Shoot(false);
}

engine::Routine GarageMenu::LightningShoot(engine::Ref<TankContainer> tank) {
    if (!tank) co_return;
    tank->ReloadTime = 0;
    tank->Shoot(true);
    co_await engine::WaitForSeconds(2.0f);
    if (tank) tank->Shoot(false);
}

// Fires three single shots, at 0, 0.145 and 0.29 s, instead of holding the trigger. The reload
// time set at the end is one second longer than the bullet's maxTime: 3 for a maxTime of 2.
engine::Routine GarageMenu::BatteryShoot(engine::Ref<TankContainer> tank) {
    if (!tank) co_return;
    tank->ReloadTime = 0;
    tank->ShootCannon();
    co_await engine::WaitForSeconds(0.145f);
    if (!tank) co_return;
    tank->ShootCannon();
    co_await engine::WaitForSeconds(0.145f);
    if (!tank) co_return;
    tank->ShootCannon();
    tank->ReloadTime = tank->BulletDef.maxTime + 1;
}

// ---- flash

float GarageMenu::FlashAmount(const TankContainer* tank) const {
    // Bounded by both lists, because flash_ gets its size in SetFlashAmount and is empty before
    // the first call.
    for (int i = 0; i < previewCount() && i < static_cast<int>(flash_.size()); ++i)
        if (tanks[i].get() == tank) return flash_[i].amount;
    return 0;
}

void GarageMenu::SetFlashAmount(TankContainer* tank, float amount) {
    if (!tank) return;
    flash_.resize(tanks.size());
    for (int i = 0; i < previewCount(); ++i) {
        if (tanks[i].get() != tank) continue;
        Glow& glow = flash_[i];
        if (amount <= 0 && glow.base.empty()) {
            glow.amount = 0;
            return;  // not glowing: its colours are its own
        }
        // The colours are taken once, when the glow begins. Later calls compute from them and not
        // from the tinted ones, or the tint would build up frame by frame.
        if (glow.base.empty())
            for (auto* r : tank->GetComponentsInChildren<engine::SpriteRenderer>(true))
                glow.base.emplace_back(r, r->color());
        glow.amount = std::max(amount, 0.0f);
        // A warm glow over the whole body: each colour runs towards gold.
        const engine::Color gold{1.0f, 0.93f, 0.55f, 1};
        // Amounts above 1 tint no further than full gold. At 0.5 the factors are 1 for red, 0.965
        // for green and 0.775 for blue; at 0 they are all 1, which writes the original colours
        // back. Alpha is kept.
        const float a = std::min(glow.amount, 1.0f);
        for (auto& [renderer, base] : glow.base) {
            if (!renderer) continue;
            renderer->SetColor({base.r * engine::Mathf::Lerp(1, gold.r, a),
                                base.g * engine::Mathf::Lerp(1, gold.g, a),
                                base.b * engine::Mathf::Lerp(1, gold.b, a), base.a});
        }
        // Forgetting the colours once they are restored makes the next glow read them afresh, so a
        // skin change in between is respected.
        if (glow.amount <= 0) glow.base.clear();
    }
}

// Raises the glow to full and lets it fall again, using one clock that runs up and then back down.
// It keeps to the tank it was given, even if the carousel moves on.
engine::Routine GarageMenu::TankFlash(engine::Ref<GarageMenu> self,
                                      engine::Ref<TankContainer> tank) {
    if (!self) co_return;
    if (self->sparkleParticles) self->sparkleParticles->Play();
    float time = 0;
    while (time < kFlashHalf) {
        if (!self) co_return;
        self->SetFlashAmount(tank.get(), time / kFlashHalf);
        time += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    // Time starts here at or slightly above the half length, for example 0.76 / 0.75 = 1.01, which
    // SetFlashAmount limits to full gold.
    while (time > 0) {
        if (!self) co_return;
        self->SetFlashAmount(tank.get(), std::max(time, 0.0f) / kFlashHalf);
        time -= engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    // The last step of the fall can end a little above 0, so the glow is cleared explicitly. It
    // passes false because this routine is the one running and is about to end anyway.
    if (self) self->FinishTankFlash(false);
}

void GarageMenu::FinishTankFlash(bool stop) {
    if (stop && tankFlashRoutine) {
        StopCoroutine(tankFlashRoutine);
        tankFlashRoutine = {};
    }
    // Goes over all previews, since the glowing one need not be the one shown now.
    for (auto& t : tanks)
        if (t) SetFlashAmount(t.get(), 0);
}

void GarageMenu::StartFlash() {
    if (TankContainer* shown = ShownPreview())
        tankFlashRoutine = StartCoroutine(
            TankFlash(engine::Ref<GarageMenu>(this), engine::Ref<TankContainer>(shown)));
}

}  // namespace game
