#pragma once
// Arena 2v2: three recorded players, the best rated of them on the player's
// side; the player's own projectiles fly on the allies' layer.
#include "battle/modes/pvp_mode.h"

namespace game {

class Arena2v2Mode : public PvpMode {
  public:
    GameMode mode() const override { return GameMode::Arena2v2; }
    const char* ReportName() const override { return "2v2"; }
    void SetUpPlayer(TankGame& game, TankContainer& player) const override;

  protected:
    // The payload sorted by rating, highest first, written back.
    std::vector<Challenge*> Opponents() const override;
    bool TwoVsTwo() const override { return true; }
    engine::Routine End(TankGame* game, MatchResult result) const override;
};

}  // namespace game
