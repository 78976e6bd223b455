/*
 * Exercises the notification manager against the desktop scheduler, which records scheduled
 * notifications and badge clears so the tests can count them. Only the first test creates the
 * manager as a component; the others call its static methods without one. Frames matter just for
 * the badge, which Initialize clears later rather than at once.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/object.h"
#include "engine/platform/notifications.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "online/notification_manager.h"
#include "support/engine_fixture.h"

namespace {

using engine::DateTime;
using game::NotificationManager;

class NotificationsTest : public testsupport::EngineTest {
  protected:
    engine::DesktopNotifications& Desktop() {
        // The cast to a reference throws std::bad_cast if another scheduler is installed, so a
        // wrong setup fails at once.
        return dynamic_cast<engine::DesktopNotifications&>(engine::Notifications::Scheduler());
    }
};

TEST_F(NotificationsTest, InitializeClearsTheBadgeOneFrameLater) {
    auto* m =
        engine::GameObject::Create("NotificationManager")->AddComponent<NotificationManager>();
    EXPECT_FALSE(m->IsInitialized());
    m->Initialize();
    EXPECT_EQ(NotificationManager::instance(), m);
    EXPECT_TRUE(m->IsInitialized());
    // Initialize only arranges the clearing: the count is 0 right after the call, 1 after one
    // frame, and still 1 three frames later, so it happens once.
    EXPECT_EQ(Desktop().BadgeClears(), 0);
    Frames(1);
    EXPECT_EQ(Desktop().BadgeClears(), 1);
    Frames(3);
    EXPECT_EQ(Desktop().BadgeClears(), 1);
}

TEST_F(NotificationsTest, ScheduledNotificationsAreRecordedAndWithdrawnByType) {
    const DateTime due(2024, 1, 5, 9, 0, 0, engine::DateTimeKind::Local);
    NotificationManager::ScheduleNotification("Chest ready", "chestReady", due);
    NotificationManager::ScheduleNotification("Day 2", "dailyReward", due.AddDays(1));
    NotificationManager::ScheduleNotification("Chest again", "chestReady", due.AddDays(2));
    ASSERT_EQ(Desktop().Scheduled().size(), 3u);
    EXPECT_EQ(Desktop().Scheduled()[1].text, "Day 2");
    EXPECT_EQ(Desktop().Scheduled()[1].due, due.AddDays(1));

    // Removal goes by type and takes every match, here the first and third entries, leaving one of
    // three.
    NotificationManager::RemoveNotificationsOfType("chestReady");
    ASSERT_EQ(Desktop().Scheduled().size(), 1u);
    EXPECT_EQ(Desktop().Scheduled()[0].type, "dailyReward");
    NotificationManager::ResetNotificationBadge();
    // Unlike Initialize, this call clears the badge at once, with no frame in between.
    EXPECT_EQ(Desktop().BadgeClears(), 1);
}

TEST_F(NotificationsTest, RegistrationIsRememberedWhateverTheAnswer) {
    EXPECT_FALSE(NotificationManager::NotificationRegistrationAsked());
    // Even with false as the argument, the question counts as asked, and the preference keeps
    // that.
    NotificationManager::RegisterForNotifications(false);
    EXPECT_TRUE(NotificationManager::NotificationRegistrationAsked());
    EXPECT_EQ(engine::Prefs::GetInt("notificationsAsked"), 1);
}

TEST_F(NotificationsTest, WeekAwayReminderIsWorkedOutNotScheduled) {
    // A fixed seed makes the 60 draws the same on each run, so finding all three terms doesn't
    // depend on luck.
    engine::Random::InitState(7);
    std::set<std::string> terms;
    for (int i = 0; i < 60; ++i) {
        auto before = DateTime::Now();
        auto reminder = NotificationManager::TryFullInit();
        terms.insert(reminder.term);
        // The manager reads the clock itself, so the due time is bracketed by readings taken
        // before and after the call, each moved on by seven days.
        EXPECT_GE(reminder.due, before.AddDays(7));
        EXPECT_LE(reminder.due, DateTime::Now().AddDays(7));
    }
    EXPECT_EQ(terms, (std::set<std::string>{"weMissYouCompetitive", "weMissYouIncentive",
                                            "weMissYouTraditional"}));
    EXPECT_TRUE(Desktop().Scheduled().empty());
}

}  // namespace
