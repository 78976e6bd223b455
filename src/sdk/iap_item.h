#pragma once
// A buy button of the shop or a popup. Its click asks the purchase facade
// for the product `iapId`; while that product's purchase runs the button
// is locked and shown at half opacity. Fields are filled by the screen that
// builds the button, before it becomes active.
#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"
#include "sdk/iap_manager.h"

namespace engine {
class Button;
class CanvasGroup;
class Label;
}  // namespace engine

namespace game {

class IAPItem : public engine::Component {
  public:
    // A subscription also sells from a second, larger button.
    struct Subscription {
        SubscriptionType type = SubscriptionType::None;
        engine::Ref<engine::Button> mainButton;
    };

    // Seconds after which a product that never arrived is dropped.
    static constexpr float kInitTimeout = 2.0f;

    std::string iapId;
    bool isSubscription = false;
    int dealValue = 0;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Label> dealValueText;
    engine::Ref<engine::Label> nameText;
    engine::Ref<engine::Label> payoutText;
    engine::Ref<engine::Label> descriptionText;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::Button> button;
    Subscription subscriptionInfo;
    // What the store reports about the product; nothing fills it without a store.
    std::optional<Product> product;
    float initTimer = 0;
    bool initialized = false;
    // Run when the purchase completes; set by the screen that owns the button.
    std::function<void()> onComplete;

    // Takes over the buttons' clicks (any listener set before is dropped).
    void OnEnable() override;
    void Update() override;

    void OnClick();
    // Points the button at another product (the bundle popup's offer).
    void InitIap(const std::string& id);
    void SetOnComplete(std::function<void()> fn) { onComplete = std::move(fn); }
    // Locks the button and shows "..." while the store is asked.
    void ShowWaiting();
    // Writes a subscription's store price into the price label.
    void RefreshSubscriptionPrice();

    // A yen price as the Japanese store shows it ("￥1,200").
    static std::string FormatYen(double price);

  private:
    void TakeClicks(engine::Button* b);
};

}  // namespace game
