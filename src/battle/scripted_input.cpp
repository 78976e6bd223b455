#include "battle/scripted_input.h"

#include <cmath>
#include <limits>

#include "battle/ai_controller.h"
#include "battle/shot_prediction.h"
#include "battle/tank_game.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/time.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"
#include "vehicles/touch_button.h"
#include "vehicles/touch_screen_controller.h"

namespace game {

TouchScreenController* ScriptedInput::Controller() const {
    TankGame* game = TankGame::instance.get();
    if (!game || !game->playerControllers) return nullptr;
    for (auto& c : *game->playerControllers)
        if (auto* touch = dynamic_cast<TouchScreenController*>(c.get())) return touch;
    return nullptr;
}

void ScriptedInput::Hold(bool left, bool right, bool fire) {
    TouchScreenController* c = Controller();
    if (!c) return;
    if (c->buttonLeft) c->buttonLeft->scriptedDown = left;
    if (c->buttonRight) c->buttonRight->scriptedDown = right;
    if (c->buttonShoot) c->buttonShoot->scriptedDown = fire;
}

void ScriptedInput::OnDisable() {
    Hold(false, false, false);
}

void ScriptedInput::Update() {
    TankGame* game = TankGame::instance.get();
    TankContainer* player = game ? game->playerTankContainer.get() : nullptr;
    // The arena AI drives the player in an arena match.
    if (!player || player->CurrentHealth <= 0 ||
        (game->aiController && game->aiController->PlayerDriven())) {
        Hold(false, false, false);
        return;
    }
    const float x = player->transform().position().x;
    float best = std::numeric_limits<float>::infinity();
    Vehicle* nearest = nullptr;
    auto consider = [&](Vehicle* v) {
        if (!v || v->CurrentHealth <= 0) return;
        const float d = v->transform().position().x - x;
        // The gun points ahead: a unit left behind cannot be shot, and
        // chasing it backwards would hold the tank there for good.
        if (d < -behindTolerance) return;
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
            nearest = v;
        }
    };
    for (auto& e : game->enemies)
        if (e) consider(e->vehicleContainer.get());
    if (game->boss) consider(game->boss->vehicleContainer.get());
    for (auto& t : game->arenaEnemies) consider(t.get());

    if (!std::isfinite(best)) {
        // Right drives toward larger x.
        bool advance = advanceWithoutTarget;
        if (game->frontBlockerContainer && game->frontBlockerContainer->activeInHierarchy())
            advance =
                advance && x < game->frontBlockerContainer->transform().position().x - wallDistance;
        Hold(false, advance, true);
        return;
    }
    // Progress is a kill: chip damage spread over several units can go on
    // for minutes without one.
    const int kills =
        game->enemiesKilled + 1000 * game->stagesCleared - game->ArenaEnemiesAliveCount();
    if (kills != kills_) {
        kills_ = kills;
        sinceKill_ = 0;
    } else {
        sinceKill_ += engine::Time::deltaTime();
    }
    bool toward = false, away = false;
    if (sinceKill_ >= stallSeconds) {
        // Sweep the range from point blank out past the engage distance and
        // back until a shot tells.
        const float phase = std::fmod((sinceKill_ - stallSeconds) / sweepSeconds, 2.0f);
        const float wanted =
            pointBlank + (phase < 1 ? phase : 2 - phase) * (engageDistance + 8 - pointBlank);
        toward = std::fabs(best) > wanted + 0.5f;
        away = std::fabs(best) < wanted - 0.5f;
    } else {
        // In reach, a gun that lobs its shells is brought to where they land
        // on the target: closer while they fall short, back while they fly over.
        toward = std::fabs(best) > engageDistance;
        if (std::fabs(best) > pointBlank &&
            (player->BulletDef.type == BulletType::Cannon ||
             player->BulletDef.type == BulletType::Grenade) &&
            player->turretMarker) {
            const engine::Transform& gun = player->turretMarker->transform();
            const int mask = engine::Physics2D::GetLayerCollisionMask(player->BulletLayer) &
                             ~engine::LayerMask::GetMask("Default");
            const float miss = ShotPrediction::PredictTrajectory(player->BulletDef, gun.position(),
                                                                 engine::Vector3(gun.right()), mask,
                                                                 nearest, false);
            if (miss != ShotPrediction::kNoHit) {
                const float beyond = best > 0 ? miss : -miss;
                toward = beyond < -landingTolerance;
                away = beyond > landingTolerance;
            }
        }
    }
    const bool left = (toward && best < 0) || (away && best > 0);
    const bool right = (toward && best > 0) || (away && best < 0);
    Hold(left, right, true);
}

}  // namespace game
