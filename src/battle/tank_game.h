#pragma once
// The controller of one match. This is its smallest form: the shared state the
// vehicles read (walls, boss, the player's tank), the count of live wreck
// pieces and the ground height. With no battle every static answers as if
// there were none: no scrap is counted and the ground lies at height 0.
#include <memory>
#include <mutex>

#include "engine/object.h"

namespace game {

class Enemy;
class TankContainer;

class TankGame : public engine::Component {
  public:
    // The controller of the running battle scene; empty outside a battle.
    static inline engine::Ref<TankGame> instance;
    // A match is running (set before the battle scene loads, cleared at its end).
    static inline bool Running = false;
    // Index of the loaded level in the configuration's levels.
    static inline int SelectedLevel = 0;

    // Scene references (filled by whoever builds the battle scene).
    engine::Ref<engine::GameObject> backBlockerContainer;   // the back wall, at smaller x
    engine::Ref<engine::GameObject> frontBlockerContainer;  // the front wall

    // Per-match state read by the vehicles.
    std::shared_ptr<Enemy> boss;
    engine::Ref<TankContainer> playerTankContainer;

    // Adds `count` (may be negative) to the live wreck-piece count under the
    // battle's lock. Without a battle nothing happens.
    static void AddScrap(int count);
    // Live wreck pieces of this battle.
    int scrapCount() const;

    // Ground height at world x, relative to the ground holder (which sits at
    // y 0): the top of the "Ground" colliders under x. 0 without a battle or
    // without ground under x. `approximate` allows a cached answer.
    static float GetGroundHeight(float x, bool approximate);

    void Awake() override;
    void OnDestroy() override;

  private:
    mutable std::mutex scrapCountLock;
    int scrapCount_ = 0;
};

}  // namespace game
