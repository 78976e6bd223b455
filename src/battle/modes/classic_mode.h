#pragma once
// Classic: a chosen level played stage after stage; the quota grows with the
// square of the stage and every ordinary spawn makes the enemies stronger; a
// kill pays the level's coins per point; a boss leaves a health pack and the
// next stage begins with the banner.
#include "battle/modes/pve_mode.h"

namespace game {

class ClassicMode : public PveMode {
  public:
    GameMode mode() const override { return GameMode::Classic; }
    const char* ReportName() const override { return "classic"; }
    int Level() const override;
    int BossKillCount(int stage) const override;
    void EnemySpawned(TankGame& game) const override;
    std::optional<KillReward> RewardFor(TankGame& game, int reward) const override;
    void BossKilled(TankGame& game, const Enemy& boss) const override;
    void BossWrecked(TankGame& game, engine::Vector3 localPosition) const override;
    engine::Routine AfterBoss(TankGame* game) const override;
    // The Classic level's number doubles as its board's id.
    std::optional<LeaderboardID> BestScoreId() const override;
    bool TimesLevel() const override { return true; }
};

}  // namespace game
