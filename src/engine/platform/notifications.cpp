/*
 * Keeps desktop notifications in a list and gives callers the current engine's scheduler.
 * Duplicates are kept, and due times are not looked at.
 */
#include "engine/platform/notifications.h"

#include <algorithm>

namespace engine {

void DesktopNotifications::Schedule(const LocalNotification& notification) {
    scheduled_.push_back(notification);
}

void DesktopNotifications::RemoveAllOfType(std::string_view type) {
    std::erase_if(scheduled_, [type](const LocalNotification& n) { return n.type == type; });
}

// The reference is valid only until SetScheduler replaces the scheduler.
NotificationScheduler& Notifications::Scheduler() {
    return *Engine::Current().GetSystem<Notifications>().scheduler_;
}

void Notifications::SetScheduler(std::unique_ptr<NotificationScheduler> scheduler) {
    auto& self = Engine::Current().GetSystem<Notifications>();
    // scheduler_ is never left null, since Scheduler dereferences it unchecked.
    self.scheduler_ = scheduler ? std::move(scheduler) : std::make_unique<DesktopNotifications>();
}

}  // namespace engine
