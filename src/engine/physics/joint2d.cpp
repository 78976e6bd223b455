/*
 * Carries what the joint kinds share: anchors, the connected body and the life of the Box2D joint.
 * Enabling registers the component with the current world, and a change to a shared setting goes
 * through MarkDirty, which drops the Box2D joint and queues a new one. Build then gathers bodies
 * and poses and leaves the joint itself to the subclass's Create. In between joint_ is null, so
 * code that reads it has to check.
 */
#include "engine/physics/joint2d.h"

#include "engine/physics/detail/world_impl.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

using detail::FromB2;
using detail::ToB2;

Joint2D::Joint2D()
    : userData_(std::make_unique<detail::PhysicsUserData>(
          detail::PhysicsUserData{detail::PhysicsUserData::Kind::Joint, nullptr, nullptr, this})) {}

Joint2D::~Joint2D() {
    // Normally gone already (OnDisable); if not, leave quietly.
    if (world_) {
        detail::WorldImpl* w = world_;
        // Holds callbacks back while unregistering, so that none runs from inside this destructor.
        ++w->muted;
        w->Unregister(this);
        --w->muted;
    }
}

Rigidbody2D* Joint2D::attachedRigidbody() const {
    return gameObject() ? gameObject()->GetComponent<Rigidbody2D>() : nullptr;
}

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    // Tells a joint meant for the world from one whose connected body has gone: Build ties the
    // first to anchorBody and refuses the second.
    hadConnectedBody_ = body != nullptr;
    // Makes the next Create measure a new rest angle where the joint kind has one; the other
    // setters keep the old one.
    freshConnection_ = true;
    MarkDirty();
}

void Joint2D::SetAnchor(Vector2 anchor) {
    anchor_ = anchor;
    MarkDirty();
}

void Joint2D::SetConnectedAnchor(Vector2 anchor) {
    connectedAnchor_ = anchor;
    MarkDirty();
}

void Joint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    autoConfigure_ = autoConfigure;
    MarkDirty();
}

void Joint2D::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    MarkDirty();
}

Vector2 Joint2D::reactionForce() const {
    if (!joint_) return {};
    // Box2D multiplies the last step's impulse by this inverse time step: 1 / 0.02 is 50, so an
    // impulse of 2 reads as a force of 100.
    return FromB2(joint_->GetReactionForce(1.0f / 0.02f));
}

float Joint2D::reactionTorque() const {
    return joint_ ? joint_->GetReactionTorque(1.0f / 0.02f) : 0;
}

void Joint2D::OnEnable() {
    detail::CurrentWorld().Register(this);
}

void Joint2D::OnDisable() {
    if (world_) world_->Unregister(this);
}

// Box2D can't destroy joints while its world is locked, so the call then repeats itself after the
// step. Outside a world the stored settings are enough.
void Joint2D::MarkDirty() {
    if (!world_) return;
    if (detail::DeferIfLocked(world_, this, [](Joint2D* j) { j->MarkDirty(); })) return;
    Release();
    world_->QueueBuild(this);
}

void Joint2D::Release() {
    if (joint_ && world_) world_->world.DestroyJoint(joint_);
    joint_ = nullptr;
}

Vector2 Joint2D::Bodies::OwnWorld(Vector2 local) const {
    return detail::RigidMatrix(ownPosition, ownAngle).Apply(local);
}

Vector2 Joint2D::Bodies::ConnectedWorld(Vector2 local) const {
    return detail::RigidMatrix(connectedPosition, connectedAngle).Apply(local);
}

// Answers false, with no joint made, when a needed body isn't built yet or is gone.
bool Joint2D::Build() {
    Rigidbody2D* own = attachedRigidbody();
    if (!own || !own->body()) return false;
    Bodies bodies;
    bodies.own = own->body();
    if (hadConnectedBody_) {
        Rigidbody2D* other = connectedBody_.get();
        if (!other || !other->body()) return false;
        bodies.connected = other->body();
    } else {
        bodies.connected = world_->anchorBody;
    }
    // Box2D doesn't allow a joint between a body and itself.
    if (bodies.own == bodies.connected) return false;
    const Transform::Affine m = transform().LocalToWorld();
    // A negative determinant means a mirror: scale (-1, 1) gives -1. Scale (-1, -1) gives 1, as
    // that is only a half turn.
    bodies.mirrored = m.a * m.d - m.b * m.c < 0;
    // Work from the objects' placement: a body moved by its transform is only
    // carried over at the next step.
    const detail::Pose ownPose = detail::PoseOf(own->transform().LocalToWorld());
    detail::Pose otherPose;
    if (hadConnectedBody_) otherPose = detail::PoseOf(connectedBody_->transform().LocalToWorld());
    bodies.ownPosition = ownPose.p;
    bodies.ownAngle = ownPose.angle;
    bodies.connectedPosition = otherPose.p;
    bodies.connectedAngle = otherPose.angle;
    if (autoConfigure_) {
        // Takes the own anchor to world space and then into the connected frame. Without rotation,
        // own at (2, 0) with anchor (1, 0) gives world (3, 0); connected at (5, 0) then gets (-2,
        // 0).
        Vector2 world = detail::RigidMatrix(ownPose.p, ownPose.angle).Apply(anchor_);
        connectedAnchor_ = detail::RigidMatrix(otherPose.p, otherPose.angle).Inverse().Apply(world);
    }
    joint_ = Create(world_->world, bodies, anchor_, connectedAnchor_);
    if (!joint_) return false;
    // Cleared only after success and after Create has read it, so a failed build still measures
    // next time.
    freshConnection_ = false;
    joint_->GetUserData().pointer = detail::ToUserData(userData_.get());
    // Creating a joint doesn't wake bodies in Box2D; sleeping ones would ignore it until something
    // else woke them.
    bodies.own->SetAwake(true);
    bodies.connected->SetAwake(true);
    return true;
}

}  // namespace engine
