/*
 * Runs one shop item: a click asks IAPManager to buy iapId, and Update follows the manager's state
 * to disable and dim the item while that purchase is under way. OnEnable and InitIap both drop the
 * product, and the subscription price is not written until a product is present again.
 */
#include "sdk/iap_item.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"

namespace game {

void IAPItem::OnEnable() {
    product.reset();
    TakeClicks(button.get());
    if (isSubscription) TakeClicks(subscriptionInfo.mainButton.get());
}

void IAPItem::TakeClicks(engine::Button* b) {
    if (!b) return;
    // Cleared first, so enabling the item again does not make one click start two purchases.
    b->onClick.RemoveAllListeners();
    // The listener holds a Ref and tests it on each click, so it does nothing once the Ref yields
    // no item.
    engine::Ref<IAPItem> self(this);
    b->onClick.AddListener([self] {
        if (IAPItem* item = self.get()) item->OnClick();
    });
}

void IAPItem::OnClick() {
    engine::Log::Info(iapId + " iap click");
    IAPManager::BuyIAP(iapId, onComplete);
}

void IAPItem::InitIap(const std::string& id) {
    iapId = id;
    product.reset();
}

void IAPItem::Update() {
    // Both conditions are needed: a purchase of another item leaves this one clickable.
    const bool buying =
        IAPManager::IAPTransactionInProgress && IAPManager::InProgressIAPID == iapId;
    if (button) button->SetInteractable(!buying);
    if (isSubscription && subscriptionInfo.mainButton)
        subscriptionInfo.mainButton->SetInteractable(!buying);
    if (!initialized) {
        initTimer += engine::Time::deltaTime();
        if (initTimer > kInitTimeout) product.reset();
    }
    if (canvasGroup) canvasGroup->SetAlpha(buying ? 0.5f : 1.0f);
}

void IAPItem::ShowWaiting() {
    if (button) button->SetInteractable(false);
    for (engine::Label* l : {priceText.get(), payoutText.get(), descriptionText.get()})
        if (l) l->SetText("...");
}

void IAPItem::RefreshSubscriptionPrice() {
    if (!isSubscription || !product || !priceText) return;
    std::string code = product->metadata.isoCurrencyCode;
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string price = code == "jpy" ? FormatYen(product->metadata.localizedPrice)
                                            : product->metadata.localizedPriceString;
    // Localized text gets the price as a parameter, which keeps the translated words around it.
    if (auto* text = priceText->gameObject()->GetComponent<engine::LocalizedText>())
        text->SetParameter("PRICE", price);
    else
        priceText->SetText(price);
}

std::string IAPItem::FormatYen(double price) {
    // Yen have no minor unit; halves round away from zero.
    const double rounded = std::round(price);
    std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
    // Works from the right, so positions still to come do not shift: 1234567 takes commas at 4 and
    // 1, giving 1,234,567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    // The sign comes from the rounded value, so -0.4 shows as ￥0 without a minus.
    return (rounded < 0 ? "-￥" : "￥") + digits;
}

}  // namespace game
