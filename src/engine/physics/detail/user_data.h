#pragma once
// The one user-data type behind every Box2D body, fixture and joint we make,
// read back through one typed accessor.
#include <box2d/box2d.h>

namespace engine {
class Collider2D;
class Rigidbody2D;
class Joint2D;
}  // namespace engine

namespace engine::detail {

struct PhysicsUserData {
    enum class Kind { Body, Collider, Joint, Anchor };
    Kind kind;
    Rigidbody2D* body = nullptr;     // Kind::Body
    Collider2D* collider = nullptr;  // Kind::Collider (fixtures, and a collider's own static body)
    Joint2D* joint = nullptr;        // Kind::Joint
    int layer = 0;                   // Kind::Collider: the layer its fixtures were filtered with
};

inline uintptr_t ToUserData(const PhysicsUserData* d) {
    return reinterpret_cast<uintptr_t>(d);
}

template <class B2>
inline PhysicsUserData* UserData(const B2* object) {
    // Box2D 2.4 only hands out user data from non-const objects.
    return reinterpret_cast<PhysicsUserData*>(const_cast<B2*>(object)->GetUserData().pointer);
}

// The collider behind a fixture; every fixture in our worlds has one.
inline Collider2D* ColliderOf(const b2Fixture* fixture) {
    PhysicsUserData* d = UserData(fixture);
    return d ? d->collider : nullptr;
}

}  // namespace engine::detail
