#pragma once
// The battle's record of one PvE enemy or boss: its configuration entry, its
// vehicle and the shot it is on. Made empty, then filled by the spawner.
#include "core/variables.h"
#include "engine/log.h"
#include "engine/object.h"

namespace game {

class Vehicle;

class Enemy {
  public:
    Variables::EnemyTank settings;
    engine::Ref<Vehicle> vehicleContainer;
    bool hasBeenInView = false;
    int currentShot = 0;
    int typeIndex = 0;

    // Cycles through the shot list; an empty list stays at 0 (said once).
    void NextShot() {
        int n = static_cast<int>(settings.shots.size());
        if (n == 0 && !emptyShotsLogged_) {
            emptyShotsLogged_ = true;
            engine::Log::Warning("Enemy \"" + settings.name + "\" has no shots; keeping shot 0");
        }
        currentShot = n > 0 ? (currentShot + 1) % n : 0;
    }
    float GetAimDuration() const { return Shot().aimDuration; }
    float GetShootDuration() const { return Shot().shootDuration; }
    float GetMoveDuration() const { return Shot().moveDuration; }

  private:
    bool emptyShotsLogged_ = false;
    Variables::EnemyTank::Shot Shot() const {
        if (currentShot < 0 || currentShot >= static_cast<int>(settings.shots.size())) return {};
        return settings.shots[currentShot];
    }
};

}  // namespace game
