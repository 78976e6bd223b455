// The profile's calls into the services around it.
#include "core/player_data_services.h"

#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/version_manager.h"
#include "core/zelto_init.h"
#include "online/notification_manager.h"
#include "online/platform_manager.h"
#include "online/tank_analytics.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"

namespace game::profileservices {

using engine::DateTime;

void NewAttributionEvent(Attribution event, int value) {
    OnAttribution.Invoke(event, value);
    TankAnalytics::NewAttributionEvent(
        static_cast<TankAnalytics::AttributionEvent>(static_cast<int>(event)), value);
}

void ConnectAnalytics() {
    TankAnalytics::currencyBalance = [](CurrencyType c) {
        return PlayerDataManager::GetCurrency(c);
    };
}

void LeveledUpTank(const Tank& tank, int level) {
    TankAnalytics::LeveledUpTank(tank, level);
}
void BoughtWithSoftCurrency(std::string_view productType, std::string_view product, int price) {
    TankAnalytics::BoughtWithSoftCurrency(productType, product, price);
}
void BoosterCardsRewarded(const std::string& booster, int count) {
    TankAnalytics::BoosterCardsRewarded(booster, count);
}
void BoosterUpgraded(const std::string& booster, int cardsUsed) {
    TankAnalytics::BoosterUpgraded(booster, cardsUsed);
}
void DailyReward(int day, int amount) {
    TankAnalytics::DailyReward(day, amount);
}

void ScheduleNotification(const std::string& text, std::string_view type, DateTime when) {
    NotificationManager::ScheduleNotification(text, type, when);
}
void RemoveNotificationsOfType(std::string_view type) {
    NotificationManager::RemoveNotificationsOfType(type);
}
void ResetNotificationBadge() {
    NotificationManager::ResetNotificationBadge();
}

void ReportAchievement(AchievementID id) {
    PlatformManager::ReportAchievement(id);
}
void ReportHighscore(int score, const std::string& leaderboardId) {
    PlatformManager::ReportHighscore(score, leaderboardId);
}

DateTime DailyChestVideoNextOpenTime() {
    return TarvokAdManager::Instance()->GetDailyChestVideoNextOpenTime();
}
DateTime DailyGemVideoNextOpenTime() {
    return TarvokAdManager::Instance()->GetDailyGemVideoNextOpenTime();
}
int DailyGemVideoCountLeft() {
    return TarvokAdManager::Instance()->GetDailyGemVideoCountLeft();
}
bool DailyChestVideoAvailable() {
    return AdsManager::VideoAdAvailable(VideoAdPlacement::DailyChest);
}

bool PurchasingInitialized() {
    return IAPManager::PurchasingInitialized;
}
const Product* GetProduct(const std::string& productId) {
    return IAPManager::GetIAPInfo(productId);
}
std::vector<std::string> PayoutSubtypes(const Product& product) {
    std::vector<std::string> out;
    for (const auto& payout : product.definition.payouts) out.push_back(payout.subtype);
    return out;
}

void ProcessVersion() {
    VersionManager::Process();
}
bool IsLoggedIn() {
    return ZeltoInit::IsLogin;
}
void LoadMenu() {
    LoadingScreen::LoadMenu();
}
bool IsLoading() {
    return LoadingScreen::IsLoading();
}
engine::Routine AddLoadingProgress(float value) {
    return LoadingScreen::AddProgress(value);
}

}  // namespace game::profileservices
