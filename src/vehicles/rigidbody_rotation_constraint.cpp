/*
 * Writes the rotation back only when clamping changed it: with an angle of 60, a body at 75 is set
 * to 60 and one at 40 is left alone.
 */
#include "vehicles/rigidbody_rotation_constraint.h"

#include <algorithm>

#include "engine/physics/rigidbody2d.h"

namespace game {

void RigidbodyRotationConstraint::Awake() {
    body_ = GetComponent<engine::Rigidbody2D>();
}

void RigidbodyRotationConstraint::FixedUpdate() {
    if (!body_) return;
    float rotation = body_->rotation();
    float clamped = std::clamp(rotation, -angle, angle);
    if (clamped != rotation) body_->SetRotation(clamped);
}

}  // namespace game
