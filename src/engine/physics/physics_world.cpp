/*
 * Passes frame steps on to the hidden WorldImpl.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/detail/world_impl.h"

namespace engine {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>()) {}

// Defined here, where WorldImpl is complete, because unique_ptr must be able to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() {
    return Engine::Current().GetSystem<PhysicsWorld>();
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    // Copied each step, so a changed count applies from the next one.
    impl_->velocityIterations = velocityIterations;
    impl_->positionIterations = positionIterations;
    impl_->Step(dt);
}

long PhysicsWorld::stepCount() const {
    return impl_->step;
}

}  // namespace engine
