/*
 * Takes the level and stage from the player's profile and writes them back once the boss is
 * beaten. The shared PvE loop runs the match, after a play timer is started for a first-time user.
 * Ended follows the battle's BossKilled flag, which PveMode::BossKilled sets, so that loop returns
 * once a boss is dead.
 */
#include "battle/modes/adventure_mode.h"

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "online/tank_analytics.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/tarvok_analytics_manager.h"

namespace game {

int AdventureMode::Level() const {
    return PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
}

int AdventureMode::FirstStage() const {
    return PlayerDataManager::GetCurrentStage();
}

engine::Routine AdventureMode::Play(TankGame* self) const {
    if (PlayerDataManager::IsFirstTimeUser) TarvokAnalyticsManager::StartLevelTimeCounter();
    co_await PveMode::Play(self);
}

std::optional<MatchMode::KillReward> AdventureMode::RewardFor(TankGame& game, int reward) const {
    // A reward of 10 with two stages cleared pays 10 coins and 10 * 3 = 30 score; the + 1 keeps
    // the first stage from scoring zero.
    return KillReward{reward, reward * (game.stagesCleared + 1)};
}

engine::Routine AdventureMode::AfterBoss(TankGame* self) const {
    const Variables& vars = self->Vars();
    TarvokAdManager::AddLevelSuccessCount();
    co_await self->events.OnGameEnd(self, GameMode::Adventure);
    const int next = TankGame::SelectedLevel + 1;
    // With 10 levels, level 8 leads to 9, while level 9 gives 10 and wraps to 0 below.
    if (next >= 0 && next < static_cast<int>(vars.levels.size())) {
        PlayerDataManager::SetSelectedLevel(next, GameMode::Adventure);
    } else {
        // The last level done: the stage is cleared and starts again at the first.
        PlayerDataManager::SetSelectedLevel(0, GameMode::Adventure);
        const int stage = PlayerDataManager::GetCurrentStage();
        // Reports the stage just finished, so it uses the number read before the increment below.
        TankAnalytics::StageCleared(self->LevelName(), stage, self->score,
                                    self->playerTank ? self->playerTank->name : "");
        PlayerDataManager::SetCurrentStage(stage + 1);
    }
    if (self->screens.addStarsFromGameMode)
        self->screens.addStarsFromGameMode(GameMode::Adventure, 1);
    PlayerDataManager::AddToChestProgress(ChestProgressionType::Adventure, 1);
    self->ExitLevel(true);
}

bool AdventureMode::Ended(const TankGame& game) const {
    return game.BossKilled;
}

}  // namespace game
