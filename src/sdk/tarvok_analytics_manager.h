#pragma once
// The publisher's analytics manager: only its level timer is used, and that
// writes to the log; its event operations send nothing.
#include "engine/datetime.h"
#include "engine/object.h"

namespace game {

class TarvokAnalyticsManager : public engine::Component {
  public:
    static TarvokAnalyticsManager* Instance();
    static void ResetForTests();

    // The level timer: started by the garage's Play, read when the battle ends.
    static void StartLevelTimeCounter();
    static void LogEventLevelTime();

  private:
    static inline engine::Ref<TarvokAnalyticsManager> instance_;
    static inline engine::DateTime levelStartTime_;
};

}  // namespace game
