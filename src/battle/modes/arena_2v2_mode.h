#pragma once
// Arena 2v2: the player's own projectiles fly on the allies' layer.
#include "battle/modes/pvp_mode.h"

namespace game {

class Arena2v2Mode : public PvpMode {
  public:
    GameMode mode() const override { return GameMode::Arena2v2; }
    const char* ReportName() const override { return "2v2"; }
    void SetUpPlayer(TankGame& game, TankContainer& player) const override;
};

}  // namespace game
