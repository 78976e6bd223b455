// The smallest working forms of the match's per-mode pieces that other parts
// of the battle grow: the spawn director's tick and kill quota, the arena's
// set-up, AI tick and clock, the projectile walk and the end of a PvE level.
// Each keeps the contract the match routine and the loop rely on.
#include <algorithm>

#include "battle/projectile_pool.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "vehicles/tank_container.h"

namespace game {

int TankGame::GetBossKillCount(int stage) const {
    if (stage < 0) return 0;
    switch (PlayerDataManager::SelectedGameMode) {
        case GameMode::BossRush:
            return 0;
        case GameMode::Classic:
            return 5 * (stage + 1) * (stage + 1) + 5;
        default:
            return std::min(2 * stage + 5, 35);
    }
}

void TankGame::SetNextBossKillCount() {
    nextBossKillCount = PlayerDataManager::SelectedGameMode == GameMode::BossRush
                            ? 0
                            : GetBossKillCount(stagesCleared);
}

// The spawn director's tick: enemies, coin rows and bosses. None spawn yet.
void TankGame::UpdateEnemies() {}

// The arena AI's tick, once the introduction is over, while the match runs
// and the player's tank exists.
void TankGame::UpdateArena() {}

// The projectile walk of every physics step: contacts, blasts and damage.
void TankGame::UpdateBullets() {
    ProjectilePool* pool = projectiles.get();
    if (!pool) return;
    BriefProjectiles();
    pool->UpdateBullets();
}

void TankGame::BriefProjectiles() {
    ProjectilePool* pool = projectiles.get();
    if (!pool) return;
    pool->playerTank = playerTankContainer.get();
    pool->enemies = &enemies;
    pool->boss = boss;
    pool->arenaAllies.assign(arenaAllies.begin(), arenaAllies.end());
    pool->arenaEnemies.assign(arenaEnemies.begin(), arenaEnemies.end());
    pool->pvpMode = PlayerDataManager::IsSelectedGameModePvP();
    const Variables& vars = Vars();
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
        pool->levelHat = vars.levels[SelectedLevel].hat;
}

// The arena set-up: opponents, their screen slots and the ground samples the
// AI reads, ending with the introduction.
engine::Routine TankGame::ArenaSetUp(TankGame* self) {
    self->InitAiSamplePoints();
    co_await OnArenaIntro(self);
}

// The arena clock and result: the match runs until it is stopped.
engine::Routine TankGame::ArenaClock(TankGame* self) {
    while (Running) co_await engine::WaitForFixedUpdate();
    if (PlayerDataManager::SelectedGameMode != GameMode::Event)
        engine::Log::Info("zyq log3 TankGame start end");
}

// The end of a PvE level: the game-end offer (revive) is waited for; with no
// revive the match ends.
engine::Routine TankGame::EndLevel(TankGame* self) {
    co_await OnGameEnd(self, PlayerDataManager::SelectedGameMode);
}

engine::Routine TankGame::FadeVehicleOut(TankGame* self, engine::Ref<Vehicle> vehicle) {
    const Variables& vars = self->Vars();
    co_await engine::WaitForSeconds(vars.enemyScrapDuration);
    if (!vehicle) co_return;
    std::vector<engine::Ref<engine::SpriteRenderer>> sprites;
    for (auto* r : vehicle->gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true))
        sprites.emplace_back(r);
    const float length = std::max(vars.enemyScrapFadeOutTime, 1e-3f);
    for (float t = 0; t < length; t += engine::Time::deltaTime()) {
        const float alpha = 1 - t / length;
        for (auto& s : sprites)
            if (s) s->SetColor(engine::Color::white().WithAlpha(alpha));
        co_await engine::NextFrame();
        if (!vehicle) co_return;
    }
    engine::GameObject::Destroy(vehicle->gameObject());
}

}  // namespace game
