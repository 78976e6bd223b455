/*
 * Drives a PvE match by polling. Tick updates the enemies and the progress bar, while Play watches
 * the health of the player and the boss from frame to frame, clears Running when either falls, and
 * then waits for EndLevel. BossKilled pays the bonus and moves the stage counter on.
 */
#include "battle/modes/pve_mode.h"

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/log.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace game {

void PveMode::SetUpScore(TankGame& game) const {
    if (const auto id = BestScoreId())
        game.events.OnSetHighscore(PlayerDataManager::GetLeaderboardScore(*id));
}

engine::Routine PveMode::Play(TankGame* self) const {
    while (true) {
        // Tested again after EndLevel: if Running was set once more, watching resumes; if not, the
        // prefs are saved and the routine ends.
        if (Ended(*self) || !TankGame::Running) {
            TankPrefs::Save();
            engine::Log::Info("zyq log3 TankGame start end");
            co_return;
        }
        // A tank destroyed outright (a kill zone, a reload) counts as dead.
        TankContainer* player = self->playerTankContainer.get();
        if (!player || player->CurrentHealth <= 0) TankGame::Running = false;
        // The boss may be absent or already without its vehicle; neither counts as a kill here.
        if (self->boss && self->boss->vehicleContainer &&
            self->boss->vehicleContainer->CurrentHealth <= 0)
            TankGame::Running = false;
        if (TankGame::Running)
            co_await engine::NextFrame();
        else
            co_await TankGame::EndLevel(self);
    }
}

void PveMode::Tick(TankGame& game) const {
    game.UpdateEnemies();
    if (game.boss && game.boss->vehicleContainer)
        game.CheckWheels(game.boss->vehicleContainer.get());
    // A stage with no quota shows a full bar rather than infinity.
    const int quota = game.GetBossKillCount(game.stagesCleared);
    // The casts keep the fraction: 5 of 20 kills gives 0.25, where whole-number division would
    // give 0.
    game.events.OnSetStageProgress(
        quota > 0 ? static_cast<float>(game.enemiesKilled) / static_cast<float>(quota) : 1.0f);
}

void PveMode::BossKilled(TankGame& game, const Enemy& boss) const {
    game.BossKilled = true;
    // The bonus is taken before the stage is counted: a reward of 50 with two stages cleared pays
    // 50 * 3 = 150, and then the counter becomes 3.
    const int bonus = boss.settings.scoreReward * (game.stagesCleared + 1);
    game.score += bonus;
    game.events.OnScoreAdded(bonus);
    game.stagesCleared += 1;
}

void PveMode::BossGone(TankGame& game) const {
    game.RemovePlayerControllers();
}

engine::Routine PveMode::PlayerDied(TankGame* game) const {
    return TankGame::PlayerDied(game);
}

}  // namespace game
