/*
 * Keeps a body's settings in `def_` and passes them to its Box2D body while one exists. Typical
 * setters refuse non-finite input, put themselves off while the world is locked, store the value
 * and then apply it. Methods that need the body call EnsureBody first, which builds a queued one.
 * Mass is partly lazy: `massDirty_` makes the getters apply it before they read. The object's
 * transform stands in for position and rotation when there is no body.
 */
#include "engine/physics/rigidbody2d.h"

#include <cmath>
#include <vector>

#include "engine/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/detail/world_impl.h"

namespace engine {

using detail::FromB2;
using detail::kDegToRad;
using detail::kRadToDeg;
using detail::ToB2;

namespace {
bool Finite(float f) {
    return std::isfinite(f);
}
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
// Setters return this void call, so reporting and leaving are one statement and the old value
// stays.
void RefuseNonFinite(const Rigidbody2D* rb, const char* what) {
    Log::Errorf("Rigidbody2D on '{}': {} is not finite and was ignored", rb->name(), what);
}
}  // namespace

Rigidbody2D::Rigidbody2D(const Rigidbody2DDef& def)
    : def_(def),
      userData_(std::make_unique<detail::PhysicsUserData>(
          detail::PhysicsUserData{detail::PhysicsUserData::Kind::Body, this})) {}

namespace {
Rigidbody2DDef DefOfType(RigidbodyType2D type) {
    Rigidbody2DDef def;
    def.bodyType = type;
    return def;
}
}  // namespace

Rigidbody2D::Rigidbody2D(RigidbodyType2D type) : Rigidbody2D(DefOfType(type)) {}

Rigidbody2D::~Rigidbody2D() {
    // Normally gone already (OnDisable); if not, leave quietly.
    if (world_) {
        // Held in a local so that `muted` can be lowered again even if Unregister clears `world_`.
        // `muted` is a counter, so it may already be raised by someone else.
        detail::WorldImpl* w = world_;
        ++w->muted;
        w->Unregister(this);
        --w->muted;
    }
}

void Rigidbody2D::OnEnable() {
    detail::CurrentWorld().Register(this);
}

void Rigidbody2D::OnDisable() {
    if (world_) world_->Unregister(this);
}

// Const, yet it may build everything pending in the world. It answers false for a component that
// is in no world, so callers must check the result before using `body_`.
bool Rigidbody2D::EnsureBody() const {
    if (world_ && queued_) world_->FlushStructure();
    return body_ != nullptr;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    // Box2D forbids a type change during a step. The whole setter runs again later with the
    // captured value; until then `def_` keeps the old type.
    if (detail::DeferIfLocked(world_, this, [type](Rigidbody2D* rb) { rb->SetBodyType(type); }))
        return;
    def_.bodyType = type;
    // Box2D recomputes the mass data when the type changes, so the configured mass has to be
    // applied again.
    massDirty_ = true;
    if (body_) {
        b2BodyType t = type == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                       : type == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                            : b2_staticBody;
        world_->ChangeBodyType(this, t);
    }
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
    // False always gives Dynamic, even for a body that was Static before.
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

float Rigidbody2D::mass() const {
    // Only auto mass has to ask the body. A set mass is answered from `def_`, even for a static
    // body, whose Box2D mass is 0.
    if (def_.useAutoMass && EnsureBody()) {
        if (massDirty_) world_->ApplyMass(const_cast<Rigidbody2D*>(this));
        return body_->GetMass();
    }
    return def_.mass;
}

void Rigidbody2D::SetMass(float m) {
    if (!Finite(m) || m <= 0) {
        Log::Errorf("Rigidbody2D on '{}': mass {} refused (must be above 0)", name(), m);
        return;
    }
    if (m == def_.mass) return;
    if (detail::DeferIfLocked(world_, this, [m](Rigidbody2D* rb) { rb->SetMass(m); })) return;
    def_.mass = m;
    massDirty_ = true;
    if (body_) world_->ApplyMass(this);
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
    if (detail::DeferIfLocked(world_, this,
                              [autoMass](Rigidbody2D* rb) { rb->SetUseAutoMass(autoMass); }))
        return;
    // `def_.mass` is left alone, so turning auto mass off brings back the last mass that was set.
    def_.useAutoMass = autoMass;
    massDirty_ = true;
    if (body_) world_->ApplyMass(this);
}

float Rigidbody2D::inertia() const {
    if (!EnsureBody()) return 0;
    if (massDirty_) world_->ApplyMass(const_cast<Rigidbody2D*>(this));
    b2Vec2 c = body_->GetLocalCenter();
    // Box2D gives the inertia about the body's origin; subtracting mass times the squared distance
    // to the centre of mass moves it to that centre. With mass 2, centre (3, 0) and 20 about the
    // origin, the result is 20 - 18 = 2.
    return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

Vector2 Rigidbody2D::centerOfMass() const {
    if (!EnsureBody()) return {};
    if (massDirty_) world_->ApplyMass(const_cast<Rigidbody2D*>(this));
    return FromB2(body_->GetLocalCenter());
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
    if (!EnsureBody()) return position();
    if (massDirty_) world_->ApplyMass(const_cast<Rigidbody2D*>(this));
    return FromB2(body_->GetWorldCenter());
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!Finite(scale)) return RefuseNonFinite(this, "the gravity scale");
    def_.gravityScale = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
    if (!Finite(drag)) return RefuseNonFinite(this, "the drag");
    def_.drag = drag;
    // `def_` keeps a negative drag as given, but the body gets 0, since negative damping would
    // speed it up.
    if (body_) body_->SetLinearDamping(std::max(0.0f, drag));
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!Finite(drag)) return RefuseNonFinite(this, "the angular drag");
    def_.angularDrag = drag;
    if (body_) body_->SetAngularDamping(std::max(0.0f, drag));
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    if (detail::DeferIfLocked(world_, this,
                              [freeze](Rigidbody2D* rb) { rb->SetFreezeRotation(freeze); }))
        return;
    def_.freezeRotation = freeze;
    if (body_) {
        body_->SetFixedRotation(freeze);  // resets the mass data
        // Must come after SetFixedRotation, or the body would keep the mass Box2D derives from its
        // fixtures.
        world_->ApplyMass(this);
    }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    def_.collisionDetection = mode;
    // A Box2D bullet is also swept against other moving bodies, so fast ones do not pass through
    // each other.
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (detail::DeferIfLocked(world_, this,
                              [simulated](Rigidbody2D* rb) { rb->SetSimulated(simulated); }))
        return;
    def_.simulated = simulated;
    if (body_) world_->ChangeSimulated(this, simulated);
}

Vector2 Rigidbody2D::velocity() const {
    // With a body this is the live velocity; `def_.velocity` holds only the last one set and does
    // not follow the simulation.
    return body_ ? FromB2(body_->GetLinearVelocity()) : def_.velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!Finite(v)) return RefuseNonFinite(this, "the velocity");
    def_.velocity = v;
    if (EnsureBody()) body_->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
    // Box2D works in radians and this class in degrees: pi radians per second reads as 180.
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : def_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!Finite(degreesPerSecond)) return RefuseNonFinite(this, "the angular velocity");
    def_.angularVelocity = degreesPerSecond;
    if (EnsureBody()) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

Vector2 Rigidbody2D::position() const {
    if (body_) return FromB2(body_->GetPosition());
    Vector3 p = transform().position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (body_) return body_->GetAngle() * kRadToDeg;
    return detail::PoseOf(transform().LocalToWorld()).angle * kRadToDeg;
}

void Rigidbody2D::SetPosition(Vector2 p) {
    if (!Finite(p)) return RefuseNonFinite(this, "the position");
    // Comes before EnsureBody, because building pending bodies is not allowed while the world is
    // locked.
    if (detail::DeferIfLocked(world_, this, [p](Rigidbody2D* rb) { rb->SetPosition(p); })) return;
    if (!EnsureBody()) {
        Vector3 cur = transform().position();
        transform().SetPosition({p.x, p.y, cur.z});
        return;
    }
    body_->SetTransform(ToB2(p), body_->GetAngle());
    // SetTransform does not wake a body, so a sleeping one would otherwise hang at its new place.
    // Static bodies have no need of it.
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    // Gives the object its new pose at once instead of after the next step. RememberSync follows,
    // when body and object agree.
    world_->WritePose(this);
    world_->RememberSync(this);
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!Finite(degrees)) return RefuseNonFinite(this, "the rotation");
    if (detail::DeferIfLocked(world_, this,
                              [degrees](Rigidbody2D* rb) { rb->SetRotation(degrees); }))
        return;
    if (!EnsureBody()) {
        transform().SetRotation(degrees);
        return;
    }
    body_->SetTransform(body_->GetPosition(), degrees * kDegToRad);
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    world_->WritePose(this);
    world_->RememberSync(this);
}

void Rigidbody2D::MovePosition(Vector2 target) {
    if (!Finite(target)) return RefuseNonFinite(this, "the move target");
    // Nothing moves yet: the target is only stored, and a second call before it is used replaces
    // it.
    moveTarget_ = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!Finite(degrees)) return RefuseNonFinite(this, "the move rotation");
    moveRotation_ = degrees;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!Finite(force)) return RefuseNonFinite(this, "a force");
    if (!EnsureBody() || !body_->IsEnabled()) return;
    // A force acts over the next step, while an impulse changes the velocity at once. At mass 2,
    // an impulse of 6 adds 3 m/s, but a force of 6 over a 0.02 s step adds 0.06 m/s. Box2D ignores
    // both on bodies that are not dynamic.
    if (mode == ForceMode2D::Force)
        body_->ApplyForceToCenter(ToB2(force), true);
    else
        body_->ApplyLinearImpulseToCenter(ToB2(force), true);
}

void Rigidbody2D::AddRelativeForce(Vector2 localForce, ForceMode2D mode) {
    if (!Finite(localForce)) return RefuseNonFinite(this, "a force");
    if (!EnsureBody()) return;
    // Turns the force by the body's angle without moving it: at 90 degrees, (1, 0) becomes (0, 1).
    // AddForce checks whether the body is enabled.
    AddForce(FromB2(body_->GetWorldVector(ToB2(localForce))), mode);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 point, ForceMode2D mode) {
    if (!Finite(force) || !Finite(point)) return RefuseNonFinite(this, "a force or its point");
    if (!EnsureBody() || !body_->IsEnabled()) return;
    // `point` is in world space, and a force off the centre of mass also turns the body: (0, 10)
    // applied 2 m to the right of it adds a torque of 20.
    if (mode == ForceMode2D::Force)
        body_->ApplyForce(ToB2(force), ToB2(point), true);
    else
        body_->ApplyLinearImpulse(ToB2(force), ToB2(point), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!Finite(torque)) return RefuseNonFinite(this, "a torque");
    if (!EnsureBody() || !body_->IsEnabled()) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyTorque(torque, true);
    else
        body_->ApplyAngularImpulse(torque, true);
}

Vector2 Rigidbody2D::GetPoint(Vector2 worldPoint) const {
    // Without a body only the position is taken off and rotation is ignored. With one, both are
    // undone: for a body at (5, 0) turned by 90 degrees, the world point (5, 2) is (2, 0).
    if (!EnsureBody()) return worldPoint - position();
    return FromB2(body_->GetLocalPoint(ToB2(worldPoint)));
}

Vector2 Rigidbody2D::GetRelativePoint(Vector2 localPoint) const {
    if (!EnsureBody()) return localPoint + position();
    return FromB2(body_->GetWorldPoint(ToB2(localPoint)));
}

Vector2 Rigidbody2D::GetPointVelocity(Vector2 worldPoint) const {
    if (!EnsureBody()) return {};
    // Adds the spin about the centre of mass to the linear velocity: at 2 radians per second, a
    // point 3 m to its right moves 6 m/s faster upwards.
    return FromB2(body_->GetLinearVelocityFromWorldPoint(ToB2(worldPoint)));
}

bool Rigidbody2D::IsAwake() const {
    return EnsureBody() && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (EnsureBody() && body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

namespace {
// This body's colliders, taken once so that callbacks cannot shift the list.
std::vector<Collider2D*> CollidersOf(const Rigidbody2D* rb, detail::WorldImpl* w) {
    std::vector<Collider2D*> mine;
    if (!w) return mine;
    // Brings the collider list up to date before the walk, so that new colliders count and the
    // list does not change under the loop. The walk covers the whole world's colliders, not just
    // this body's.
    w->FlushStructure();
    for (auto* c : w->colliders)
        if (c->attachedRigidbody() == rb) mine.push_back(c);
    return mine;
}
}  // namespace

bool Rigidbody2D::IsTouching(Collider2D* collider) const {
    if (!collider) return false;
    // One touching collider is enough. A body in no world has an empty list and touches nothing.
    for (auto* c : CollidersOf(this, world_))
        if (c->IsTouching(collider)) return true;
    return false;
}

bool Rigidbody2D::IsTouchingLayers(int layerMask) const {
    for (auto* c : CollidersOf(this, world_))
        if (c->IsTouchingLayers(layerMask)) return true;
    return false;
}

}  // namespace engine
