/*
 * Decides when a forced interstitial is due and passes ad requests on to the ad manager and the
 * SDK. Initialize starts a coroutine that sets the first due time once purchasing is ready;
 * ShowInterstitial and a return from the background then move that time. IsTimeForInterstitial
 * weighs it together with the games played this session. The timing state is static and lasts only
 * for the run, while the popup counters and flags at the end are saved preferences.
 */
#include "sdk/ads_manager.h"

#include <array>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/tween/tween.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/zelto_sdk.h"

namespace game {

using engine::DateTime;
using engine::TimeSpan;

namespace {
// Both tables are indexed by the numeric value of VideoAdPlacement, so a new placement needs an
// entry in each, in enum order. They differ in spelling: GetPlacementName reads this one,
// GetPlacementType matches the next, so "dailyChest" does not convert back.
constexpr std::array<const char*, 8> kPlacementNames = {
    "interstitial",    "upgrade",        "boosterUpgrade",        "revive",
    "garageCoinBonus", "promoPlacement", "promoPlacementWithAds", "dailyChest"};
constexpr std::array<const char*, 8> kPlacementMembers = {
    "Interstitial",    "Upgrade",        "BoosterUpgrade",        "Revive",
    "GarageCoinBonus", "PromoPlacement", "PromoPlacementWithAds", "DailyChest"};
}  // namespace

std::optional<CustomInfo> CustomInfo::FromJson(std::string_view text) {
    // With exceptions off, malformed text yields a discarded value, which fails the object test
    // below.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    CustomInfo info;
    auto str = [&](const char* key, std::string& field) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) field = it->get<std::string>();
    };
    auto num = [&](const char* key, float& field) {
        if (auto it = j.find(key); it != j.end() && it->is_number()) field = it->get<float>();
    };
    str("LeftName", info.LeftName);
    str("RightName", info.RightName);
    num("LeftX", info.LeftX);
    num("RightX", info.RightX);
    num("LeftY", info.LeftY);
    num("RightY", info.RightY);
    return info;
}

void AdsManager::Initialize() {
    SetInstance(this);
    StartCoroutine(SetUp());
}

// The purchase state is read only after purchasing has initialized, hence the wait frame by frame.
engine::Routine AdsManager::SetUp() {
    while (!IAPManager::PurchasingInitialized) co_await engine::NextFrame();
    NextInterstitialTime = IAPManager::GetSomeIAPBought()
                               ? DateTime::Now()
                               : DateTime::Now() + TimeSpan::FromMinutes(ForcedAdIntervalMinutes);
}

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) {
        ApplicationPausedAt = DateTime::Now();
    } else {
        // Background time does not count toward the forced-ad interval.
        NextInterstitialTime = NextInterstitialTime + (DateTime::Now() - ApplicationPausedAt);
    }
}

void AdsManager::ShowInterstitial() {
    // Counted at the request, before the ad appears, which raises the games threshold in
    // IsTimeForInterstitial at once.
    InterstitialsShown += 1;
    if (!IAPManager::GetSomeIAPBought())
        NextInterstitialTime = DateTime::Now() + TimeSpan::FromMinutes(ForcedAdIntervalMinutes);
    // Game time: the delay stands still while the game is paused.
    engine::Tween::DelayedCall(2.0f, [] {
        TarvokAdManager::Instance()->ShowInterstitialOnly([](TarvokIntersitialStatus) {
            PlayerDataManager::InterstitialShown();
            if (ReportInterstitialShown) ReportInterstitialShown();
        });
    });
}

void AdsManager::ShowBanner() {
    engine::Log::Info("显示横幅");
    ZeltoSdk::Instance()->ShowBanner(BannerType::Bottom);
}

void AdsManager::HideBanner() {
    engine::Log::Info("隐藏横幅");
    ZeltoSdk::Instance()->HideBanner();
}

bool AdsManager::VideoAdAvailable(VideoAdPlacement) {
    return TarvokAdManager::Instance()->IsReadyVideo();
}
bool AdsManager::IsInterstitialReady(VideoAdPlacement) {
    return TarvokAdManager::Instance()->IsReadyIntersitial();
}

// Either condition is enough. With two interstitials requested, the games condition holds from (2
// + 1) * 3 = 9 games in this session.
bool AdsManager::IsTimeForInterstitial() {
    return DateTime::Now() > NextInterstitialTime ||
           PlayerDataManager::GamesThisSession >=
               (InterstitialsShown + 1) * ForcedAdIntervalSessions;
}

std::string AdsManager::GetPlacementName(VideoAdPlacement placement) {
    int i = static_cast<int>(placement);
    return i >= 0 && i < static_cast<int>(kPlacementNames.size())
               ? kPlacementNames[static_cast<size_t>(i)]
               : "";
}

VideoAdPlacement AdsManager::GetPlacementType(std::string_view name) {
    for (size_t i = 0; i < kPlacementMembers.size(); ++i)
        if (name == kPlacementMembers[i]) return static_cast<VideoAdPlacement>(i);
    // An unknown name is not reported: it comes back the same as "Interstitial".
    return VideoAdPlacement::Interstitial;
}

int AdsManager::GetShowInterCount() {
    return engine::Prefs::GetInt("showInterCount", 0);
}
void AdsManager::SetShowInterCount(int value) {
    engine::Prefs::SetInt("showInterCount", value);
}
int AdsManager::GetShowPopCount() {
    return engine::Prefs::GetInt("showPopCount", 0);
}
void AdsManager::SetShowPopCount(int value) {
    engine::Prefs::SetInt("showPopCount", value);
}
int AdsManager::GetFirstShowPop() {
    // Reads 1 until something is saved, unlike the counters above, which start at 0.
    return engine::Prefs::GetInt("FirstShowPop", 1);
}
void AdsManager::SetFirstShowPop(int value) {
    engine::Prefs::SetInt("FirstShowPop", value);
}
void AdsManager::SetCrossPromoShown() {
    TankPrefs::SetInt("crossPromoShown", 1);
}
bool AdsManager::GetCrossPromoShown() {
    return TankPrefs::GetInt("crossPromoShown", 0) == 1;
}

// Resets the static timing state only; saved preferences and the ReportInterstitialShown callback
// stay as they are.
void AdsManager::ResetForTests() {
    NextInterstitialTime = DateTime::MinValue();
    ApplicationPausedAt = DateTime();
    InterstitialsShown = 0;
    ShowingAd = false;
}

}  // namespace game
