// The smallest working form of the projectile walk, which other parts of the
// battle grow; it keeps the contract the match routine and the loop rely on.
#include <algorithm>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/tank_container.h"

namespace game {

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
    pool->playerInvincible = playerInvincible;
    const Variables& vars = Vars();
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
        pool->levelHat = vars.levels[SelectedLevel].hat;
}

}  // namespace game
