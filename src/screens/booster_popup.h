#pragma once
// The boosters of the tank shown in the garage: choose the one it takes
// into battle, level it up for coins (once its cards reach the next level)
// or for a video, and win two cards for a video on a cooldown. Levels count
// from 0 and show from 1; card thresholds are cumulative and a level-up
// never spends cards.
#include <memory>
#include <string>
#include <vector>

#include "core/booster.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "sdk/tarvok_video.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class Label;
class RectTransform;
class Sprite;
}  // namespace engine

namespace game {

struct Tank;

// One booster of the list.
class BoosterItem : public engine::Component {
  public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> selected;
    engine::Ref<engine::Image> countProgress;
    engine::Ref<engine::Image> levelUpReadyProgress;
    engine::Ref<engine::Image> maxProgress;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Label> nameText;
    engine::Ref<engine::Label> shortNameText;
    engine::Ref<engine::Label> countText;
    engine::Ref<engine::Label> countTextWithLevelUp;
    engine::Ref<engine::Label> levelText;
    engine::Ref<engine::Label> givenCountText;
    engine::Ref<engine::GameObject> givenCountContainer;
    engine::Ref<engine::GameObject> newContainer;
    std::string id;
    std::shared_ptr<engine::Sprite> originalSprite;

    void SetData(const Booster& b, bool isSelected, int givenCount, bool isNew);
};

class BoosterPopup : public MenuBase<BoosterPopup> {
  public:
    std::shared_ptr<engine::Sprite> crossIcon, checkmarkIcon;
    std::shared_ptr<engine::Sprite> adReadyBackground, adLoadingBackground;
    engine::Ref<engine::RectTransform> boosterPopupContainer;
    engine::Ref<engine::Button> boosterBackToGarage;
    engine::Ref<engine::Image> boosterBackButtonIcon;
    engine::Ref<engine::Button> boosterUpgradeVideoAd;
    engine::Ref<engine::GameObject> adLoadingContainer;
    engine::Ref<engine::Button> boosterUpgradeCoins;
    engine::Ref<engine::Label> boosterHeaderText;
    engine::Ref<engine::Label> boosterUpgradeText;
    engine::Ref<engine::Label> boosterLevelUpText;
    engine::Ref<engine::Label> boosterUnlockText;
    engine::Ref<engine::Label> boosterFullyUpgradedText;
    engine::Ref<engine::Label> boosterUpgradeCoinsText;
    engine::Ref<engine::Label> boosterPopupBoosterName;
    engine::Ref<engine::Image> boosterPopupBoosterIcon;
    std::vector<engine::Ref<BoosterItem>> boosterItems;
    engine::Ref<engine::GameObject> upgradeShineContainer;
    engine::Ref<engine::GameObject> cardVideoGroup;
    engine::Ref<engine::Button> getCardVideoAd;
    engine::Ref<engine::Button> getCardVideoAdGray;
    engine::Ref<engine::Label> GetCardAdTimerText;
    engine::Ref<engine::Label> GetCardAdRemainingTimesText;

    std::string selectedBoosterId;
    std::vector<Booster> currentBoosters;
    engine::Ref<BoosterItem> currentItem;
    Booster currentBooster;
    bool GetCardAdOpenEnable = true;
    float adCheckTimer = 1, adCheckTime = 1;
    engine::Coroutine boosterUpgradeRoutine;

    void SetSelectedBooster(const std::string& id);
    void BuyBoosterCoins();
    void BuyBoosterVideoAd();
    void GetCardByVideoAd();
    void OnUpgradeVideo(TarvokVideoStatus status);
    void OnCardVideo(TarvokVideoStatus status);
    void SetBoosterUIData(BoosterItem* item, const Booster& b, bool isNew);
    BoosterItem* GetSelectedBoosterItem() const;
    // The card video's cooldown text and button (each physics step).
    void UpdateCardVideoCooldown();

    void Wire();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    static engine::Routine UpgradeAnimation(engine::Ref<BoosterPopup> self);
    static engine::Routine Pulse(engine::Ref<engine::GameObject> target, float scale,
                                 float duration);

  private:
    // The garage's shown tank (the popup's header and list) and the tank at
    // the selected garage position (where selections are stored).
    const Tank* ShownTank() const;
    const Tank* SelectedTank() const;
    void RefreshRemainingTimes();
    void StartUpgradeAnimation();
    bool wired_ = false;
};

BoosterPopup* BuildBoosterPopup(engine::UiNode container);

}  // namespace game
