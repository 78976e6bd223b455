/*
 * Plays a chosen level with the quota, enemy strength and pay worked out from the battle's
 * counters. After a boss, AfterBoss resets the kill count, sets Running and gives the camera and
 * controls back, so that the PvE loop goes on. The BossKilled flag does not end the match, as this
 * mode leaves Ended at its default.
 */
#include "battle/modes/classic_mode.h"

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/time.h"
#include "ui/music_manager.h"
#include "vehicles/tank_container.h"

namespace game {

namespace {

constexpr float kNextStageSeconds = 2;

}  // namespace

int ClassicMode::Level() const {
    return PlayerDataManager::GetSelectedLevel(GameMode::Classic);
}

int ClassicMode::BossKillCount(int stage) const {
    // Stage 0 needs 5 * 1 + 5 = 10 kills, stage 1 needs 25 and stage 2 needs 50.
    return 5 * (stage + 1) * (stage + 1) + 5;
}

void ClassicMode::EnemySpawned(TankGame& game) const {
    // Worked out afresh from the spawn count, not added up: at 0.02 per spawn, 10 spawns give 1.2.
    game.stageDifficultyMultiplier =
        game.Vars().classicPerKillDifficultyAddition * static_cast<float>(game.enemiesSpawned) + 1;
}

std::optional<MatchMode::KillReward> ClassicMode::RewardFor(TankGame& game, int reward) const {
    const Variables& vars = game.Vars();
    const int level = PlayerDataManager::GetSelectedLevel(GameMode::Classic);
    // A level outside the list pays no coins, though the kill still scores.
    const int perScore = level >= 0 && level < static_cast<int>(vars.levels.size())
                             ? vars.levels[level].coinsPerScore
                             : 0;
    return KillReward{perScore * reward, reward};
}

void ClassicMode::BossKilled(TankGame& game, const Enemy& boss) const {
    PveMode::BossKilled(game, boss);
    if (game.screens.toggleStageClearedText)
        game.StartCoroutine(game.screens.toggleStageClearedText());
}

void ClassicMode::BossWrecked(TankGame& game, engine::Vector3 localPosition) const {
    TankGame::CopyTemplate(game.bossHealthPack.get(), game.gameObject(), localPosition);
}

engine::Routine ClassicMode::AfterBoss(TankGame* self) const {
    if (self->screens.showOtherThanBoss) self->screens.showOtherThanBoss(false);
    self->enemiesKilled = 0;
    self->SetNextBossKillCount();
    // Without this the PvE loop would find Running still false and return.
    TankGame::Running = true;
    // Brings the camera back to the player; a tank with no follow point is followed itself.
    if (TankContainer* p = self->playerTankContainer.get())
        self->cameraFollowTransform =
            p->cameraFollowTransform ? p->cameraFollowTransform.get() : p->gameObject();
    MusicManager::SetToBossEndMusic();
    co_await engine::WaitForSeconds(kNextStageSeconds);
    // The controls that PveMode::BossGone took away come back once the pause is over.
    if (self->screens.touchScreenController)
        TankGame::AddPlayerController(self->screens.touchScreenController());
    co_await self->events.OnGameBegin(self, GameMode::Classic);
    if (self->screens.toggleStageClearedText)
        self->StartCoroutine(self->screens.toggleStageClearedText());
}

std::optional<LeaderboardID> ClassicMode::BestScoreId() const {
    return static_cast<LeaderboardID>(PlayerDataManager::GetSelectedLevel(GameMode::Classic));
}

}  // namespace game
