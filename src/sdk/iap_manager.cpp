/*
 * Guards one purchase slot, held in the static IAPTransactionInProgress and InProgressIAPID, and
 * fails the purchase that takes it. BuyIAP takes the slot, then either starts a coroutine that
 * frees it a frame later or, without an active manager to run one, frees it at once. Both ways end
 * in ShowPurchaseFailed, called after the slot is free so that its handler can start another
 * purchase.
 */
#include "sdk/iap_manager.h"

#include "core/tank_prefs.h"
#include "engine/log.h"

namespace game {

void IAPManager::Initialize() {
    SetInstance(this);
    RestoringPurchases = true;
    PurchasingInitialized = false;
    PurchasingInitializationFailed = false;
    RetryPurchasingInitialization = false;
}

void IAPManager::BuyIAP(const std::string& id, std::function<void()> onComplete) {
    // A request made while a purchase runs is dropped without a notice, and its onComplete is not
    // stored.
    if (IAPTransactionInProgress) return;
    IAPManager* self = instance();
    // An empty onComplete leaves the callback of an earlier purchase in place.
    if (self && onComplete) self->iapCallback = std::move(onComplete);
    InProgressIAPID = id;
    IAPTransactionInProgress = true;
    // Without a store the purchase cannot complete: fail it on the next frame
    // so that buttons become usable again.
    if (self && self->isActiveAndEnabled()) {
        self->StartCoroutine(FailWithoutStore(id));
    } else {
        engine::Log::Warning("purchase of \"" + id + "\" failed: no store is connected");
        IAPTransactionInProgress = false;
        InProgressIAPID.clear();
        if (ShowPurchaseFailed) ShowPurchaseFailed(id);
    }
}

// Takes `id` by value because the coroutine resumes after BuyIAP has returned, when a reference to
// the caller's string could dangle.
engine::Routine IAPManager::FailWithoutStore(std::string id) {
    co_await engine::NextFrame();
    engine::Log::Warning("purchase of \"" + id + "\" failed: no store is connected");
    // If the slot was cleared or taken by another product during the wait, its state is left
    // alone; the failure is still reported.
    if (InProgressIAPID == id) {
        IAPTransactionInProgress = false;
        InProgressIAPID.clear();
    }
    if (ShowPurchaseFailed) ShowPurchaseFailed(id);
}

void IAPManager::BuyIAP(const Product& product, std::function<void()> onComplete) {
    engine::Log::Info(product.definition.id + " BuyIAP");
    BuyIAP(product.definition.id, std::move(onComplete));
}

bool IAPManager::GetSomeIAPBought() {
    return TankPrefs::GetInt("someIAPBought", 0) == 1;
}
void IAPManager::SetSomeIAPBought() {
    TankPrefs::SetInt("someIAPBought", 1);
}

SubscriptionType IAPManager::SubscriptionIdToType(const std::string& id) {
    return id == DoubleChestSubscriptionId ? SubscriptionType::DoubleChestRewards
                                           : SubscriptionType::None;
}

std::string IAPManager::SubscriptionTypeToId(SubscriptionType type) {
    return type == SubscriptionType::DoubleChestRewards ? DoubleChestSubscriptionId : std::string();
}

void IAPManager::OnInitializeFailed(int errorCode) {
    PurchasingInitialized = false;
    PurchasingInitializationFailed = true;
    RestoringPurchases = false;
    // Code 0 is the one failure that does not ask for a retry.
    RetryPurchasingInitialization = errorCode != 0;
}

void IAPManager::OnBillingSucceeded() {
    // Would run the purchase processing for the product in progress; there
    // is no store to complete it with.
    engine::Log::Info("billing succeeded for \"" + InProgressIAPID + "\"");
}

void IAPManager::ResetForTests() {
    ShowPurchaseFailed = nullptr;
    IAPTransactionInProgress = false;
    InProgressIAPID.clear();
    PurchasingInitialized = false;
    PurchasingInitializationFailed = false;
    RetryPurchasingInitialization = false;
    RestoringPurchases = false;
}

}  // namespace game
