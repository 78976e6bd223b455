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

namespace detail {
struct PairRecord;
struct WorldImpl;
}  // namespace detail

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

    // The contact points (none in exit callbacks), worked out when first
    // asked for. A copy of the collision carries its own points.
    static constexpr int kMaxContacts = 4;
    int contactCount() const;
    ContactPoint2D GetContact(int index) const;  // index in [0, contactCount())

    // The other side's object: its body's object when it has a body, else the
    // collider's own object.
    GameObject* gameObject() const;
    Transform* transform() const;

    Collision2D() = default;
    Collision2D(const Collision2D& other);
    Collision2D& operator=(const Collision2D& other);

  private:
    friend struct detail::WorldImpl;
    void Resolve() const;

    const detail::PairRecord* pair_ = nullptr;  // only while the callback runs
    bool firstOfPair_ = true;                   // this side is the pair's first collider
    mutable bool resolved_ = true;
    mutable int count_ = 0;
    mutable std::array<ContactPoint2D, kMaxContacts> points_{};
};

}  // namespace engine
