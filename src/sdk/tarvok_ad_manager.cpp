/*
 * Passes video, interstitial, custom ad and banner requests on to ZeltoSdk, and keeps the day's
 * use counts and next-open times in Prefs. Init compares today with a stored year and refills the
 * counts on a day not yet handled. Opening a limited video lowers its stored count and then stores
 * a next-open time; the getters read both back. Four limits mirror their count in a member through
 * ReadCount and WriteCount, while the daily gem works on the store directly. Playing a video and
 * spending a use are separate calls: ShowVideo changes no count.
 */
#include "sdk/tarvok_ad_manager.h"

#include <fmt/format.h>

#include "engine/prefs.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/tarvok_singleton.h"
#include "sdk/tarvok_utils.h"
#include "sdk/tlog.h"
#include "sdk/zelto_sdk.h"

namespace game {

using engine::DateTime;
using engine::Prefs;
using engine::TimeSpan;

// Each limit names its count key, its next-open key and the count reported while the count key is
// missing. The keys are the saved format: after a rename, the values already stored would read as
// absent.
const TarvokAdManager::Limit TarvokAdManager::kVideoChest{"VIDEO_CHEST_COUNT_LEFT",
                                                          "VIDEO_CHEST_OPEN_TIME", 5};
const TarvokAdManager::Limit TarvokAdManager::kGetCard{"GET_CARD_VIDEO_COUNT_LEFT",
                                                       "GET_CARD_VIDEO_OPEN_TIME", 3};
const TarvokAdManager::Limit TarvokAdManager::kUpgradeTank{"UPGRADE_TANK_VIDEO_COUNT_LEFT",
                                                           "UPGRADE_TANK_VIDEO_OPEN_TIME", 5};
const TarvokAdManager::Limit TarvokAdManager::kDailyChest{"DAILY_CHEST_VIDEO_COUNT_LEFT",
                                                          "DAILY_CHEST_VIDEO_OPEN_TIME", 5};
// A missing count reads as -1, which the daily reset skips, so this limit gets no refill until a
// count of 0 or more has been stored.
const TarvokAdManager::Limit TarvokAdManager::kDailyGem{"DAILY_GEM_VIDEO_COUNT_LEFT",
                                                        "DAILY_GEM_VIDEO_OPEN_TIME", -1};

TarvokAdManager* TarvokAdManager::Instance() {
    return FindOrCreateTarvokInstance(instance_);
}

// Forgets only the known instance, so the next Instance() searches again. The preferences keep
// their counts and times.
void TarvokAdManager::ResetForTests() {
    instance_.Reset();
}

void TarvokAdManager::Init() {
    if (m_initialized) return;
    // Set before the day check, so later calls on this instance return without looking at the
    // clock again.
    m_initialized = true;
    const DateTime today = DateTime::Now();
    // The value remembers the year, so the same day of a later year resets too.
    const std::string dayKey = "LAUNCH_DAY_COUNT" + std::to_string(today.DayOfYear());
    // On 1 February 2025 DayOfYear is 32, so LAUNCH_DAY_COUNT32 is compared with 2025. A stored
    // 2025 means the day is done; 0 or 2024 leads to a reset.
    if (Prefs::GetInt(dayKey, 0) == today.Year()) return;
    Prefs::SetInt(dayKey, today.Year());
    ResetVideoChestCount();
    ResetGetCardVideoCount();
    ResetUpgradeTankVideoCount();
    ResetDailyChestVideoCount();
    ResetDailyGemVideoCount();
    // The key without a day number is a separate running total, raised by one on each day that
    // gets a reset.
    Prefs::SetInt("LAUNCH_DAY_COUNT", Prefs::GetInt("LAUNCH_DAY_COUNT", 0) + 1);
    TLog::Log("daily video limits reset");
}

// Answers CANCEL before returning when HasVideo is false; otherwise SUCCESS or FAIL comes from the
// SDK's own callbacks. Each lambda holds its own copy of the callback, so it does not depend on
// this call still running. An empty callback is accepted.
void TarvokAdManager::ShowVideo(std::function<void(TarvokVideoStatus)> callback,
                                const TarvokVideoPlace&) {
    if (ZeltoSdk::Instance()->HasVideo()) {
        ZeltoSdk::Instance()->ShowVideo(
            "",
            [callback] {
                TLog::Log("播放激励视频成功");
                if (callback) callback(TarvokVideoStatus::SUCCESS);
            },
            [callback] {
                TLog::Log("播放激励视频失败");
                if (callback) callback(TarvokVideoStatus::FAIL);
            });
        return;
    }
    TLog::Log("激励视频尚未准备");
    if (callback) callback(TarvokVideoStatus::CANCEL);
}

bool TarvokAdManager::IsReadyVideo() const {
    return ZeltoSdk::Instance()->HasVideo();
}
bool TarvokAdManager::IsReadyIntersitial() const {
    return ZeltoSdk::Instance()->HasInters();
}

void TarvokAdManager::ShowInterstitialOnly(std::function<void(TarvokIntersitialStatus)> callback) {
    if (ZeltoSdk::Instance()->HasInters()) {
        TLog::Log("显示插屏");
        ZeltoSdk::Instance()->ShowInters("unknown", nullptr);
    } else {
        TLog::Log("插屏尚未准备");
    }
    if (callback) callback(TarvokIntersitialStatus::FAIL);
}

// The name is all that HideCustom passes on to pick the ad, so the same string has to be used for
// both calls.
void TarvokAdManager::ShowCustom(const std::string& name, float x, float y) {
    TLog::Log("显示格子广告: " + name + fmt::format("位置：({0}, {1})", x, y));
    ZeltoSdk::Instance()->ShowCustomAdPos(name, PivotType::UpperLeft, x, y);
}

void TarvokAdManager::HideCustom(const std::string& name) {
    TLog::Log("隐藏单格子广告");
    ZeltoSdk::Instance()->HideCustomAdPos(name);
}

void TarvokAdManager::ShowBanner() {
    ZeltoSdk::Instance()->ShowBanner(BannerType::Bottom);
}
void TarvokAdManager::HideBanner() {
    ZeltoSdk::Instance()->HideBanner();
}

// ---- the shared shape of the five limits

int TarvokAdManager::ReadCount(const Limit& limit, int& member) {
    // The member is refreshed on each read, so the public field follows the store. A missing key
    // gives absentCount and is not written back.
    member = Prefs::GetInt(limit.countKey, limit.absentCount);
    return member;
}

void TarvokAdManager::WriteCount(const Limit& limit, int& member, int value) {
    member = value;
    Prefs::SetInt(limit.countKey, value);
}

// Spends one use: with 5 stored, the read gives 5 and then 4 goes to both the member and the
// store. No lower limit is applied here, so the test for uses left has to come before the call.
void TarvokAdManager::Open(const Limit& limit, int& member) {
    // From the stored count: another screen may have changed it since.
    WriteCount(limit, member, ReadCount(limit, member) - 1);
    TLog::Log(fmt::format("{} left: {}", limit.countKey, member));
}

void TarvokAdManager::SetNextOpen(const Limit& limit, DateTime& member, int seconds) {
    member = DateTime::Now() + TimeSpan::FromSeconds(seconds);
    // Kept as decimal text because milliseconds since 1970 do not fit in a 32-bit int. The part
    // below a millisecond is dropped, so a time read back can be slightly earlier than the member
    // set here.
    Prefs::SetString(limit.timeKey, std::to_string(TarvokUtils::ConvertDateTimeInt(member)));
}

// Reads the stored time into the member and returns it. A missing or unreadable text gives the
// present moment, so the wait counts as over; that fallback is not stored, and the next call takes
// a fresh time.
DateTime TarvokAdManager::GetNextOpen(const Limit& limit, DateTime& member) {
    std::string text = Prefs::GetString(limit.timeKey, "");
    if (!text.empty()) {
        if (auto t = TarvokUtils::GetTime(text)) {
            member = *t;
            return member;
        }
        TLog::LogWarning(
            fmt::format("{} holds \"{}\", not a time; taken as empty", limit.timeKey, text));
    }
    member = DateTime::Now();
    return member;
}

// ---- video chest
int TarvokAdManager::GetVideoChestCountLeft() {
    return ReadCount(kVideoChest, video_chest_count_left);
}
// Refills from the public field, so a changed video_chest_count takes effect at the next reset.
// The next-open time is left as it is.
void TarvokAdManager::ResetVideoChestCount() {
    WriteCount(kVideoChest, video_chest_count_left, video_chest_count);
}
// A use at 10:00 with the default 1800 seconds lowers the count and sets the next opening to
// 10:30.
void TarvokAdManager::OpenVideoChest() {
    Open(kVideoChest, video_chest_count_left);
    SetVideoChestNextOpenTime();
}
void TarvokAdManager::SetVideoChestNextOpenTime() {
    SetNextOpen(kVideoChest, videoChestNextOpen_, video_chest_inter_time);
}
DateTime TarvokAdManager::GetVideoChestNextOpenTime() {
    return GetNextOpen(kVideoChest, videoChestNextOpen_);
}

// ---- booster card
int TarvokAdManager::GetGetCardVideoCountLeft() {
    return ReadCount(kGetCard, get_card_video_count_left);
}
void TarvokAdManager::ResetGetCardVideoCount() {
    WriteCount(kGetCard, get_card_video_count_left, get_card_video_count);
}
void TarvokAdManager::OpenGetCardVideo() {
    Open(kGetCard, get_card_video_count_left);
    SetGetCardVideoNextOpenTime();
}
void TarvokAdManager::SetGetCardVideoNextOpenTime() {
    SetNextOpen(kGetCard, getCardNextOpen_, get_card_video_inter_time);
}
DateTime TarvokAdManager::GetGetCardVideoNextOpenTime() {
    return GetNextOpen(kGetCard, getCardNextOpen_);
}

// ---- tank upgrade
int TarvokAdManager::GetUpgradeTankVideoCountLeft() {
    return ReadCount(kUpgradeTank, upgrade_tank_video_count_left);
}
void TarvokAdManager::ResetUpgradeTankVideoCount() {
    WriteCount(kUpgradeTank, upgrade_tank_video_count_left, upgrade_tank_video_count);
}
void TarvokAdManager::OpenUpgradeTankVideo() {
    Open(kUpgradeTank, upgrade_tank_video_count_left);
    SetUpgradeTankVideoNextOpenTime();
}
void TarvokAdManager::SetUpgradeTankVideoNextOpenTime() {
    SetNextOpen(kUpgradeTank, upgradeTankNextOpen_, upgrade_tank_video_inter_time);
}
DateTime TarvokAdManager::GetUpgradeTankVideoNextOpenTime() {
    return GetNextOpen(kUpgradeTank, upgradeTankNextOpen_);
}

// ---- daily chest: a fixed wait, and a first read arms the timer
int TarvokAdManager::GetDailyChestVideoCountLeft() {
    return ReadCount(kDailyChest, daily_chest_video_count_left);
}
void TarvokAdManager::ResetDailyChestVideoCount() {
    WriteCount(kDailyChest, daily_chest_video_count_left, daily_chest_video_count);
}
void TarvokAdManager::OpenDailyChestVideo() {
    Open(kDailyChest, daily_chest_video_count_left);
    SetDailyChestVideoNextOpenTime();
}
void TarvokAdManager::SetDailyChestVideoNextOpenTime() {
    SetNextOpen(kDailyChest, dailyChestNextOpen_, kDailyChestWaitSeconds);
}
// Unlike the other limits, a missing time here starts a wait: a first call at 10:00 stores and
// returns 10:05, and later calls read that same time back. The count is not touched.
DateTime TarvokAdManager::GetDailyChestVideoNextOpenTime() {
    if (Prefs::GetString(kDailyChest.timeKey, "").empty()) {
        SetDailyChestVideoNextOpenTime();
        return dailyChestNextOpen_;
    }
    return GetNextOpen(kDailyChest, dailyChestNextOpen_);
}

// ---- daily gem: the count lives in the store only
int TarvokAdManager::GetDailyGemVideoCountLeft() {
    // No member mirrors this count, so each read goes to the store.
    return Prefs::GetInt(kDailyGem.countKey, kDailyGem.absentCount);
}
void TarvokAdManager::SetDailyGemVideoCountLeft(int count) {
    Prefs::SetInt(kDailyGem.countKey, count);
}
void TarvokAdManager::ResetDailyGemVideoCount() {
    // The day's allowance comes from the store too, 20 if none is set. With 7 left the count goes
    // back to 20; a missing count reads as -1 and stays missing.
    daily_gem_video_count = Prefs::GetInt("DAILY_GEM_VIDEO_COUNT", 20);
    // A negative count was never armed: the daily reset leaves it alone.
    if (GetDailyGemVideoCountLeft() >= 0) SetDailyGemVideoCountLeft(daily_gem_video_count);
}
void TarvokAdManager::OpenDailyGemVideo() {
    SetDailyGemVideoCountLeft(GetDailyGemVideoCountLeft() - 1);
    SetDailyGemVideoNextOpenTime();
}
void TarvokAdManager::SetDailyGemVideoNextOpenTime() {
    SetNextOpen(kDailyGem, dailyGemNextOpen_, daily_gem_video_inter_time);
}
DateTime TarvokAdManager::GetDailyGemVideoNextOpenTime() {
    return GetNextOpen(kDailyGem, dailyGemNextOpen_);
}

// ---- counters and the level timer

void TarvokAdManager::AddLevelSuccessCount() {
    int n = Prefs::GetInt("LEVEL_SUCCESS_COUNT", 0);
    // -1 marks the count as finished, so nothing is counted from then on.
    if (n < 0) return;
    // Stored values run from 0 to 9. The tenth success finds 9, fails this test and goes on to
    // store -1.
    if (n + 1 < 10) {
        Prefs::SetInt("LEVEL_SUCCESS_COUNT", n + 1);
        return;
    }
    // The result is not used; the call creates the analytics object if there is none yet.
    TarvokAnalyticsManager::Instance();
    Prefs::SetInt("LEVEL_SUCCESS_COUNT", -1);
}

}  // namespace game
