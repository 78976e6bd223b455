// The battle's side of an arena match: its tanks, their collisions with the
// other side, their deaths and sudden death. The set-up, the clock and the
// results run in the arena modes (battle/modes/pvp_mode.cpp).
#include <algorithm>
#include <mutex>

#include "battle/ai_controller.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/time.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle.h"

namespace game {

using engine::LayerMask;

// The result as the allies' side sees it. With 2 allies and 0 enemies alive it is a Win; with 0
// and 0, or with both sides still standing, no early return applies and it is a Tie. A surrender
// turns either into a Loss.
MatchResult TankGame::ArenaResultOf(int alliesAlive, int enemiesAlive, bool surrendered) {
    if (enemiesAlive == 0 && alliesAlive >= 1)
        return surrendered ? MatchResult::Loss : MatchResult::Win;
    if (alliesAlive == 0 && enemiesAlive > 0) return MatchResult::Loss;
    return surrendered ? MatchResult::Loss : MatchResult::Tie;
}

void TankGame::UpdateArena() {
    // The AI gets no update until the intro is done, the match runs and the player's tank exists.
    if (!arenaIntroDone || !Running || !playerTankContainer || !aiController) return;
    aiController->Update(engine::Time::deltaTime());
}

void TankGame::SetArenaPlayerCollision(Vehicle* tank, bool value) {
    if (!tank) return;
    SetLayerRecursive(tank->transform(),
                      LayerMask::NameToLayer(value ? "PlayerTankRight" : "EnemyTankPassable"));
    if (tank->Booster.type == BoosterGameplayType::CircleSaw && tank->circleSawContainer) {
        engine::Transform& saw = tank->circleSawContainer->transform();
        // Order matters: the whole saw goes to Default first, then its root object alone to
        // ShockwaveRight. Swapped, the recursive call would overwrite the root's layer.
        SetLayerRecursive(saw, LayerMask::NameToLayer("Default"));
        saw.gameObject()->SetLayer(LayerMask::NameToLayer("ShockwaveRight"));
    }
}

void TankGame::ArenaPlayerDied(AITankData& tank) {
    // The lock is recursive, so a death set off from within this call on the same thread can enter
    // again without deadlock.
    std::lock_guard<std::recursive_mutex> lock(deathLock);
    if (!tank.IsActive) return;  // a tank dies once
    // The count drops before the vehicle is looked at, so a tank whose vehicle is already gone
    // still counts as dead.
    if (tank.team == AI::Team::Right)
        --arenaEnemiesAliveCount;
    else
        --arenaAlliesAliveCount;
    if (PlayerDataManager::SelectedGameMode == GameMode::Arena2v2 && screens.showArenaKilled)
        screens.showArenaKilled(tank.id);
    tank.Disable();
    if (aiController) aiController->ChargeAll();
    Vehicle* v = tank.vehicle.get();
    if (!v) return;
    SetLayerRecursive(v->transform(), LayerMask::NameToLayer("Scrap"));
    DestroyVehicle(v, Vars().EvaluateDeathForceFactor(v->CurrentHealth), false);
}

// Returns null when the record's tank id is unknown or the spawn fails, so callers must check.
TankContainer* TankGame::SpawnArenaTank(const Challenge& record, int index, bool ally) {
    const Variables& vars = Vars();
    const Tank* tank = vars.GetTank(record.tankId);
    if (!tank) return nullptr;
    const float wall =
        ally ? (backBlockerContainer ? backBlockerContainer->transform().position().x : 0.0f)
             : (frontBlockerContainer ? frontBlockerContainer->transform().position().x : 60.0f);
    // Each side lines up inward from its own wall, 3 units apart. With the fallback walls at 0 and
    // 60, allies stand at 7, 10, 13 and enemies at 50, 47, 44.
    const float x =
        ally ? wall + 7 + 3 * static_cast<float>(index) : wall - 10 - 3 * static_cast<float>(index);
    const engine::Vector3 at{x, GetGroundHeight(x, true) + GroundHolderY(false) + 2, -0.5f};
    // A record without a tank level takes its highest part level, and at least 1: gun 3, armor 5,
    // engine 2 gives 5.
    const int level = record.tankLevel >= 1
                          ? record.tankLevel
                          : std::max({1, record.gunLevel, record.armorLevel, record.engineLevel});
    const Driver::Uniform uniform = Driver::Uniform::FromNames(
        record.isVip ? vars.vipUniform : (ally ? vars.allyUniform : vars.enemyUniform));
    TankContainer* t = SpawnPlayer(at, *tank, record.skin, level, &uniform);
    if (!t) return nullptr;
    t->Booster =
        PlayerDataManager::SetUpBooster(record.boosterId, record.boosterLevel, record.boosterCount);
    t->SetTankBooster(t->Booster);
    return t;
}

void TankGame::StartSuddenDeath() {
    auto oneHit = [](Vehicle* v) {
        // A wreck stays a wreck: it would count as alive again for the AI,
        // the homing shells and the side counts.
        if (!v || !(v->CurrentHealth > 0)) return;
        TankProgression::Stats stats = v->Stats();
        stats.health = 10;
        v->SetStats(stats);
        // Written after SetStats, so a living tank ends at 0.5 health whatever that call does to
        // it.
        v->CurrentHealth = 0.5f;
    };
    for (auto* list : {&arenaAllies, &arenaEnemies})
        for (auto& t : *list) oneHit(t.get());
    // If the player's tank is also in a list, the second pass just sets the same values again.
    oneHit(playerTankContainer.get());
}

}  // namespace game
