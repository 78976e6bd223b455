#pragma once
// A source of commands for one vehicle: a movement value, the fire input and
// booster requests, as three notification lists that Vehicle::RegisterController
// binds. This is the abstract source only; the touch controller derives from it.
#include "core/booster.h"
#include "engine/event.h"
#include "engine/object.h"

namespace game {

class BaseController : public engine::Component {
  public:
    engine::Event<void(float)> OnMove;
    engine::Event<engine::GameObject*(bool)> OnShoot;
    engine::Event<engine::Routine()> OnUseBooster;

    // Tells the controller which booster the vehicle carries.
    virtual void SetBooster(const Booster* booster) {}

    // Empties all three lists.
    void Unregister() {
        OnMove.Clear();
        OnShoot.Clear();
        OnUseBooster.Clear();
    }
    void DoMove(float v) {
        if (!OnMove.Empty()) OnMove(v);
    }
    void DoShoot(bool v) {
        if (!OnShoot.Empty()) OnShoot(v);
    }
    // Runs the booster's routine on this controller, so it ends with it.
    void DoBooster() {
        if (OnUseBooster.Empty()) return;
        engine::Routine routine = OnUseBooster();
        if (routine) StartCoroutine(std::move(routine));
    }
};

}  // namespace game
