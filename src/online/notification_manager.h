#pragma once
// The facade through which the game schedules and withdraws local
// notifications by type and clears the application badge. Notifications go
// to the platform's scheduler; the desktop one records them and shows none.
//
// Types in use: "dailyReward", "chestUnopened", "chestReady", "eventStart",
// "eventEnd". Texts arrive already translated; due times are local.
#include <string>
#include <string_view>

#include "core/manager.h"
#include "engine/datetime.h"
#include "engine/routine.h"

namespace game {

class NotificationManager : public Manager<NotificationManager> {
  public:
    // The engine-preferences key that is 1 once the player was asked.
    static constexpr std::string_view NotificationsAskedKey = "notificationsAsked";

    // The reminder after a week away: one of three texts at random, due in
    // seven days. It is worked out and not scheduled.
    struct Reminder {
        std::string term;  // "weMissYouTraditional", "weMissYouIncentive" or "weMissYouCompetitive"
        std::string text;  // its translation
        engine::DateTime due;
    };

    // Set at the end of Initialize.
    bool IsInitialized() const { return isInitialized_; }

    // Becomes the instance, works out the week-away reminder, and clears the
    // badge one frame later. The start-up manager calls it first thing.
    void Initialize();
    // Works out the week-away reminder (the main menu, once a match was played).
    static Reminder TryFullInit();

    static void ScheduleNotification(const std::string& text, std::string_view type,
                                     engine::DateTime when);
    static void RemoveNotificationsOfType(std::string_view type);
    static void ResetNotificationBadge();
    // Stores "notificationsAsked" = 1, whatever the answer was.
    static void RegisterForNotifications(bool value);
    static bool NotificationRegistrationAsked();

  private:
    static Reminder WeekAwayReminder();
    engine::Routine ClearBadgeNextFrame();

    bool isInitialized_ = false;
};

}  // namespace game
