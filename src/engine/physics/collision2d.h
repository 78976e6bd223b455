#pragma once
// What a collision callback receives. Valid only for the duration of the call:
// keep Ref<> handles, not the pointers, if you need them later.
#include <array>

#include "engine/math_types.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct ContactPoint2D {
    Vector2 point;         // world position of the contact
    Vector2 normal;        // unit normal pointing from the other collider toward this one
    float separation = 0;  // negative when the shapes overlap, in metres
};

struct Collision2D {
    Collider2D* collider = nullptr;         // the other collider
    Collider2D* otherCollider = nullptr;    // this side's collider
    Rigidbody2D* rigidbody = nullptr;       // the other collider's body, if any
    Rigidbody2D* otherRigidbody = nullptr;  // this side's body, if any
    // Velocity of the other body relative to this one (m/s), at the time of the call.
    Vector2 relativeVelocity;

    static constexpr int kMaxContacts = 4;
    int contactCount = 0;  // 0 in exit callbacks
    std::array<ContactPoint2D, kMaxContacts> contacts{};

    ContactPoint2D GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
    // The other side's object: its body's object when it has a body, else the
    // collider's own object.
    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace engine
