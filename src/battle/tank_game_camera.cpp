// The battle camera: the container carrying the in-game cameras follows its
// target with a spring, leads the player's tank, and carries a decaying
// displacement and a noise shake that weapons and blasts feed.
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/tank_container.h"

namespace game {

namespace {
// Height of the camera's lead over the player's tank.
constexpr float kPlayerLeadY = 2;
}  // namespace

void TankGame::UpdateCamera() {
    // The kicks weapons and blasts added since the last update.
    if (ProjectilePool* pool = projectiles.get()) {
        cameraShake += pool->cameraShake;
        cameraOffset += pool->cameraOffset;
        pool->cameraShake = {};
        pool->cameraOffset = {};
    }
    if (arenaIntroCamera) return;
    if (PlayerDataManager::IsSelectedGameModePvP() && !arenaIntroDone) return;
    engine::GameObject* container = cameraContainer.get();
    if (!container) return;
    const Variables& vars = Vars();
    engine::Transform& rig = container->transform();
    const engine::Vector3 at = rig.position();

    float x = 0, y = 0;
    engine::GameObject* target = cameraFollowTransform.get();
    if (target) {
        float leadX = 0, leadY = 0;
        if (TankContainer* player = playerTankContainer.get())
            if (target == player->gameObject() || target == player->cameraFollowTransform.get()) {
                leadX = vars.cameraOffset;
                leadY = kPlayerLeadY;
            }
        const engine::Vector3 to = target->transform().position();
        x = engine::Mathf::Lerp(at.x, to.x + leadX, vars.cameraSpring);
        y = engine::Mathf::Lerp(at.y, to.y + leadY, vars.cameraSpring);
    }
    x += cameraOffset.x;
    y += cameraOffset.y;
    const float t = engine::Time::time() * vars.cameraShakeFrequency;
    x += cameraShake.x * (engine::Mathf::PerlinNoise(t, 0) - 0.5f);
    y += cameraShake.y * (engine::Mathf::PerlinNoise(0, t) - 0.5f);

    if (target)
        rig.SetPosition({x, y, at.z});
    else
        rig.SetPosition({at.x + x, at.y + y, at.z});

    const float damp = engine::Mathf::Clamp01(vars.cameraShakeDampening);
    cameraShake = cameraShake * (1 - damp);
    cameraOffset = cameraOffset * (1 - damp);
}

}  // namespace game
