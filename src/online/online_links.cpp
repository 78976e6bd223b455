/*
 * Fills the callback slots of lower layers with small forwarding functions, so those layers can
 * reach analytics, notifications, the social platform and the backend without including them.
 * Calls run from the profile, loading screen and ads code through a slot into an online service.
 * Two slots work the other way and let the online side ask the profile for balances or hand a
 * new-user answer to the cloud restore.
 */
#include "online/online_links.h"

#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "online/backend_manager.h"
#include "online/cloud_save_popups.h"
#include "online/notification_manager.h"
#include "online/platform_manager.h"
#include "online/tank_analytics.h"
#include "sdk/ads_manager.h"

namespace game {

// Must run before a lower layer uses its slots. The functions capture nothing and look up the
// backend instance when called, so the managers need not exist yet at this point.
void ConnectOnlineLinks() {
    auto& links = profileservices::links;
    // The two enums are converted by number, so their values must stay in step; inserting an entry
    // in only one of them would report the wrong event.
    links.attribution = [](profileservices::Attribution event, int value) {
        TankAnalytics::NewAttributionEvent(
            static_cast<TankAnalytics::AttributionEvent>(static_cast<int>(event)), value);
    };
    // Connecting the balance lookup is itself deferred: currencyBalance is set only when the
    // profile side calls this slot.
    links.connectAnalytics = [] {
        TankAnalytics::currencyBalance = [](CurrencyType c) {
            return PlayerDataManager::GetCurrency(c);
        };
    };
    links.leveledUpTank = [](const Tank& tank, int level) {
        TankAnalytics::LeveledUpTank(tank, level);
    };
    links.boughtWithSoftCurrency = [](std::string_view productType, std::string_view product,
                                      int price) {
        TankAnalytics::BoughtWithSoftCurrency(productType, product, price);
    };
    links.boosterCardsRewarded = [](const std::string& booster, int count) {
        TankAnalytics::BoosterCardsRewarded(booster, count);
    };
    links.boosterUpgraded = [](const std::string& booster, int cardsUsed) {
        TankAnalytics::BoosterUpgraded(booster, cardsUsed);
    };
    links.dailyReward = [](int day, int amount) { TankAnalytics::DailyReward(day, amount); };

    links.scheduleNotification = [](const std::string& text, std::string_view type,
                                    engine::DateTime when) {
        NotificationManager::ScheduleNotification(text, type, when);
    };
    links.removeNotificationsOfType = [](std::string_view type) {
        NotificationManager::RemoveNotificationsOfType(type);
    };
    links.resetNotificationBadge = [] { NotificationManager::ResetNotificationBadge(); };

    links.reportAchievement = [](AchievementID id) { PlatformManager::ReportAchievement(id); };
    links.reportHighscore = [](int score, const std::string& leaderboardId) {
        PlatformManager::ReportHighscore(score, leaderboardId);
    };

    // Hands out the address of the mailbox rather than a copy, so the caller sees later fetches
    // and removals.
    links.mailbox = [] { return &BackendManager::mailbox; };
    links.fetchingMailbox = [] { return BackendManager::fetchingMailbox; };
    links.eventStartTime = [] { return BackendManager::eventStartTime; };
    // False means there is no backend instance and the answer will never be called, so the caller
    // must undo its own waiting state. True means only that the request was passed on, not that
    // the claim succeeded.
    links.claimMailboxItem = [](const std::string& mailId,
                                std::function<void(const ClaimMailboxItemResponse&)> answer,
                                bool silent) {
        BackendManager* backend = BackendManager::instance();
        if (!backend) return false;
        backend->ClaimMailboxItem(mailId, std::move(answer), silent);
        return true;
    };
    // Same contract as the mailbox claim: on false the answer callback is dropped without being
    // called.
    links.fetchCountryCode = [](std::function<void(const FetchCountryCodeResponse&)> answer) {
        BackendManager* backend = BackendManager::instance();
        if (!backend) return false;
        backend->FetchCountryCode(std::move(answer));
        return true;
    };

    BackendManager::isNewUserHandler = [](bool isNewUser) {
        CloudRestore::HandleIsNewUser(isNewUser);
    };

    // Reads the flag at every call, so the loading screen can poll it while it waits.
    LoadingScreen::IsRequestingChallenge = [] { return BackendManager::IsRequestingChallenge; };
    LoadingScreen::RequestChallenge = [](int rating) { BackendManager::GetChallenge(rating); };
    LoadingScreen::RequestChallenges = [](int rating, int count) {
        BackendManager::GetChallenges(rating, count);
    };
    AdsManager::ReportInterstitialShown = [] { TankAnalytics::InterstitialShown(); };
}

}  // namespace game
