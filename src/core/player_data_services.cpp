// The profile's calls into the services around it.
#include "core/player_data_services.h"

#include "core/player_data_manager.h"
#include "online/notification_manager.h"
#include "online/platform_manager.h"
#include "online/tank_analytics.h"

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

// The ad managers and the purchase facade answer as they do on this
// platform: no daily video is offered, the store never becomes ready.
DateTime DailyChestVideoNextOpenTime() {
    return DateTime::MaxValue();
}
DateTime DailyGemVideoNextOpenTime() {
    return DateTime::MaxValue();
}
int DailyGemVideoCountLeft() {
    return -1;
}
bool DailyChestVideoAvailable() {
    return false;
}

bool PurchasingInitialized() {
    return false;
}
const Product* GetProduct(const std::string&) {
    return nullptr;
}
std::vector<std::string> PayoutSubtypes(const Product&) {
    return {};
}

// Until the loading screen and the SDK start-up are in the build, the
// start-up routine goes straight through.
void ProcessVersion() {}
bool IsLoggedIn() {
    return true;
}
void LoadMenu() {}
bool IsLoading() {
    return false;
}
engine::Routine AddLoadingProgress(float) {
    co_return;
}

}  // namespace game::profileservices
