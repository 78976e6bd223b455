#pragma once
// What the three PvE modes share: the watch loop, the spawn director's tick
// and the stage progress, the revive on the player's death, a boss's bonus,
// and the best score at set-up.
#include "battle/modes/match_mode.h"

namespace game {

class PveMode : public MatchMode {
  public:
    void SetUpScore(TankGame& game) const override;
    // Waits while the match runs and ends the level whenever the player or the
    // boss has fallen; the level's end may set Running again (a revive, the
    // next stage).
    engine::Routine Play(TankGame* game) const override;
    void Tick(TankGame& game) const override;
    void BossKilled(TankGame& game, const Enemy& boss) const override;
    // The player stops until the next stage or the results.
    void BossGone(TankGame& game) const override;
    engine::Routine PlayerDied(TankGame* game) const override;
};

}  // namespace game
