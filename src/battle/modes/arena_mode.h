#pragma once
// Arena 1v1: the player's tank shows its health on the in-battle screen's
// first arena bar.
#include "battle/modes/pvp_mode.h"

namespace game {

class ArenaMode : public PvpMode {
  public:
    GameMode mode() const override { return GameMode::Arena; }
    const char* ReportName() const override { return "1v1"; }
    void SetUpPlayer(TankGame& game, TankContainer& player) const override;
};

}  // namespace game
