#pragma once
// The purchase facade. Every buy button asks BuyIAP for a product by its
// store id; one purchase runs at a time. No store is connected on the
// desktop: a purchase fails on the next frame and grants nothing.
#include <functional>
#include <string>
#include <vector>

#include "core/manager.h"
#include "core/product.h"

namespace game {

class IAPManager : public Manager<IAPManager> {
  public:
    static inline const std::string RemoveAdsId = "tank.removeads";
    static inline const std::string DoubleChestSubscriptionId = "vantorium.sub.doublechest30";

    static inline bool IAPTransactionInProgress = false;
    static inline std::string InProgressIAPID;
    static inline bool PurchasingInitialized = false;
    static inline bool PurchasingInitializationFailed = false;
    static inline bool RetryPurchasingInitialization = false;
    static inline bool RestoringPurchases = false;

    std::function<void()> iapCallback;
    // Tells the player that the purchase of `id` failed and nothing was
    // charged (a popup filled by the menus); unset, the failure is only logged.
    static inline std::function<void(const std::string& id)> ShowPurchaseFailed;

    void Initialize();

    static void BuyIAP(const std::string& id, std::function<void()> onComplete);
    static void BuyIAP(const Product& product, std::function<void()> onComplete);
    // No store products exist on the desktop.
    static const Product* GetIAPInfo(const std::string& id) { return nullptr; }
    static void RestorePurchases() {}
    static bool GetSomeIAPBought();
    static void SetSomeIAPBought();
    static SubscriptionType SubscriptionIdToType(const std::string& id);
    static std::string SubscriptionTypeToId(SubscriptionType type);

    // Store notifications (nothing raises them without a store).
    void OnInitializeFailed(int errorCode);
    void OnBillingSucceeded();
    void OnBillingFailed() {}

    static void ResetForTests();

  private:
    static engine::Routine FailWithoutStore(std::string id);
};

}  // namespace game
