#pragma once
// Builds vehicles from their blueprints: the root with its body, hull
// collider and body component (TankContainer, Walker, Mech or Helicopter),
// the sprite parts, wheels on sprung motor joints, the track strip, weapon
// nodes, crew and ragdoll, wreck pieces, reload lights, the health bar and
// the particle effects, every template field of the vehicle filled in.
//
// The tree is built inactive and enabled at the end (unless asked not to),
// so the vehicle's first enable sees it whole and on its layer.
#include <string>
#include <vector>

#include "engine/math_types.h"
#include "vehicles/vehicle_blueprint.h"

namespace engine {
class GameObject;
}

namespace game {

class Vehicle;

class VehicleBuilder {
  public:
    struct Options {
        // Physics layer of the whole tree; empty picks by kind: "PlayerTank"
        // for tanks and walkers, "EnemyTank" for left-facing (PvE) units
        // (their hull on "EnemyTankMain"), "Flying" for helicopters.
        std::string layer;
        bool activate = true;
    };

    // Builds one vehicle under `parent` (a scene root when null) at `position`.
    static Vehicle* Build(const VehicleBlueprint& blueprint, engine::GameObject* parent,
                          engine::Vector3 position, const Options& options);
    static Vehicle* Build(const VehicleBlueprint& blueprint, engine::GameObject* parent,
                          engine::Vector3 position) {
        return Build(blueprint, parent, position, Options{});
    }

    // The template of that name (assets/vehicles/<name>.json, read once); none,
    // with the problems logged once, when it is missing or broken.
    static Vehicle* Instantiate(const std::string& templateName, engine::GameObject* parent,
                                engine::Vector3 position, const Options& options);
    static Vehicle* Instantiate(const std::string& templateName, engine::GameObject* parent,
                                engine::Vector3 position) {
        return Instantiate(templateName, parent, position, Options{});
    }
    // The cached blueprint, or none.
    static const VehicleBlueprint* Find(const std::string& templateName);
    // Forgets the cached blueprints (tests that write their own).
    static void ClearCache();
};

}  // namespace game
