#pragma once
// The weekly event: a 1v1 arena match against the week's challenge; its end
// belongs to the event's screens and writes no trace.
#include "battle/modes/arena_mode.h"

namespace game {

class EventMode : public ArenaMode {
  public:
    GameMode mode() const override { return GameMode::Event; }
    const char* ReportName() const override { return "challenge"; }

  protected:
    engine::Routine End(TankGame* game, MatchResult result) const override;
};

}  // namespace game
