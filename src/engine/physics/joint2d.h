#pragma once
// Base of every joint. A joint sits on an object with a Rigidbody2D and ties
// that body to `connectedBody`, or to a fixed world point when no body is
// connected. It is made when both bodies are in the world and goes when
// either leaves it, when the joint is disabled or destroyed; it comes back by
// itself when the bodies return.
//
// `anchor` is a point in this body's own frame and `connectedAnchor` one in
// the connected body's frame (a world point without a connected body). These
// frames are not mirrored with the object: a flipped vehicle negates its
// anchors' x itself. Changing an anchor remakes the joint.
#include <memory>

#include "engine/math_types.h"
#include "engine/object.h"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

class Rigidbody2D;

namespace detail {
struct WorldImpl;
struct PhysicsUserData;
}  // namespace detail

class Joint2D : public Component {
  public:
    Joint2D();
    ~Joint2D() override;

    Rigidbody2D* attachedRigidbody() const;
    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    // A connected body destroyed later leaves the joint unmade (never tied to the world).
    void SetConnectedBody(Rigidbody2D* body);

    Vector2 anchor() const { return anchor_; }
    void SetAnchor(Vector2 anchor);
    Vector2 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector2 anchor);
    // When set (the default), the connected anchor is worked out when the
    // joint is made so that both anchors meet where `anchor` is now.
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    // Whether the two joined bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // Whether the Box2D joint exists right now.
    bool isConnected() const { return joint_ != nullptr; }
    // Reaction force on the connected body at the last step (N).
    Vector2 reactionForce() const;
    float reactionTorque() const;

    // Engine hooks.
    void OnEnable() override;
    void OnDisable() override;

    // Internal.
    b2Joint* joint() const { return joint_; }

  protected:
    struct Bodies {
        b2Body* own = nullptr;
        b2Body* connected = nullptr;  // the world's anchor body when none is connected
        bool mirrored = false;        // this object is mirrored in x
        // Poses of both bodies' objects now (radians); the body poses may lag them.
        Vector2 ownPosition, connectedPosition;
        float ownAngle = 0;
        float connectedAngle = 0;
        Vector2 OwnWorld(Vector2 local) const;
        Vector2 ConnectedWorld(Vector2 local) const;
    };
    // Makes the Box2D joint; anchors are already resolved (in each body's frame).
    virtual b2Joint* Create(b2World& world, const Bodies& bodies, Vector2 anchor,
                            Vector2 connectedAnchor) = 0;
    // Called before each step while the joint exists (soft springs follow mass changes).
    virtual void BeforeStep() {}
    // The joint must be remade (anchors or kind changed).
    void MarkDirty();
    b2Joint* joint_ = nullptr;
    // True until the joint is first made with its current connected body:
    // angles measured "since the joint was made" start from then.
    bool freshConnection_ = true;

  private:
    friend struct detail::WorldImpl;
    bool Build();
    void Release();

    std::unique_ptr<detail::PhysicsUserData> userData_;
    Ref<Rigidbody2D> connectedBody_;
    bool hadConnectedBody_ = false;
    Vector2 anchor_;
    Vector2 connectedAnchor_;
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
    detail::WorldImpl* world_ = nullptr;
    bool queued_ = false;
    size_t registryIndex_ = 0;
};

}  // namespace engine
