#pragma once
// Arena 1v1: one recorded opponent; the player's tank shows its health on the
// in-battle screen's first arena bar, the opponent's on the second.
#include "battle/modes/pvp_mode.h"

namespace game {

class ArenaMode : public PvpMode {
  public:
    GameMode mode() const override { return GameMode::Arena; }
    const char* ReportName() const override { return "1v1"; }
    void SetUpPlayer(TankGame& game, TankContainer& player) const override;

  protected:
    std::vector<Challenge*> Opponents() const override;
    engine::Routine End(TankGame* game, MatchResult result) const override;
};

}  // namespace game
