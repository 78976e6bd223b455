#pragma once
// Boss rush: no ordinary enemies, only the configured order of bosses, one
// after another, each a stage; the first boss hands the player the touch
// controls and spends the free rush. A boss pays the stage's reward in coins;
// the match ends only with the player's death.
#include "battle/modes/pve_mode.h"

namespace game {

class BossRushMode : public PveMode {
  public:
    GameMode mode() const override { return GameMode::BossRush; }
    // The reports have no name for a boss rush.
    const char* ReportName() const override { return "unknown"; }
    // The AI's ground samples, then the best score.
    void SetUpScore(TankGame& game) const override;
    int BossKillCount(int) const override { return 0; }
    bool SpawnsGroups() const override { return false; }
    int NextBossType(TankGame& game) const override;
    std::optional<KillReward> RewardFor(TankGame& game, int reward) const override;
    // No bonus: the boss's own kill already counted its stage.
    void BossKilled(TankGame&, const Enemy&) const override {}
    // The player keeps the controls for the next boss.
    void BossGone(TankGame& game) const override;
    engine::Routine AfterBoss(TankGame* game) const override;
    std::optional<LeaderboardID> BestScoreId() const override { return LeaderboardID::BossRush; }
};

}  // namespace game
