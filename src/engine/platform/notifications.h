#pragma once
// Local notifications: texts scheduled by kind for a local due time,
// withdrawn by kind, and the application badge. The desktop shows none: it
// keeps what was scheduled (so a tool or test can see it) and nothing more.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/datetime.h"
#include "engine/engine.h"

namespace engine {

struct LocalNotification {
    std::string text;  // already translated
    std::string type;  // the kind, used to withdraw all of one kind
    DateTime due;      // local time
};

class NotificationScheduler {
  public:
    virtual ~NotificationScheduler() = default;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void RemoveAllOfType(std::string_view type) = 0;
    virtual void ClearBadge() = 0;
    // Asks the user whether notifications may be shown; `answer` runs when
    // they answer.
    virtual void RequestPermission(std::function<void(bool granted)> answer) = 0;
};

// Records and never shows; the permission question is never asked.
class DesktopNotifications final : public NotificationScheduler {
  public:
    void Schedule(const LocalNotification& notification) override;
    void RemoveAllOfType(std::string_view type) override;
    void ClearBadge() override { ++badgeClears_; }
    void RequestPermission(std::function<void(bool)>) override {}

    const std::vector<LocalNotification>& Scheduled() const { return scheduled_; }
    int BadgeClears() const { return badgeClears_; }

  private:
    std::vector<LocalNotification> scheduled_;
    int badgeClears_ = 0;
};

// The current engine's scheduler, made on first use (the desktop one).
class Notifications final : public System {
  public:
    Notifications() : scheduler_(std::make_unique<DesktopNotifications>()) {}

    static NotificationScheduler& Scheduler();
    // Replaces the current engine's scheduler; nullptr restores the desktop one.
    static void SetScheduler(std::unique_ptr<NotificationScheduler> scheduler);

  private:
    std::unique_ptr<NotificationScheduler> scheduler_;
};

}  // namespace engine
