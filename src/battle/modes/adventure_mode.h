#pragma once
// Adventure: the profile's level and stage; a kill pays its reward in coins
// and the reward times the stage in score; the boss ends the match with the
// results, moving the profile on to the next level (or the next stage after
// the last level).
#include "battle/modes/pve_mode.h"

namespace game {

class AdventureMode : public PveMode {
  public:
    GameMode mode() const override { return GameMode::Adventure; }
    const char* ReportName() const override { return "adventure"; }
    int Level() const override;
    int FirstStage() const override;
    engine::Routine Play(TankGame* game) const override;
    std::optional<KillReward> RewardFor(TankGame& game, int reward) const override;
    engine::Routine AfterBoss(TankGame* game) const override;
    bool Ended(const TankGame& game) const override;
    std::optional<LeaderboardID> BestScoreId() const override { return LeaderboardID::Adventure; }
    bool TimesLevel() const override { return true; }
};

}  // namespace game
