#pragma once
// The one screen every chest of the game opens in. Its contents are drawn,
// written into the profile and saved before anything moves; then the chest
// sits still, shakes, bursts and reveals one reward card after another,
// flies the coins and gems to the top bar, shows the doubled rewards, hands
// each new tank to the new-tank reveal and offers another chest of the same
// rarity for gems at a falling price.
//
// To open a chest from anywhere, call ChestPopup::QueueAndOpen.
#include <functional>
#include <memory>
#include <stack>
#include <utility>
#include <vector>

#include "core/chest_rewards.h"
#include "core/shop_item.h"
#include "core/tank.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
class GridLayoutGroup;
class Image;
class Label;
class RectTransform;
class Sprite;
class UiNode;
}  // namespace engine

namespace game {

class CardElement;
class RewardBurst;

class ChestPopup : public MenuBase<ChestPopup> {
  public:
    static constexpr float WindupSoundDuration = 0.367f;

    // How one rarity's chest looks and how long its steps take.
    struct ChestDisplayOptions {
        Rarity rarity = Rarity::Lite;
        engine::Color background = engine::Color::white();  // tint of the backdrop
        engine::Ref<engine::GameObject> enable;             // shown only for this rarity
        engine::Ref<RewardBurst> explosion;
        float shakeTime = 0.5f;
        float windupTime = 1;
        float postExplosionWaitTime = 1;
    };

    // ---- the entry for every chest of the game
    //
    // Queues a chest of `rarity` in the profile and saves, so that the chest
    // and whatever the caller already changed for it (track points taken off,
    // gems paid: do not save in between) reach the files together; then
    // opens the queue in the popup. Each chest leaves the queue in the one
    // save that grants its contents, before its opening plays, so a kill at
    // any point neither loses it nor grants it twice, and a chest still
    // queued opens after a restart. `onComplete` runs once the popup closes
    // with the queue empty. Answers false when the popup could not be shown
    // (the chest stays queued and opens later).
    static bool QueueAndOpen(Rarity rarity, std::function<void()> onComplete = {},
                             bool showOpenAnother = true);

    // Opens one chest in the shown popup (the queue calls it): draws, grants
    // and saves at once, then plays. `callback` runs when the popup hides.
    void OpenChest(Rarity rarity, std::function<void()> callback, bool showOpenAnother);
    // A chest is being shown (from its grant until the popup hides).
    bool busy() const { return busy_; }

    // ---- scene references
    engine::Ref<engine::Image> globalBackground;
    engine::Color defaultBackground = engine::Color::white();
    engine::Ref<engine::RectTransform> contents;
    engine::Ref<engine::Image> chest;
    std::shared_ptr<engine::Sprite> commonChestSprite, rareChestSprite, epicChestSprite,
        liteChestSprite;
    std::vector<ChestDisplayOptions> chestDisplayOptions;
    engine::Ref<engine::Image> glowImage;
    engine::Ref<engine::GridLayoutGroup> contentGridLayoutGroup;
    engine::Ref<engine::GameObject> doubleRewardsActiveContainer;
    engine::Ref<engine::RectTransform> doubleRewardsTextContainer;
    engine::Ref<engine::GameObject> openAnotherContainer;
    engine::Ref<engine::Button> openAnotherButton;
    engine::Ref<engine::Label> oldPriceText;
    engine::Ref<engine::Label> discountedPriceText;
    engine::Ref<engine::Label> vipText;

    // ---- state
    bool ShowOpenAnother = false;
    bool chestExploded = false;
    bool rewardingDone = false;
    bool doubleRewardingDone = false;
    bool openAnotherPressed = false;
    bool openedFromShop = false;
    bool ignoreInputThisFrame = false;
    int currentDiscountIndex = -1;
    int nextChestPrice = 0;
    Rarity currentRarity = Rarity::Lite;
    ChestRewards currentChestRewards;
    std::vector<engine::Ref<CardElement>> elements;
    std::vector<ShopItem> shopItems;
    // Newly unlocked tanks still to reveal, the last pushed first.
    std::stack<std::pair<const Tank*, engine::Ref<CardElement>>> newCards;
    const ChestDisplayOptions* currentOptions = nullptr;
    std::function<void()> onComplete;
    engine::Coroutine rewardRoutine;
    engine::Coroutine doubleRewardRoutine;

    // Skips the reveal to its end (a tap or the back key).
    void FinishAnimation();
    // The next new tank's reveal.
    void ShowNewCard();
    void WaitForAnimation() {}
    // The new-tank reveal was hidden.
    void OnNewCardRewarded();
    void AddElement(CardElement* element);
    void Init(Rarity rarity);
    // The reward lines of a chest: cards in order, gems when any, coins last.
    static std::vector<ShopItem> RewardLines(const ChestRewards& rewards, Rarity rarity);

    // The shop is shown and scrolled to its chests (the shop fills this).
    static inline std::function<void()> showShopChests;
    // The shop is active (the shop fills this). Unset: false.
    static inline std::function<bool()> isShopActive;
    // A popup that holds the taps (out of currency, subscription): the shop
    // and the subscription popups fill this. Unset: none.
    static inline std::function<bool()> isBlockingPopupShown;

    void OnEnter() override;
    void OnLeave() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    static engine::Routine ChestRoutine(engine::Ref<ChestPopup> self, Rarity rarity);
    static engine::Routine DoubleRewardRoutine(engine::Ref<ChestPopup> self);
    void StartDoubleRewards();
    void PrepareOpenAnother();
    void OnOpenAnother();
    void SetTeaser(int index);
    void SetBadges(bool on);
    void FlyHalf(int index);
    void SetBackOverride(void (ChestPopup::*action)());
    void ClearBackOverride();
    bool busy_ = false;
    bool wired_ = false;
    friend ChestPopup* BuildChestPopup(engine::UiNode container);
};

ChestPopup* BuildChestPopup(engine::UiNode container);

}  // namespace game
