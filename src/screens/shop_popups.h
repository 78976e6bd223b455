#pragma once
// The store's popups beside the shop: the bundle offer (a locked tank with
// gems and coins for one store product), the subscription's status and the
// screens of a completed purchase, the no-ads offer, the remove-ads entry and
// the restore result. On the desktop no store purchase completes, so most of
// them are never shown; the purchase-failed popup says so when a store
// purchase is asked for.
#include <functional>
#include <string>
#include <vector>

#include "core/product.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace game {

class IAPItem;

class BundlePopup : public MenuBase<BundlePopup> {
  public:
    // One preview per tank number: element n - 1 for the tank "tank" + n.
    struct TankContainerParent {
        engine::Ref<engine::GameObject> parent;
        engine::Ref<engine::Image> preview;
    };

    engine::Ref<IAPItem> iapItem;
    engine::Ref<engine::Label> gemAmountText, coinAmountText, tankNameText;
    engine::Ref<engine::Image> gemImage, coinImage;
    engine::Ref<engine::GameObject> bundleTanksContainer;
    std::vector<TankContainerParent> tanks;
    engine::Ref<engine::Button> closeButton;

    bool bought = false;
    int coins = 0, gems = 0;
    std::string tankName;
    int tankIndex = -1;
    std::string productId;

    // The new-tank reveal after a completed purchase (its owner fills it).
    static inline std::function<void(int tankIndex)> showNewTank;

    void SetIAP(const Product& product);
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

class SubscriptionManagePopup : public MenuBase<SubscriptionManagePopup> {
  public:
    engine::Ref<engine::Button> linkButton, closeButton;
    engine::Ref<engine::Label> statusText, vipText;
    std::string googlePlayLink;

    void OnEnable() override;
    void Start() override;
};

// Confirmation of a completed subscription purchase (none completes here).
class SubscribedPopup : public MenuBase<SubscribedPopup> {
  public:
    engine::Ref<engine::Button> okButton;
    // The event screen's subscriber track (its owner fills it).
    static inline std::function<void()> showVipRewards;
    void Start() override;
    void OnDisable() override;
};

class SubscriptionOfferPopup : public MenuBase<SubscriptionOfferPopup> {};
class SubscriptionTermsIOSPopup : public MenuBase<SubscriptionTermsIOSPopup> {};
class ChestProbabilityPopup : public MenuBase<ChestProbabilityPopup> {};

// Says that a store purchase could not be made and nothing was charged.
class PurchaseFailedPopup : public MenuBase<PurchaseFailedPopup> {};

class NoAdsPopup : public MenuBase<NoAdsPopup> {
  public:
    std::string iapId;
    engine::Ref<engine::Label> gemAmountText;
    engine::Ref<IAPItem> iapItem;
    void OnEnable() override;
    void OnDisable() override;

  private:
    static engine::Routine WaitForProduct(engine::Ref<NoAdsPopup> self);
};

class PurchaseRestorePopup : public MenuBase<PurchaseRestorePopup> {
  public:
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::GameObject> failedContainer, succeededContainer;
    void SetFailed();
    void SetSucceeded();
    void Start() override;
};

// The remove-ads entry of a menu: hidden as soon as it is shown.
class RemoveAdsContrl : public engine::Component {
  public:
    void OnEnable() override;
};

// The remove-ads popup (not a screen of the stack).
class RemoveAdsPop : public engine::Component {
  public:
    engine::Ref<IAPItem> removeadsIap;
    static inline std::function<void()> dontRemove;
    void Show(std::function<void()> onDontRemove);
    void OnCancel();
    void OnEnable() override;
};

// Builds the popups above into the screen container.
void BuildShopPopups(engine::UiNode container);

}  // namespace game
