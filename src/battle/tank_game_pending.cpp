// The smallest working forms of the match's pieces that other parts of the
// battle grow: the arena AI's tick and the projectile walk. The arena's set-up
// and clock are the arena modes' (battle/modes/pvp_mode.cpp).
// Each keeps the contract the match routine and the loop rely on.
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
    pool->playerInvincible = playerInvincible;
    const Variables& vars = Vars();
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
        pool->levelHat = vars.levels[SelectedLevel].hat;
}

}  // namespace game
