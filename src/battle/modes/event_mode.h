#pragma once
// The weekly event: a 1v1 arena match against the week's challenge; its end
// writes no trace.
#include "battle/modes/arena_mode.h"

namespace game {

class EventMode : public ArenaMode {
  public:
    GameMode mode() const override { return GameMode::Event; }
    const char* ReportName() const override { return "challenge"; }
    engine::Routine Play(TankGame* game) const override;
};

}  // namespace game
