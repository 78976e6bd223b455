/*
 * Turns game moments into named analytics events: callers pass plain values, text is copied into
 * owned strings, and LogEvent receives the event name with its parameters. Nothing is remembered
 * between calls; the one outside input is the currencyBalance callback, read while some purchase
 * events are built. Compound purchases send their own event first and then go through the simpler
 * reporters, so one call can produce several events. The first-run steps share one event name and
 * differ only in their parameter. Event names do not always match method names, so trace a report
 * by its string.
 */
#include "online/tank_analytics.h"

#include "engine/platform/analytics.h"

namespace game {
namespace {

using engine::Analytics;
using engine::AnalyticsParams;

// A string_view converts to std::string only explicitly, so this helper makes the owned copy that
// text parameters are built from.
std::string S(std::string_view text) {
    return std::string(text);
}

int Balance(CurrencyType currency) {
    // Calling an empty std::function would throw, so an unset callback is answered here. A
    // reported 0 can therefore mean an unset or throwing callback as well as a balance of zero.
    if (!TankAnalytics::currencyBalance) return 0;
    try {
        return TankAnalytics::currencyBalance(currency);
    } catch (...) {
        return 0;  // a reporter never fails toward its caller
    }
}

// Sends the step on every call and keeps no record, so whether it really is the first time depends
// on the caller.
void FirstTime(std::string_view progress) {
    Analytics::LogEvent("FirstTime", {{"Progress", S(progress)}});
}

}  // namespace

// ---------------------------------------------------------------- purchases

void TankAnalytics::BoughtChest(Rarity rarity) {
    // The rarity carries both its number and its name.
    Analytics::LogEvent(
        "BoughtChest",
        {{"Chest", engine::AnalyticsEnum{static_cast<int>(rarity), S(EnumName(rarity))}}});
}

void TankAnalytics::BoughtWithPremiumCurrency(std::string_view productType,
                                              std::string_view product, int price) {
    // The balance is read while the event is built, so the price has to be deducted before this
    // call for RemainingGems to mean what is left. With 500 gems and a price of 120, it reads 380
    // after the deduction but 500 before it.
    Analytics::LogEvent("BoughtWithPremiumCurrency",
                        {{"ProductType", S(productType)},
                         {"Product", S(product)},
                         {"Price", price},
                         {"RemainingGems", Balance(CurrencyType::Gems)}});
}

void TankAnalytics::BoughtGems(std::string_view product, int amount) {
    Analytics::LogEvent("BoughtGems", {{"Product", S(product)}, {"Gems", amount}});
}

void TankAnalytics::BoughtDoubleSubscription(std::string_view from) {
    // The product is fixed; only From varies between calls.
    Analytics::LogEvent("BoughtSubscription", {{"Product", S("DoubleChest30")}, {"From", S(from)}});
}

void TankAnalytics::BoughtWithSoftCurrency(std::string_view productType, std::string_view product,
                                           int price) {
    // The same order applies as for gems: deduct the coins first, then report.
    Analytics::LogEvent("BoughtWithSoftCurrency",
                        {{"ProductType", S(productType)},
                         {"Product", S(product)},
                         {"Price", price},
                         {"RemainingCoins", Balance(CurrencyType::Coins)}});
}

void TankAnalytics::BoughtWithVideoAd(std::string_view product) {
    // There is no price to send here, so the coin balance is only a snapshot at the time of the
    // call.
    Analytics::LogEvent("BoughtWithVideoAd", {{"Product", S(product)},
                                              {"RemainingCoins", Balance(CurrencyType::Coins)}});
}

void TankAnalytics::BoughtCoins(std::string_view product, int coins) {
    Analytics::LogEvent("BoughtCoins", {{"Product", S(product)}, {"Coins", coins}});
}

void TankAnalytics::BoughtNoAdsOffer(bool firstPurchase) {
    Analytics::LogEvent("BoughtNoAds", {{"FirstPurchase", firstPurchase}});
    // The gem amount is fixed at 20 here and not passed in, so it does not follow a change made
    // elsewhere. Totals over BoughtGems include it.
    BoughtGems("noAds", 20);
}

void TankAnalytics::BoughtBundle(std::string_view iapId, std::string_view tank, int gems,
                                 int coins) {
    Analytics::LogEvent(
        "BoughtBundle",
        {{"Product", S(iapId)}, {"Tank", S(tank)}, {"Gems", gems}, {"Coins", coins}});
    // A bundle with 50 gems and 1000 coins yields three events: BoughtBundle with both amounts,
    // BoughtGems with 50 and BoughtCoins with 1000. Adding the bundle's own amounts to the other
    // two would count them twice. An amount of zero is still sent.
    BoughtGems(iapId, gems);
    BoughtCoins(iapId, coins);
}

void TankAnalytics::DeclinedBundle(std::string_view iapId, std::string_view tank) {
    Analytics::LogEvent("DeclinedBundle", {{"Product", S(iapId)}, {"Tank", S(tank)}});
}

void TankAnalytics::BoughtDailyOffer(const Tank& tank, int amount, int price, int currentLevel,
                                     CurrencyType currency) {
    Analytics::LogEvent("BoughtDailyOffer", {{"Product", S("tankCards")},
                                             {"Tank", tank.name},
                                             {"Amount", amount},
                                             {"Price", price},
                                             {"Currency", S(EnumName(currency))},
                                             {"Level", currentLevel}});
    // Reports the same cards a second time, now under tank.id, whereas the event above carries
    // tank.name. The Tank values of the two events are therefore not directly comparable.
    TankCardsRewarded(tank.id, amount);
}

void TankAnalytics::InvalidPurchase() {
    Analytics::LogEvent("InvalidPurchase");
}

// ---------------------------------------------------------------- progress

void TankAnalytics::StageCleared(std::string_view level, int stage, int score,
                                 std::string_view tank) {
    Analytics::LogEvent("StageCleared", {{"Level", S(level)},
                                         {"Stage", std::to_string(stage)},
                                         {"Score", score},
                                         {"Tank", S(tank)}});
}

void TankAnalytics::ReviveDeclined() {
    Analytics::LogEvent("ReviveDeclined");
}

void TankAnalytics::DailyReward(int day, int amount) {
    // The amount always goes out as Gems, so a reward in another currency would be mislabelled.
    Analytics::LogEvent("DailyReward", {{"Day", day}, {"Gems", amount}});
}

void TankAnalytics::BoosterUsed(std::string_view booster) {
    Analytics::LogEvent("BoosterUsed", {{"Booster", S(booster)}});
}

void TankAnalytics::BoosterCardsRewarded(std::string_view booster, int count) {
    Analytics::LogEvent("BoosterCardsRewarded", {{"Booster", S(booster)}, {"Count", count}});
}

void TankAnalytics::TankCardsRewarded(std::string_view tankId, int count) {
    // Cards from daily offers are counted here too, because BoughtDailyOffer forwards to this
    // reporter.
    Analytics::LogEvent("TankCardsRewarded", {{"Tank", S(tankId)}, {"Count", count}});
}

void TankAnalytics::LeveledUpTank(const Tank& tank, int level) {
    // Tank is the name here, not the id that TankCardsRewarded receives from a daily offer.
    Analytics::LogEvent("LeveledUpTank", {{"Tank", tank.name}, {"Level", level}});
}

void TankAnalytics::PlayerPromotion(std::string_view rank) {
    Analytics::LogEvent("Promotion", {{"Rank", S(rank)}});
}

void TankAnalytics::PlayerGotKilled(std::string_view killerName, std::string_view tankUsed,
                                    std::string_view level, int stage, int score, int coins) {
    // The parameters go out in another order than the arguments come in, so match them by key when
    // editing. Stage 12 with score 340 is sent as the text "12" and the number 340.
    Analytics::LogEvent("PlayerGotKilled", {{"Killer", S(killerName)},
                                            {"Score", score},
                                            {"Coins", coins},
                                            {"TankUsed", S(tankUsed)},
                                            {"Level", S(level)},
                                            {"Stage", std::to_string(stage)}});
}

void TankAnalytics::Play(std::string_view level, std::string_view selectedTank) {
    Analytics::LogEvent("Play", {{"Level", S(level)}, {"SelectedTank", S(selectedTank)}});
}

void TankAnalytics::ReportGameSessionLength(float length) {
    // The spaces belong to the event name; changing them would start a separate event.
    Analytics::LogEvent("Game Session Length", {{"Length", length}});
}

void TankAnalytics::InterstitialShown() {
    Analytics::LogEvent("InterstitialShown");
}

void TankAnalytics::InterstitialClicked() {
    Analytics::LogEvent("InterstitialClicked");
}

void TankAnalytics::ShareButtonClicked(std::string_view from) {
    Analytics::LogEvent("ShareClicked", {{"From", S(from)}});
}

// ---------------------------------------------------------------- weekly event

void TankAnalytics::EventRunStarted(bool withGems) {
    Analytics::LogEvent("EventRunStarted", {{"BoughtWithGems", withGems}});
}

void TankAnalytics::EventRunEnded(int wins, int losses) {
    // Goes out as EventRunFinished, so a search for the method's name will not find the event.
    Analytics::LogEvent("EventRunFinished", {{"Wins", wins}, {"Losses", losses}});
}

void TankAnalytics::EventMatchEnded(MatchResult result) {
    Analytics::LogEvent("EventMatchEnded", {{"Result", S(MatchResultName(result))}});
}

void TankAnalytics::EventWinCountReached(int wins) {
    Analytics::LogEvent("EventWins", {{"Count", std::to_string(wins)}});
}

// ---------------------------------------------------------------- first run

void TankAnalytics::PrivacyPolicyShown() {
    // These wrappers fix the Progress text in one place, so callers choose a step by method and
    // cannot misspell it.
    FirstTime("PrivacyPolicySeen");
}
void TankAnalytics::PrivacyPolicyAgreed() {
    FirstTime("PrivacyPolicyAccepted");
}
void TankAnalytics::CloudRestoreLoaded() {
    FirstTime("CloudLoaded");
}
void TankAnalytics::FirstLevelDied() {
    FirstTime("Died");
}
void TankAnalytics::FirstLevelRevived() {
    FirstTime("Revived");
}
void TankAnalytics::FirstLevelBossStarted() {
    FirstTime("BossStarted");
}
void TankAnalytics::FirstLevelBossDefeated() {
    FirstTime("BossDefeated");
}
void TankAnalytics::FirstLevelFinished() {
    FirstTime("LevelFinished");
}
// Resigning has its own step, separate from dying and from finishing the level.
void TankAnalytics::FirstLevelResigned() {
    FirstTime("ResignedToMain");
}

// ---------------------------------------------------------------- uncalled

void TankAnalytics::CrossPromoDownloadPressed(std::string_view appName) {
    // The app's name travels under the key Name, as it does for the trailer event below, so the
    // two can be grouped by app.
    Analytics::LogEvent("CrossPromoDownloadPressed", {{"Name", S(appName)}});
}

void TankAnalytics::CrossPromoTrailerPressed(std::string_view appName) {
    Analytics::LogEvent("CrossPromoTrailerPressed", {{"Name", S(appName)}});
}

void TankAnalytics::CrossPromoShown() {
    Analytics::LogEvent("CrossPromoShown");
}
void TankAnalytics::CrossPromoClicked() {
    Analytics::LogEvent("CrossPromoClicked");
}

void TankAnalytics::AppStartReason(std::string_view reason) {
    // The reason is free text and is passed on unchecked.
    Analytics::LogEvent("AppStartReason", {{"Reason", S(reason)}});
}

void TankAnalytics::FacebookConnected(std::string_view from) {
    Analytics::LogEvent("FacebookConnected", {{"From", S(from)}});
}

void TankAnalytics::FacebookDiscconnected() {
    Analytics::LogEvent("FacebookDisconnected");
}

}  // namespace game
