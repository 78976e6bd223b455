#pragma once
// Base of every collider. A collider belongs to the nearest Rigidbody2D on its
// object or an ancestor; without one it stands still as part of the scenery.
// Its shape is described in its object's local space and follows the object's
// scale, including a mirror (negative x scale): fixtures are rebuilt when the
// scale or the placement below the body changes. It collides as its object's
// layer says (GameObject::SetLayer takes effect at the next step; queries see
// it at once).
//
// Setters may be called at any time; shapes are rebuilt before the next step
// or query. A collider re-parented under another body is re-attached at the
// next step (only its own parent is watched, not its ancestors').
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/physics/contact_filter2d.h"
#include "engine/physics/raycast_hit2d.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;

namespace detail {
struct WorldImpl;
class ShapeBuilder;
struct PhysicsUserData;
}  // namespace detail

// The editor-filled fields shared by every collider.
struct Collider2DDef {
    bool isTrigger = false;
    Vector2 offset;
    float density = 1;  // kg/m^2, used when the body's mass is automatic
    float friction = 0.4f;
    float bounciness = 0;
};

class Collider2D : public Component {
  public:
    explicit Collider2D(const Collider2DDef& def = {});
    ~Collider2D() override;

    bool isTrigger() const { return def_.isTrigger; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return def_.offset; }
    void SetOffset(Vector2 offset);
    float density() const { return def_.density; }
    void SetDensity(float density);
    float friction() const { return def_.friction; }
    void SetFriction(float friction);
    float bounciness() const { return def_.bounciness; }
    void SetBounciness(float bounciness);

    // The body this collider is part of, or none.
    Rigidbody2D* attachedRigidbody() const;
    // World bounds of the built shape (empty rect when there is none).
    Rect bounds() const;
    // The collider's object's layer.
    int layer() const;

    // Touch tests read the contacts of the last step.
    bool IsTouching(const Collider2D* other) const;
    bool IsTouching(const ContactFilter2D& filter) const;
    bool IsTouching(const Collider2D* other, const ContactFilter2D& filter) const;
    bool IsTouchingLayers(int layerMask = ~0) const;

    bool OverlapPoint(Vector2 point) const;
    // Colliders overlapping this one now, into `results` (at most its size),
    // in the order the colliders were made; colliders of the same body are
    // skipped. Answers how many were written. With filter.useTriggers false,
    // trigger colliders among the others are left out.
    int OverlapCollider(const ContactFilter2D& filter, std::span<Collider2D*> results) const;
    // Sweeps this collider's shape along `direction` over `distance` metres
    // (0: an overlap test at rest) and writes the hits sorted by distance,
    // at most results.size(). Colliders of the same body are skipped.
    int Cast(Vector2 direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
             float distance = 1e5f) const;

    // Engine hooks.
    void OnEnable() override;
    void OnDisable() override;

    // Internal.
    uint32_t id() const { return id_; }
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

  protected:
    // Describes the shape in the object's local space (offset included).
    virtual void BuildShape(detail::ShapeBuilder& builder) const = 0;
    // Subclasses call this when their shape data changes.
    void MarkShapeDirty();

  private:
    friend struct detail::WorldImpl;

    Collider2DDef def_;
    uint32_t id_;
    std::unique_ptr<detail::PhysicsUserData> userData_;
    detail::WorldImpl* world_ = nullptr;
    bool queued_ = false;           // waiting in the world's build list
    size_t registryIndex_ = 0;      // place in the world's collider list
    Rigidbody2D* body_ = nullptr;   // attached body, or none
    b2Body* staticBody_ = nullptr;  // own static body when there is no Rigidbody2D
    std::vector<b2Fixture*> fixtures_;
    // What the fixtures were built from: the body object's scale and shear
    // (rotation-free), and this object's placement relative to the body object.
    std::array<float, 4> builtShape_{};
    Transform::Affine builtRel_{};
    GameObject* builtParent_ = nullptr;
    Transform::Affine synced_{};  // own world matrix (static colliders) as last synced
    int builtLayer_ = 0;
    bool shapeDirty_ = true;
    bool warned_ = false;
};

}  // namespace engine
