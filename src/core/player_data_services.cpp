// The profile's calls into the services around it, through the links the
// services fill in.
#include "core/player_data_services.h"

#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/version_manager.h"

namespace game::profileservices {

using engine::DateTime;

// Listeners of OnAttribution run first and get the event even when no attribution link is set.
void NewAttributionEvent(Attribution event, int value) {
    OnAttribution.Invoke(event, value);
    if (links.attribution) links.attribution(event, value);
}

// Here and in the calls below, the link is tested first because calling an empty std::function
// throws std::bad_function_call. An unset link turns the call into a no-op.
void ConnectAnalytics() {
    if (links.connectAnalytics) links.connectAnalytics();
}

void LeveledUpTank(const Tank& tank, int level) {
    if (links.leveledUpTank) links.leveledUpTank(tank, level);
}
void BoughtWithSoftCurrency(std::string_view productType, std::string_view product, int price) {
    if (links.boughtWithSoftCurrency) links.boughtWithSoftCurrency(productType, product, price);
}
void BoosterCardsRewarded(const std::string& booster, int count) {
    if (links.boosterCardsRewarded) links.boosterCardsRewarded(booster, count);
}
void BoosterUpgraded(const std::string& booster, int cardsUsed) {
    if (links.boosterUpgraded) links.boosterUpgraded(booster, cardsUsed);
}
void DailyReward(int day, int amount) {
    if (links.dailyReward) links.dailyReward(day, amount);
}

void ScheduleNotification(const std::string& text, std::string_view type, DateTime when) {
    if (links.scheduleNotification) links.scheduleNotification(text, type, when);
}
void RemoveNotificationsOfType(std::string_view type) {
    if (links.removeNotificationsOfType) links.removeNotificationsOfType(type);
}
void ResetNotificationBadge() {
    if (links.resetNotificationBadge) links.resetNotificationBadge();
}

void ReportAchievement(AchievementID id) {
    if (links.reportAchievement) links.reportAchievement(id);
}
void ReportHighscore(int score, const std::string& leaderboardId) {
    if (links.reportHighscore) links.reportHighscore(score, leaderboardId);
}

// Callers have two empty cases to tell apart: a null pointer when there is no mailbox link, and a
// pointer to an optional that holds no value yet. The pointer gives access to the client's own
// list, so changes made through it are seen there.
std::optional<std::vector<Mail>>* Mailbox() {
    return links.mailbox ? links.mailbox() : nullptr;
}
bool FetchingMailbox() {
    return links.fetchingMailbox && links.fetchingMailbox();
}
// Without the link this gives the minimum date, which callers must treat as unknown and not as a
// real start.
DateTime EventStartTime() {
    return links.eventStartTime ? links.eventStartTime() : DateTime::MinValue();
}
// The && stops at an unset link, so the answer is then neither moved on nor called. A false result
// is the caller's only sign that no reply will come.
bool ClaimMailboxItem(const std::string& mailId,
                      std::function<void(const ClaimMailboxItemResponse&)> answer, bool silent) {
    return links.claimMailboxItem && links.claimMailboxItem(mailId, std::move(answer), silent);
}
// Follows the same rule as ClaimMailboxItem: on false the handler is dropped without running.
bool FetchCountryCode(std::function<void(const FetchCountryCodeResponse&)> answer) {
    return links.fetchCountryCode && links.fetchCountryCode(std::move(answer));
}

// The minimum date used without a link lies before any real time, so a wait measured against it
// has already ended. Whether a video can be shown is a separate question, answered by
// DailyChestVideoAvailable.
DateTime DailyChestVideoNextOpenTime() {
    return links.dailyChestVideoNextOpenTime ? links.dailyChestVideoNextOpenTime()
                                             : DateTime::MinValue();
}
DateTime DailyGemVideoNextOpenTime() {
    return links.dailyGemVideoNextOpenTime ? links.dailyGemVideoNextOpenTime()
                                           : DateTime::MinValue();
}
// With no link there are 0 videos left, so the gem video's minimum date alone does not make one
// available.
int DailyGemVideoCountLeft() {
    return links.dailyGemVideoCountLeft ? links.dailyGemVideoCountLeft() : 0;
}
bool DailyChestVideoAvailable() {
    return links.dailyChestVideoAvailable && links.dailyChestVideoAvailable();
}

bool PurchasingInitialized() {
    return links.purchasingInitialized && links.purchasingInitialized();
}
// The result may be null, both without a link and for an unknown product, so check it before
// passing the product to PayoutSubtypes.
const Product* GetProduct(const std::string& productId) {
    return links.getProduct ? links.getProduct(productId) : nullptr;
}
// Copies the subtypes in payout order, keeping duplicates and empty ones, so positions match the
// product's payout list.
std::vector<std::string> PayoutSubtypes(const Product& product) {
    std::vector<std::string> out;
    for (const auto& payout : product.definition.payouts) out.push_back(payout.subtype);
    return out;
}

// This call and the loading screen calls below go straight to their classes and need no link to be
// connected first.
void ProcessVersion() {
    VersionManager::Process();
}
// Reads as false until the link is set, so code waiting for the login keeps waiting if nothing
// connects it.
bool IsLoggedIn() {
    return links.isLoggedIn && links.isLoggedIn();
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
