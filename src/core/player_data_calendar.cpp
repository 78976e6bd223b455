// The seven-day reward calendar, the daily video chest and gems, and the
// reminders handed to the notification manager. All times are local
// wall-clock times, stored in the invariant text form.
#include <string>

#include "core/extensions.h"
#include "core/player_data_manager.h"
#include "core/player_data_services.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/localization.h"
#include "engine/log.h"

namespace game {

using engine::DateTime;
using engine::Log;
namespace services = profileservices;

namespace {

// Stored days run from 0 to 6; texts and reports add one.
constexpr int kCalendarDays = 7;

// A stored date, or `fallback` when it is missing or does not parse.
DateTime ReadDate(std::string_view key, DateTime fallback) {
    std::string text = TankPrefs::GetString(key, "");
    if (text.empty()) return fallback;
    return Extensions::DateTimeParse(text, fallback);
}

void StoreDate(std::string_view key, DateTime date) {
    TankPrefs::SetString(key, Extensions::DateTimeToString(date));
}

// The stored calendar day, kept inside the week.
int StoredBonusIndex() {
    int index = TankPrefs::GetInt("dailyBonusIndex", 0);
    // An index outside the week would reach past the calendar's amounts, so it is read as the
    // first day; the stored value is left as it is.
    if (index < 0 || index >= kCalendarDays) {
        Log::Warningf("profile: stored calendar day {} is outside the week; day 1 is used", index);
        return 0;
    }
    return index;
}

// The next claim is open for the whole of the following day: a claim on 10 March at 15:00 sets the
// window from 11 March 00:00 to 12 March 00:00.
void StoreNextWindow(int nextIndex, DateTime asOf) {
    const DateTime today = asOf.Date();
    StoreDate("nextDailyBonusBeginTime", today.AddDays(1));
    StoreDate("nextDailyBonusEndTime", today.AddDays(2));
    TankPrefs::SetInt("dailyBonusIndex", nextIndex);
}

// Without stored dates the window runs from a minute before now to a minute after, so a new
// profile can claim at once.
DateTime WindowBegin(DateTime now) {
    return ReadDate("nextDailyBonusBeginTime", now.AddMinutes(-1));
}

DateTime WindowEnd(DateTime now) {
    return ReadDate("nextDailyBonusEndTime", now.AddMinutes(1));
}

// Returns the claimable day from 0 to 6, -1 when the window has not opened, or -2 when it was
// missed and GetRetDailyBonusAndSetNext can still pay it. After a longer gap it returns 0 and the
// calendar starts over.
int BonusIndexAt(DateTime now) {
    const DateTime begin = WindowBegin(now);
    const DateTime end = WindowEnd(now);
    if (begin <= now && end >= now) return StoredBonusIndex();
    // An open window was handled above, so an end still ahead means the beginning is too.
    if (end > now) return -1;
    // Whole calendar days since the window ended, so a missed day can be
    // claimed for a week across month ends too.
    const int daysSinceEnd = (now.Date() - end.Date()).Days();
    const int d = daysSinceEnd + StoredBonusIndex();
    // With stored day 2 and a window that ended two days ago, d is 4 and the result is -2; six
    // days after the end d is 8 and the result is 0.
    return d < 8 ? -2 : 0;
}

}  // namespace

DateTime PlayerDataManager::NextDailyBonusBeginTime() {
    return WindowBegin(DateTime::Now());
}

DateTime PlayerDataManager::NextDailyBonusEndTime() {
    return WindowEnd(DateTime::Now());
}

int PlayerDataManager::GetDailyBonusIndex() {
    return BonusIndexAt(DateTime::Now());
}

// Looks only at the beginning of the window, so a missed day also answers true.
bool PlayerDataManager::IsTimeForDailyBonus() {
    if (TankPrefs::GetString("nextDailyBonusBeginTime", "").empty() ||
        TankPrefs::GetString("nextDailyBonusEndTime", "").empty())
        return true;
    return DateTime::Now() > NextDailyBonusBeginTime();
}

int PlayerDataManager::DailyBonusAmount(int index) {
    const auto& amounts = Config().dailyBonusAmounts;
    if (index < 0 || index >= static_cast<int>(amounts.size())) {
        Log::Errorf("profile: no calendar amount for day {}", index + 1);
        return 0;
    }
    return amounts[index];
}

// Pays only for an open window or a restarted calendar; -1 and -2 return before anything changes.
// The day is worked out first because StoreNextWindow overwrites both the dates and the index it
// depends on.
void PlayerDataManager::ClaimDailyBonus(int multiplier, DateTime asOf) {
    const int i = BonusIndexAt(asOf);
    if (i < 0) return;
    services::ResetNotificationBadge();
    services::RemoveNotificationsOfType("dailyReward");
    // After the seventh day, index 6, this wraps to 0.
    const int next = (i + 1) % kCalendarDays;
    std::string text = engine::Localization::Get("DailyRewardNotification");
    const std::string day = std::to_string(next + 1);
    for (size_t at = text.find("{[DAY]}"); at != std::string::npos;
         at = text.find("{[DAY]}", at + day.size()))
        text.replace(at, 7, day);
    services::ScheduleNotification(text, "dailyReward", DateTime::Now().AddDays(1));
    StoreNextWindow(next, asOf);
    const int amount = DailyBonusAmount(i);
    AddGems(amount * multiplier, true);
    // Given the day counted from one and the amount before the multiplier.
    services::DailyReward(i + 1, amount);
}

void PlayerDataManager::GetDailyBonusAndSetNext() {
    ClaimDailyBonus(1, DateTime::Now());
}

void PlayerDataManager::GetDoubleDailyBonusAndSetNext() {
    ClaimDailyBonus(2, DateTime::Now());
}

void PlayerDataManager::GetRetDailyBonusAndSetNext() {
    GetRetDailyBonusAndSetNext(DateTime::Now());
}

void PlayerDataManager::GetDailyBonusAndSetNext(DateTime asOf) {
    ClaimDailyBonus(1, asOf);
}

void PlayerDataManager::GetDoubleDailyBonusAndSetNext(DateTime asOf) {
    ClaimDailyBonus(2, asOf);
}

void PlayerDataManager::GetRetDailyBonusAndSetNext(DateTime asOf) {
    // Only a missed day is paid here; an open window belongs to ClaimDailyBonus.
    if (BonusIndexAt(asOf) != -2) return;
    // BonusIndexAt gave a code and not a day, so the day comes from the store, and it must be read
    // before StoreNextWindow moves it on. Stored day 3 pays index 3 and leaves 4.
    const int i = StoredBonusIndex();
    StoreNextWindow((i + 1) % kCalendarDays, asOf);
    AddGems(DailyBonusAmount(i), true);
}

bool PlayerDataManager::IsDailyChestReady() {
    return services::DailyChestVideoNextOpenTime() <= DateTime::Now();
}

bool PlayerDataManager::IsDailyGemReady() {
    return services::DailyGemVideoNextOpenTime() <= DateTime::Now() &&
           services::DailyGemVideoCountLeft() > 0;
}

// Plans a reminder ten minutes ahead while a chest is ready and its video available; otherwise it
// withdraws the reminder.
void PlayerDataManager::HandleDailyChestNotification() {
    if (IsDailyChestReady() && services::DailyChestVideoAvailable()) {
        services::ScheduleNotification(engine::Localization::Get("ChestReadyNotification"),
                                       "chestUnopened", DateTime::Now().AddMinutes(10));
    } else {
        services::RemoveNotificationsOfType("chestUnopened");
        services::ResetNotificationBadge();
    }
}

void PlayerDataManager::DailyChestOpened() {
    services::ResetNotificationBadge();
    // The old reminder goes before the new one is planned, since removal by type would take both.
    services::RemoveNotificationsOfType("chestReady");
    services::ScheduleNotification(engine::Localization::Get("ChestReadyNotification"),
                                   "chestReady", DateTime::Now().AddDays(1));
    // The reset falls at midnight, while the reminder comes a full day later: a chest opened on
    // Monday at 18:00 resets on Tuesday at 00:00 and is announced at 18:00.
    const DateTime tomorrow = DateTime::Today().AddDays(1);
    SetNextDailyChestAlert(tomorrow);
    StoreDate("dailyChestResetTime", tomorrow);
    TankPrefs::SaveAndSendToCloud(false);
}

void PlayerDataManager::SetNextDailyChestAlert(DateTime date) {
    StoreDate("nextDailyChestAlert", date);
}

DateTime PlayerDataManager::GetNextDailyChestAlertTime() {
    // Falls back to the reset time, which itself falls back to today's midnight, so with neither
    // stored the alert is due at once.
    return ReadDate("nextDailyChestAlert", GetDailyChestResetTime());
}

DateTime PlayerDataManager::GetDailyChestResetTime() {
    return ReadDate("dailyChestResetTime", DateTime::Today());
}

bool PlayerDataManager::IsTimeForDailyChestAlert() {
    return DateTime::Now() > GetNextDailyChestAlertTime();
}

}  // namespace game
