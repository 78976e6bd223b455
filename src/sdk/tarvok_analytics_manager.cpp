/*
 * Measures a level with one static start time: StartLevelTimeCounter stamps it, and
 * LogEventLevelTime logs the milliseconds since.
 */
#include "sdk/tarvok_analytics_manager.h"

#include <fmt/format.h>

#include "sdk/tarvok_singleton.h"
#include "sdk/tlog.h"

namespace game {

TarvokAnalyticsManager* TarvokAnalyticsManager::Instance() {
    return FindOrCreateTarvokInstance(instance_);
}
void TarvokAnalyticsManager::ResetForTests() {
    instance_.Reset();
    levelStartTime_ = engine::DateTime();
}

void TarvokAnalyticsManager::StartLevelTimeCounter() {
    levelStartTime_ = engine::DateTime::Now();
}

void TarvokAnalyticsManager::LogEventLevelTime() {
    auto ms =
        static_cast<long long>((engine::DateTime::Now() - levelStartTime_).TotalMilliseconds());
    // The difference turns negative if the system clock is set back during a level, so its
    // magnitude is logged.
    TLog::Log(fmt::format("level time {} ms", ms < 0 ? -ms : ms));
}

}  // namespace game
