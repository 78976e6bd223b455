/*
 * Runs a chain of bosses on state kept in TankGame. NextBossType walks the configured order and
 * raises the difficulty, RewardFor counts the stage, and AfterBoss sets Running again so that the
 * shared PvE loop carries on to the next boss.
 */
#include "battle/modes/boss_rush_mode.h"

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/time.h"
#include "ui/music_manager.h"

namespace game {

namespace {

constexpr float kNextStageSeconds = 2;

}  // namespace

void BossRushMode::SetUpScore(TankGame& game) const {
    game.InitAiSamplePoints();
    PveMode::SetUpScore(game);
}

int BossRushMode::NextBossType(TankGame& game) const {
    const Variables& vars = game.Vars();
    const int count = static_cast<int>(vars.enemies.size());
    auto valid = [&](int t) { return t >= 0 && t < count; };
    const int fallback = game.FallbackBossType();
    const auto& order = vars.bossSpawnOrder;
    // Starts the order over: with three entries, a counter of 3 goes back to 0. An empty order is
    // caught below before it is indexed.
    if (game.bossRushCounter >= static_cast<int>(order.size())) game.bossRushCounter = 0;
    if (!game.bossRushStarted) {
        if (game.screens.touchScreenController)
            TankGame::AddPlayerController(game.screens.touchScreenController());
        game.bossRushStarted = true;
        PlayerDataManager::SetNextBossRushFree(false);
        MusicManager::SetToBossMusic();
    }
    game.stageDifficultyMultiplier += vars.bossRushDifficultyIncrease;
    int type = fallback;
    if (order.empty()) {
        engine::Log::Warningf("the boss rush has no boss order; sending boss {}", fallback);
    } else if (!valid(order[game.bossRushCounter])) {
        engine::Log::Warningf(
            "the boss order names enemy {}, which does not exist; sending boss {}",
            order[game.bossRushCounter], fallback);
    } else {
        type = order[game.bossRushCounter];
    }
    // Advances even when the fallback was sent, so a bad entry is passed over rather than met
    // again next time.
    ++game.bossRushCounter;
    return type;
}

std::optional<MatchMode::KillReward> BossRushMode::RewardFor(TankGame& game, int reward) const {
    // Counted before paying, so the first boss is worth 1 and not 0: with a stage reward of 50 and
    // a kill reward of 10, the third pays 150 coins and 30 score.
    game.stagesCleared += 1;
    return KillReward{game.Vars().bossRushStageReward * game.stagesCleared,
                      game.stagesCleared * reward};
}

void BossRushMode::BossGone(TankGame& game) const {
    if (game.screens.showOtherThanBoss) game.screens.showOtherThanBoss(false);
}

engine::Routine BossRushMode::AfterBoss(TankGame* self) const {
    if (self->screens.showOtherThanBoss) self->screens.showOtherThanBoss(false);
    self->BossKilled = false;
    // The PvE loop clears Running when the boss falls; left false, it would make the loop return
    // and end the rush.
    TankGame::Running = true;
    engine::Coroutine music = MusicManager::StartBossEndMusicRoutine();
    co_await engine::WaitForSeconds(kNextStageSeconds);
    if (MusicManager* m = MusicManager::instance(); m && music) m->StopCoroutine(music);
    MusicManager::SetToBossMusic();
}

}  // namespace game
