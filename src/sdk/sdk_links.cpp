/*
 * Fills hooks owned by the profile services and the loading screen with lambdas that call the
 * SDK's managers. Connecting only stores the lambdas: a manager is looked up when a hook runs, so
 * this can be done before the managers are ready.
 */
#include "sdk/sdk_links.h"

#include "core/loading_screen.h"
#include "core/player_data_services.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/zelto_init.h"

namespace game {

void ConnectSdkLinks() {
    auto& links = profileservices::links;
    links.dailyChestVideoNextOpenTime = [] {
        return TarvokAdManager::Instance()->GetDailyChestVideoNextOpenTime();
    };
    links.dailyGemVideoNextOpenTime = [] {
        return TarvokAdManager::Instance()->GetDailyGemVideoNextOpenTime();
    };
    links.dailyGemVideoCountLeft = [] {
        return TarvokAdManager::Instance()->GetDailyGemVideoCountLeft();
    };
    links.dailyChestVideoAvailable = [] {
        return AdsManager::VideoAdAvailable(VideoAdPlacement::DailyChest);
    };
    // The flag is read on each call, so a later change is seen; storing its value here would
    // freeze the answer.
    links.purchasingInitialized = [] { return IAPManager::PurchasingInitialized; };
    links.getProduct = [](const std::string& productId) {
        return IAPManager::GetIAPInfo(productId);
    };
    links.isLoggedIn = [] { return ZeltoInit::IsLogin; };

    LoadingScreen::StartAdServices = [] {
        // The returned instance is dropped; the call is made only for its effect, and it comes
        // before the ad manager's Init.
        TarvokAnalyticsManager::Instance();
        TarvokAdManager::Instance()->Init();
    };
}

}  // namespace game
