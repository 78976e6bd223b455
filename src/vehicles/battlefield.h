#pragma once
// What the vehicles ask of the match they fight in: the ground, the walls,
// the player's tank and the boss, and what they hand it (health from a
// pickup, scrap from a wreck). The battle sits above the vehicles: it fills
// this in when its controller wakes (Connect), and Current() answers nullptr
// outside a match, as in the garage.
#include <functional>
#include <memory>
#include <utility>

#include "engine/object.h"

namespace game {

class Enemy;
class TankContainer;

class Battlefield {
  public:
    virtual ~Battlefield() = default;

    // The match being fought; nullptr outside one.
    static Battlefield* Current() { return current_ ? current_() : nullptr; }
    static void Connect(std::function<Battlefield*()> current) { current_ = std::move(current); }

    // The ground's height under x; 0 outside a match.
    static float GroundHeightAt(float x, bool approximate) {
        Battlefield* field = Current();
        return field ? field->GroundHeight(x, approximate) : 0.0f;
    }

    virtual float GroundHeight(float x, bool approximate) = 0;
    // The back wall (smaller x) and the front wall (PvP only); nullptr when absent.
    virtual engine::GameObject* BackBlocker() = 0;
    virtual engine::GameObject* FrontBlocker() = 0;
    virtual TankContainer* PlayerTank() = 0;
    virtual std::shared_ptr<Enemy> Boss() = 0;
    // The x of the battle's own origin.
    virtual float OriginX() = 0;
    virtual void GivePlayerHealth(TankContainer* player, float percentage) = 0;
    virtual void AddScrap(int count) = 0;

  private:
    static inline std::function<Battlefield*()> current_;
};

}  // namespace game
