#pragma once
// What the arena modes share as far as they are built: the arena set-up ends
// with the introduction, the clock runs the match until it is stopped, the
// arena tanks' wheels are kept on the ground and the AI ticks. Kills pay
// nothing; a death is judged by the clock.
#include "battle/modes/match_mode.h"

namespace game {

class PvpMode : public MatchMode {
  public:
    // The ground samples the AI reads, then the introduction (waited for).
    engine::Routine Introduce(TankGame* game) const override;
    // The clock, then the end trace.
    engine::Routine Play(TankGame* game) const override;
    void TickUnits(TankGame& game) const override;
    void Tick(TankGame& game) const override;

  protected:
    // Runs, one physics step at a time, until the match is stopped.
    static engine::Routine Clock(TankGame* game);
};

}  // namespace game
