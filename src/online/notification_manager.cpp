/*
 * Passes notification requests on to the platform's scheduler and keeps the flag that tells
 * whether the player was asked about them. Start-up calls Initialize, which registers the instance
 * and starts the coroutine that clears the badge a frame later. The static methods need no
 * instance.
 */
#include "online/notification_manager.h"

#include <array>

#include "engine/localization.h"
#include "engine/object.h"
#include "engine/platform/notifications.h"
#include "engine/prefs.h"
#include "engine/random.h"

namespace game {

void NotificationManager::Initialize() {
    SetInstance(this);
    isInitialized_ = false;
    WeekAwayReminder();
    isInitialized_ = true;
    StartCoroutine(ClearBadgeNextFrame());
}

engine::Routine NotificationManager::ClearBadgeNextFrame() {
    co_await engine::NextFrame();
    ResetNotificationBadge();
}

NotificationManager::Reminder NotificationManager::TryFullInit() {
    return WeekAwayReminder();
}

NotificationManager::Reminder NotificationManager::WeekAwayReminder() {
    static constexpr std::array<std::string_view, 3> terms = {
        "weMissYouTraditional", "weMissYouIncentive", "weMissYouCompetitive"};
    // The range relies on its upper bound being excluded: with three terms the index is 0, 1 or 2.
    // Each call draws again, so two calls may give different texts.
    std::string term(terms[engine::Random::Range(0, static_cast<int>(terms.size()))]);
    std::string text = engine::Localization::Get(term);
    // The term is moved only here, after the translation has been looked up with it.
    return {std::move(term), std::move(text), engine::DateTime::Now().AddDays(7)};
}

void NotificationManager::ScheduleNotification(const std::string& text, std::string_view type,
                                               engine::DateTime when) {
    engine::Notifications::Scheduler().Schedule({text, std::string(type), when});
}

void NotificationManager::RemoveNotificationsOfType(std::string_view type) {
    engine::Notifications::Scheduler().RemoveAllOfType(type);
}

void NotificationManager::ResetNotificationBadge() {
    engine::Notifications::Scheduler().ClearBadge();
}

void NotificationManager::RegisterForNotifications(bool) {
    engine::Prefs::SetInt(NotificationsAskedKey, 1);
}

// A missing key reads as 0, which counts as not asked.
bool NotificationManager::NotificationRegistrationAsked() {
    return engine::Prefs::GetInt(NotificationsAskedKey, 0) == 1;
}

}  // namespace game
