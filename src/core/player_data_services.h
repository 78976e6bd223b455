#pragma once
// The profile's calls into the services around it (analytics, notifications,
// the social platform, the ad managers, the purchase facade), in one place.
// Only the profile's own sources include this.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_types.h"
#include "core/tank.h"
#include "engine/datetime.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace game {
struct Product;
}

namespace game::profileservices {

enum class Attribution { FirstOpen = 0, CoinsSpent = 1, GemsSpent = 2, TankUpgraded = 3 };

void NewAttributionEvent(Attribution event, int value);
// Sees every attribution milestone the profile reaches (tests, tools).
inline engine::Event<void(Attribution event, int value)> OnAttribution;
// Gives the analytics reporters the profile's balances; the profile's start calls it.
void ConnectAnalytics();
void LeveledUpTank(const Tank& tank, int level);
void BoughtWithSoftCurrency(std::string_view productType, std::string_view product, int price);
void BoosterCardsRewarded(const std::string& booster, int count);
void BoosterUpgraded(const std::string& booster, int cardsUsed);
void DailyReward(int day, int amount);

void ScheduleNotification(const std::string& text, std::string_view type, engine::DateTime when);
void RemoveNotificationsOfType(std::string_view type);
void ResetNotificationBadge();

void ReportAchievement(AchievementID id);
void ReportHighscore(int score, const std::string& leaderboardId);

engine::DateTime DailyChestVideoNextOpenTime();
engine::DateTime DailyGemVideoNextOpenTime();
int DailyGemVideoCountLeft();
// A rewarded video is ready for the daily chest.
bool DailyChestVideoAvailable();

bool PurchasingInitialized();
// The store's product record; nullptr when the store has no such product.
const Product* GetProduct(const std::string& productId);
// The subtypes of the product's payouts (a tank's cards: its id + "Cards").
std::vector<std::string> PayoutSubtypes(const Product& product);

// ---- the start-up's neighbours

// The version step: records the version and saves.
void ProcessVersion();
// The SDK start-up has ended (logged in, or every retry failed).
bool IsLoggedIn();
// Starts loading the menu scene.
void LoadMenu();
bool IsLoading();
// The loading screen's progress step, for the caller to start.
engine::Routine AddLoadingProgress(float value);

}  // namespace game::profileservices
