#pragma once
// The physics world of one engine: a Box2D world driven by the frame. Made on
// first use through Engine::GetSystem<PhysicsWorld>() (the physics components
// and Physics2D do that for you).
//
// Each physics step (OnPhysicsStep, after every FixedUpdate):
//   1. pending structure is built (bodies, fixtures, joints of components
//      enabled since), and objects moved, scaled or re-layered by game code
//      are carried over to their bodies and fixtures;
//   2. the Box2D world steps (nothing else may touch it meanwhile);
//   3. moved bodies write their pose back to their objects, parents first;
//   4. contact callbacks queued during the step are dispatched: enter and exit
//      in the order they happened, then stay for every pair already touching.
// Exits caused outside a step (a collider disabled or destroyed, a body no
// longer simulated) are dispatched at once, to the side that remains.
#include <memory>

#include "engine/engine.h"
#include "engine/math_types.h"

namespace engine {

namespace detail {
struct WorldImpl;
}

class PhysicsWorld final : public System {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current engine's world, made on first use.
    static PhysicsWorld& Current();

    void OnPhysicsStep(float dt) override;

    // Solver iterations per step.
    int velocityIterations = 8;
    int positionIterations = 3;

    // Number of physics steps taken so far.
    long stepCount() const;

    detail::WorldImpl& impl() { return *impl_; }

  private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace engine
