#pragma once
// A physics body on an object. The object's colliders and those of its
// descendants (down to the next body) are its fixtures. The body follows its
// object: moving the object's transform teleports the body at the next step,
// and after each step a moving body writes its pose back to the transform.
//
// Every setter may be called at any time, also before the body is enabled; the
// values are applied when the body is made. Angles are degrees, counter-
// clockwise; positions are world metres. A body's frame is never mirrored: on
// a flipped object (negative x scale) its rotation is the angle as seen, and
// its colliders are mirrored inside that frame. The solver moves a body at most
// 2 m per step (100 m/s at the default step of 0.02 s).
#include <memory>
#include <optional>

#include "engine/math_types.h"
#include "engine/object.h"

class b2Body;

namespace engine {

namespace detail {
struct WorldImpl;
struct PhysicsUserData;
}  // namespace detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
enum class CollisionDetectionMode2D { Discrete, Continuous };

// The editor-filled fields of a body.
struct Rigidbody2DDef {
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1;            // kg; ignored with useAutoMass
    bool useAutoMass = false;  // mass from the colliders' densities instead
    float gravityScale = 1;
    float drag = 0;             // linear damping
    float angularDrag = 0.05f;  // angular damping
    bool simulated = true;
    bool freezeRotation = false;
    CollisionDetectionMode2D collisionDetection = CollisionDetectionMode2D::Discrete;
    Vector2 velocity;
    float angularVelocity = 0;  // degrees per second
};

class Rigidbody2D : public Component {
  public:
    explicit Rigidbody2D(const Rigidbody2DDef& def = {});
    explicit Rigidbody2D(RigidbodyType2D type);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return def_.bodyType; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return def_.bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic);

    // The mass in kg. Setting it keeps the inertia in proportion to the shape.
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return def_.useAutoMass; }
    void SetUseAutoMass(bool autoMass);
    // Rotational inertia about the centre of mass (kg m^2).
    float inertia() const;
    // Centre of mass in the body's frame, and in the world.
    Vector2 centerOfMass() const;
    Vector2 worldCenterOfMass() const;

    float gravityScale() const { return def_.gravityScale; }
    void SetGravityScale(float scale);
    float drag() const { return def_.drag; }
    void SetDrag(float drag);
    float angularDrag() const { return def_.angularDrag; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return def_.freezeRotation; }
    void SetFreezeRotation(bool freeze);
    CollisionDetectionMode2D collisionDetectionMode() const { return def_.collisionDetection; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);

    // An unsimulated body keeps its colliders but touches nothing and is
    // found by no query; its contacts end (with exit callbacks) at once.
    bool simulated() const { return def_.simulated; }
    void SetSimulated(bool simulated);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);

    // The body's pose. Setting it teleports the body at once; the transform
    // follows after the next step.
    Vector2 position() const;
    void SetPosition(Vector2 p);
    float rotation() const;  // degrees, not wrapped
    void SetRotation(float degrees);

    // Moves the body to the target during the next step, as a velocity for
    // that one step (pushing what is in the way); the velocity set before
    // is restored after it. Meant for kinematic bodies; works on any.
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    // Forces last until the end of the next step; impulses change the velocity
    // at once. A point is in world space. Nothing happens to a body that is
    // not in the world (disabled, unsimulated) or not dynamic.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddRelativeForce(Vector2 localForce, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vector2 force, Vector2 point, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);  // N m (or N m s)

    Vector2 GetPoint(Vector2 worldPoint) const;          // world -> body frame
    Vector2 GetRelativePoint(Vector2 localPoint) const;  // body frame -> world
    Vector2 GetPointVelocity(Vector2 worldPoint) const;

    bool IsAwake() const;
    void WakeUp();
    bool IsTouching(Collider2D* collider) const;
    bool IsTouchingLayers(int layerMask = ~0) const;

    // Engine hooks.
    void OnEnable() override;
    void OnDisable() override;

    // Internal: the live Box2D body, or nothing.
    b2Body* body() const { return body_; }

  private:
    friend struct detail::WorldImpl;
    bool EnsureBody() const;
    Rigidbody2DDef def_;
    std::unique_ptr<detail::PhysicsUserData> userData_;
    detail::WorldImpl* world_ = nullptr;
    b2Body* body_ = nullptr;
    bool queued_ = false;         // waiting in the world's build list
    size_t registryIndex_ = 0;    // place in the world's body list
    Transform::Affine synced_{};  // the object's world matrix as last exchanged with the body
    // For a root object, its local values then: comparing them needs no trigonometry.
    Vector3 syncedPos_, syncedScale_;
    float syncedRot_ = 0;
    bool syncedIsRoot_ = false;
    std::optional<Vector2> moveTarget_;
    std::optional<float> moveRotation_;
    Vector2 savedVelocity_;
    float savedAngularVelocity_ = 0;  // rad/s
    Vector2 moveVelocity_;
    float moveAngularVelocity_ = 0;  // rad/s
    bool moving_ = false;            // a move's velocity is in place for this step
    bool massDirty_ = true;
    int depth_ = 0;
};

}  // namespace engine
