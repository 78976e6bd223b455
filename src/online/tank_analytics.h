#pragma once
// The game's analytics events: one reporter per game moment, each sending one
// named event with its parameters in a fixed order (or none). Reporters are
// fire-and-forget: the analytics service's answer is ignored and a reporter
// never fails toward its caller.
//
// Parameter values keep their types: counts are ints, the stage and win
// counts of "StageCleared", "PlayerGotKilled" and "EventWins" travel as text,
// a session length as a float, a chest's rarity as its enumeration member.
#include <functional>
#include <string>
#include <string_view>

#include "core/game_types.h"
#include "core/match_result.h"
#include "core/tank.h"

namespace game {

class TankAnalytics {
  public:
    enum class AttributionEvent {
        FirstOpen = 0,
        CoinsSpent = 1,
        GemsSpent = 2,
        TankUpgraded = 3,
        ShopOpened = 4,
        RatingReached = 5,
        AdsWatched = 6,
        PlatformConnected = 7,
    };

    // The player's balance after a purchase ("RemainingGems", "RemainingCoins");
    // filled by the profile. Without it the balance reads 0.
    static inline std::function<int(CurrencyType)> currencyBalance;

    // ---- purchases
    static void BoughtChest(Rarity rarity);
    static void BoughtWithPremiumCurrency(std::string_view productType, std::string_view product,
                                          int price);
    static void BoughtGems(std::string_view product, int amount);
    static void BoughtDoubleSubscription(std::string_view from);
    static void BoughtWithSoftCurrency(std::string_view productType, std::string_view product,
                                       int price);
    static void BoughtWithVideoAd(std::string_view product);
    static void BoughtCoins(std::string_view product, int coins);
    // "BoughtNoAds", then BoughtGems("noAds", 20).
    static void BoughtNoAdsOffer(bool firstPurchase);
    // "BoughtBundle", then BoughtGems and BoughtCoins with the bundle's product id.
    static void BoughtBundle(std::string_view iapId, std::string_view tank, int gems, int coins);
    static void DeclinedBundle(std::string_view iapId, std::string_view tank);
    // "BoughtDailyOffer", then TankCardsRewarded(tank id, amount).
    static void BoughtDailyOffer(const Tank& tank, int amount, int price, int currentLevel,
                                 CurrencyType currency);
    static void InvalidPurchase();

    // ---- progress
    static void StageCleared(std::string_view level, int stage, int score, std::string_view tank);
    static void ReviveDeclined();
    static void DailyReward(int day, int amount);
    static void BoosterUsed(std::string_view booster);
    static void BoosterCardsRewarded(std::string_view booster, int count);
    static void TankCardsRewarded(std::string_view tankId, int count);
    static void LeveledUpTank(const Tank& tank, int level);
    static void PlayerPromotion(std::string_view rank);
    static void PlayerGotKilled(std::string_view killerName, std::string_view tankUsed,
                                std::string_view level, int stage, int score, int coins);
    static void Play(std::string_view level, std::string_view selectedTank);
    static void ReportGameSessionLength(float length);
    static void InterstitialShown();
    static void InterstitialClicked();
    static void ShareButtonClicked(std::string_view from);

    // ---- weekly event
    static void EventRunStarted(bool withGems);
    static void EventRunEnded(int wins, int losses);
    static void EventMatchEnded(MatchResult result);
    static void EventWinCountReached(int wins);

    // ---- first run ("FirstTime" with its "Progress")
    static void PrivacyPolicyShown();
    static void PrivacyPolicyAgreed();
    static void CloudRestoreLoaded();
    static void FirstLevelDied();
    static void FirstLevelRevived();
    static void FirstLevelBossStarted();
    static void FirstLevelBossDefeated();
    static void FirstLevelFinished();
    static void FirstLevelResigned();

    // ---- reporters nothing in the game calls
    static void CrossPromoDownloadPressed(std::string_view appName);
    static void CrossPromoTrailerPressed(std::string_view appName);
    static void CrossPromoShown();
    static void CrossPromoClicked();
    static void AppStartReason(std::string_view reason);
    static void FacebookConnected(std::string_view from);
    static void FacebookDiscconnected();  // sends "FacebookDisconnected"

    // ---- reporters that send nothing
    static void BoosterUpgraded(std::string_view booster, int cardsUsed) {}
    static void PvpMatchEnded(GameMode mode, MatchResult result) {}
    static void PvpRewardedCoins(int coins) {}
    static void SetHighestStagePlayed(std::string_view level, int stage) {}
    static void SetSelectedTank(std::string_view tank) {}
    static void SetSolsticeHighestStage(int stage) {}
    // An attribution milestone; sends nothing.
    static void NewAttributionEvent(AttributionEvent e, int intArg = 0,
                                    std::string_view strArg = {}) {}
};

}  // namespace game
