#pragma once
// The garage: the player browses the tanks in garage order on a carousel of
// preview bodies (each fires its weapon once the carousel has rested on it),
// picks a skin, sees the booster slot, levels the shown tank up with cards and
// coins or unlocks it with gems or a video, and starts the match of the mode
// already chosen with Play.
//
// The previews live in a small world of their own (`garageContainer`: a
// camera, one background per level, a floor and the slider with one tank body
// per garage position), active only while the screen is. The level-up half of
// the screen is in garage_level_up.cpp, the layout in garage_builder.cpp.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/booster.h"
#include "core/shop_item.h"
#include "core/tank.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "sdk/tarvok_video.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class Label;
class ParticleSystem;
class RectTransform;
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class CustomScrollRect;
class TankContainer;
class TouchAreaButton;
struct Product;

// One of the three skin slots.
class PaintItem : public engine::Component {
  public:
    engine::Ref<engine::Image> previewImage;
    engine::Ref<engine::Image> lockImage;
    engine::Ref<engine::Image> okImage;
    engine::Ref<engine::Image> frame;
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Button> setButton;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::Label> nameText;
};

// The shown tank's card with its count towards the next level.
struct GarageTankCard {
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Label> countText;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Label> levelText;
};

class GarageMenu : public MenuBase<GarageMenu> {
  public:
    // ---- scene fields (the builder fills them)
    std::shared_ptr<engine::Sprite> defaultBoosterIcon;
    engine::Ref<engine::RectTransform> lockBolt;
    engine::Ref<engine::GameObject> garageContainer;
    std::vector<engine::Ref<engine::GameObject>> garageBackgrounds;  // one per level index
    engine::Ref<engine::GameObject> tankSlider;
    std::vector<engine::Ref<PaintItem>> paintItems;
    std::vector<engine::Ref<TankContainer>> tanks;  // one per garage position
    engine::Ref<CustomScrollRect> tankScrollRect;
    float tankOffset = -8, tankCameraOffset = 0;
    engine::Ref<engine::GameObject> lockedContainer;
    engine::Ref<engine::Image> garageBoosterIcon;
    engine::Ref<engine::Image> garageBoosterUpgradeAvailableIcon;
    engine::Ref<engine::Image> garageBoosterNewAvailableIcon;
    engine::Ref<engine::Button> openBoosterPopupButton;
    engine::Ref<TouchAreaButton> nextTankButton;
    engine::Ref<TouchAreaButton> prevTankButton;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::ParticleSystem> sparkleParticles;
    engine::Ref<engine::Button> GotoShopButton;
    engine::Ref<engine::Button> ExitButton;

    // level-up half
    engine::Ref<engine::Label> tankNameText;
    engine::Ref<engine::Label> upgradePriceText;
    engine::Ref<engine::Label> unlockPriceText;
    engine::Ref<engine::Label> levelUpText;
    GarageTankCard tankCard;
    engine::Ref<engine::Image> armorProgressionSlider;
    engine::Ref<engine::Image> gunProgressionSlider;
    engine::Ref<engine::Image> engineProgressionSlider;
    engine::Ref<engine::GameObject> upgradeHelperContainer;
    engine::Ref<engine::GameObject> unlockHelperContainer;
    engine::Ref<engine::Button> upgradeButton;
    engine::Ref<engine::Button> unlockButton;
    engine::Ref<engine::Button> unlockVideoButton;
    engine::Ref<engine::GameObject> videoLevelUpGroup;
    engine::Ref<engine::Button> getCardVideoAd;
    engine::Ref<engine::Button> getCardVideoAdGray;
    engine::Ref<engine::Label> GetCardAdRemainingTimesText;

    // ---- run-time state
    const Tank* CurrentTank = nullptr;
    int tankIndex = 0;
    std::vector<Booster> currentBoosters;
    engine::Coroutine garageShootRoutine;
    engine::Coroutine tankFlashRoutine;
    std::vector<ShopItem> dailyOffers;
    bool popupShownOnPreviousOpen = false;
    TankProgression::Stats maxProgression;
    TankProgression::Stats tankProgression;

    // ---- seams to screens that come with their own work (unset: logged)
    // The new-tank reveal for a tank just unlocked.
    static inline std::function<void(const Tank&)> showNewTankPopup;
    // The bundle offer for a store product.
    static inline std::function<void(const Product*)> showBundlePopup;

    // ---- the carousel and the shown tank
    // Ignored for a position outside the previews.
    void SetTank(int index);
    void NextTank() { SetTank(tankIndex + 1); }
    void PrevTank() { SetTank(tankIndex - 1); }
    void SetTankBooster();
    void SetTankSkin(int skin);
    void BuyTankSkin(int skin);
    void SetSkinInfo(int skin);
    void Play();
    void ExitMenu();
    void GotoShop();
    // The preview at the shown position, or none.
    TankContainer* ShownPreview() const;
    int previewCount() const { return static_cast<int>(tanks.size()); }

    // ---- demo fire and flash (routines run on the garage)
    static engine::Routine FlamerShoot(engine::Ref<TankContainer> tank);
    static engine::Routine BulletShoot(engine::Ref<TankContainer> tank);
    static engine::Routine MissileShoot(engine::Ref<GarageMenu> self,
                                        engine::Ref<TankContainer> tank);
    static engine::Routine LightningShoot(engine::Ref<TankContainer> tank);
    static engine::Routine BatteryShoot(engine::Ref<TankContainer> tank);
    // Starts the demo fire of the preview at `position` for its weapon kind.
    void StartDemoFire(int position);
    // Stops the demo fire and clears every preview's wish to fire.
    void StopDemoFire();
    static engine::Routine TankFlash(engine::Ref<GarageMenu> self, engine::Ref<TankContainer> tank);
    void FinishTankFlash(bool stop);
    // The glow of a preview, 0 to 1 (0 for an unknown one).
    float FlashAmount(const TankContainer* tank) const;
    void SetFlashAmount(TankContainer* tank, float amount);

    // ---- level-up and unlock
    void UpdateUpgradeData(bool flashUpgradeText);
    void BuyUpgrade();
    void BuyUpgradeWithAd();
    void UpgradeTankByVideoAd();
    // The answers of the two videos.
    void OnUnlockVideo(TarvokVideoStatus status);
    void OnUpgradeVideo(TarvokVideoStatus status);
    // The gem price of unlocking: the configured value, or a discounted gem
    // offer of the day for the tank.
    int UnlockGemPrice(const Tank& tank) const;
    static engine::Routine UnlockRoutine(engine::Ref<GarageMenu> self);
    static engine::Routine StatSlider(engine::Ref<GarageMenu> self);
    static bool IsStarterTank(const Tank& tank);

    // Which level-up controls show for a tank in that state.
    struct UpgradeControls {
        bool upgradeButton = false;
        bool videoGroup = false;
        bool levelUpText = false;
        bool gotoShop = false;
        bool upgradeHelper = false;
        bool unlockButton = false;
        bool unlockVideoButton = false;
        bool unlockHelper = false;
        bool canLevel = false;
    };
    // `coinPrice` below 0: the level has no price, so the tank cannot level.
    static UpgradeControls ControlsFor(bool locked, bool starter, int cards, int cardsNeeded,
                                       int level, int topLevel, int coins, int coinPrice);

    // The stat bars' targets; a zero divisor gives 0.
    struct StatTargets {
        float armor = 0, gun = 0, engine = 0, engineStart = 0;
    };
    static StatTargets StatBarTargets(const Tank& tank, const TankProgression::Stats& t,
                                      const TankProgression::Stats& m);

    // Carousel arithmetic: the position step between previews (0 with fewer
    // than two), and the preview a drag at `position` moving at `velocityX` picks.
    static float CarouselStep(int previews);
    static int CarouselDragTarget(float position, float velocityX, float step);
    // The arena level drawn on opening: never the last configured one; 0 with
    // one level or none.
    static int DrawArenaLevel(int levelCount);

    // Builds the preview bodies from the configuration when their number is
    // not the garage order's length.
    void EnsurePreviews();
    // Wires the buttons (once; the first frame does it otherwise).
    void Wire();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    static engine::Routine CarouselRoutine(engine::Ref<GarageMenu> self);
    void PromptChain();
    void ShowNextPrevButtons();
    void StartFlash();
    void AfterUnlock();
    bool wired_ = false;
    // Glow per preview, and the colours its renderers had before it began.
    struct Glow {
        float amount = 0;
        std::vector<std::pair<engine::Ref<engine::SpriteRenderer>, engine::Color>> base;
    };
    std::vector<Glow> flash_;
};

// The garage's layout, its preview world and its wiring, under the screen container.
GarageMenu* BuildGarageMenu(engine::UiNode container);

}  // namespace game
