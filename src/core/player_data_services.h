#pragma once
// The profile's calls into the services around it (analytics, notifications,
// the social platform, the backend client, the ad managers, the purchase
// facade), in one place. The services sit in higher layers: they fill in
// `links` when they are connected at start-up; a call whose link is unset
// answers as a profile without that service. Only the profile's own sources
// and the services' connectors include this.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend_protocol.h"
#include "core/game_types.h"
#include "core/product.h"
#include "core/tank.h"
#include "engine/datetime.h"
#include "engine/event.h"
#include "engine/routine.h"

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

// ---- the backend client

// The mails as last fetched (empty before the first fetch; nullptr without a
// client). The profile drops the ones it claimed silently.
std::optional<std::vector<Mail>>* Mailbox();
bool FetchingMailbox();
// The current event's start; the minimum date when not known.
engine::DateTime EventStartTime();
// False when there is no client to ask.
bool ClaimMailboxItem(const std::string& mailId,
                      std::function<void(const ClaimMailboxItemResponse&)> answer, bool silent);
bool FetchCountryCode(std::function<void(const FetchCountryCodeResponse&)> answer);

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

// What the services fill in (each layer's connector, at start-up).
struct Links {
    std::function<void(Attribution event, int value)> attribution;
    std::function<void()> connectAnalytics;
    std::function<void(const Tank& tank, int level)> leveledUpTank;
    std::function<void(std::string_view productType, std::string_view product, int price)>
        boughtWithSoftCurrency;
    std::function<void(const std::string& booster, int count)> boosterCardsRewarded;
    std::function<void(const std::string& booster, int cardsUsed)> boosterUpgraded;
    std::function<void(int day, int amount)> dailyReward;

    std::function<void(const std::string& text, std::string_view type, engine::DateTime when)>
        scheduleNotification;
    std::function<void(std::string_view type)> removeNotificationsOfType;
    std::function<void()> resetNotificationBadge;

    std::function<void(AchievementID id)> reportAchievement;
    std::function<void(int score, const std::string& leaderboardId)> reportHighscore;

    std::function<std::optional<std::vector<Mail>>*()> mailbox;
    std::function<bool()> fetchingMailbox;
    std::function<engine::DateTime()> eventStartTime;
    // Both answer false when there is no client.
    std::function<bool(const std::string& mailId,
                       std::function<void(const ClaimMailboxItemResponse&)> answer, bool silent)>
        claimMailboxItem;
    std::function<bool(std::function<void(const FetchCountryCodeResponse&)> answer)>
        fetchCountryCode;

    std::function<engine::DateTime()> dailyChestVideoNextOpenTime;
    std::function<engine::DateTime()> dailyGemVideoNextOpenTime;
    std::function<int()> dailyGemVideoCountLeft;
    std::function<bool()> dailyChestVideoAvailable;

    std::function<bool()> purchasingInitialized;
    std::function<const Product*(const std::string& productId)> getProduct;

    std::function<bool()> isLoggedIn;
};
inline Links links;

}  // namespace game::profileservices
