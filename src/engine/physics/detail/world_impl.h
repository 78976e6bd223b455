#pragma once
// The inside of PhysicsWorld: the Box2D world, the registries of the physics
// components, the contact book and the step. Engine code only.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/user_data.h"

namespace engine {
class Collider2D;
class Joint2D;
class Rigidbody2D;
struct Collision2D;
}  // namespace engine

namespace engine::detail {

// One touching collider pair. Box2D may report several contacts for a pair
// (a wheel on two chain segments); callbacks see the pair.
struct PairRecord {
    enum class State { PendingEnter, Reported, Limbo };
    uint64_t key = 0;
    Collider2D* a = nullptr;  // the collider with the smaller id
    Collider2D* b = nullptr;
    std::vector<b2Contact*> contacts;  // touching contacts
    State state = State::PendingEnter;
    uint32_t serial = 0;
    long enterStep = 0;
    bool trigger = false;
    b2Vec2 enterVelocityA{0, 0}, enterVelocityB{0, 0};  // at first touch, before the solver
    bool dead = false;
};

struct QueuedEvent {
    enum class Kind { Enter, Exit };
    Kind kind = Kind::Enter;
    bool trigger = false;
    uint64_t key = 0;
    uint32_t serial = 0;
    // Exit only: both sides as they were, and who is still there to hear it.
    Ref<Collider2D> a, b;
    Ref<GameObject> bodyA, bodyB;
    bool toA = true, toB = true;
};

struct WorldImpl final : b2ContactFilter, b2ContactListener, b2DestructionListener {
    WorldImpl();
    ~WorldImpl() override;

    b2World world;
    b2Body* anchorBody = nullptr;  // static; joints without a connected body hold on to it
    PhysicsUserData anchorData{PhysicsUserData::Kind::Anchor};
    std::array<uint32_t, 32> matrix{};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    long step = 0;
    int velocityIterations = 8, positionIterations = 3;

    // Registered (enabled) components, and those waiting to be built.
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::vector<Joint2D*> joints;
    std::vector<Rigidbody2D*> pendingBodies;
    std::vector<Collider2D*> pendingColliders;
    std::vector<Joint2D*> pendingJoints;
    std::vector<std::function<void()>> deferred;  // asked for while the world was locked
    // While above 0, callbacks wait (a component is being freed without its
    // hooks; nobody should be called from inside its destructor).
    int muted = 0;

    // ----------------------------------------------------------- life cycle
    void Register(Rigidbody2D* rb);
    void Unregister(Rigidbody2D* rb);
    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    void Register(Joint2D* j);
    void Unregister(Joint2D* j);
    void QueueBuild(Collider2D* c);
    void QueueBuild(Joint2D* j);
    // Builds whatever is waiting; cheap when nothing is.
    void FlushStructure();
    bool HasPending() const {
        return !pendingBodies.empty() || !pendingColliders.empty() || !pendingJoints.empty();
    }
    void Step(float dt);
    bool locked() const { return world.IsLocked(); }

    // Changes to a body that drop its contacts (type, simulated) go through here
    // so that contacts that resume are not reported as new.
    void ChangeBodyType(Rigidbody2D* rb, b2BodyType type);
    void ChangeSimulated(Rigidbody2D* rb, bool simulated);
    // Re-applies the matrix to every fixture (after a matrix change).
    void RefilterAll();

    Rigidbody2D* FindAttachedBody(const Collider2D* c) const;
    // Writes a body's pose to its object's transform.
    void WritePose(Rigidbody2D* rb);
    // Records the object's placement as matching its body now; `world` is its
    // world matrix when the caller has it at hand.
    void RememberSync(Rigidbody2D* rb);
    void RememberSync(Rigidbody2D* rb, const Affine& world);
    void ApplyMass(Rigidbody2D* rb);

    // --------------------------------------------------------------- queries
    bool LayerCollides(int a, int b) const;

    // ------------------------------------------------------- Box2D callbacks
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

  private:
    enum class EndMode { Normal, Rebuild, Leaving };
    // A parent's world matrix and its inverse, as a pose write needs them.
    struct ParentFrame {
        const GameObject* parent = nullptr;
        Affine world, inverse;
    };
    void WritePose(Rigidbody2D* rb, const ParentFrame* frame);

    template <class T>
    static void SwapRemove(std::vector<T*>& list, T* item);

    void BuildBody(Rigidbody2D* rb);
    void DestroyBody(Rigidbody2D* rb);
    void BuildFixtures(Collider2D* c);
    void DestroyFixtures(Collider2D* c, EndMode mode);
    void ForgetCollider(Collider2D* c);
    void SyncIn(float dt);
    bool TransformChanged(Rigidbody2D* rb, Affine& m) const;
    void SyncOut();
    void RestoreMoves();
    void ResolveLimbo();
    void FlushEvents();
    void DispatchStays();
    void Dispatch(QueuedEvent& e);
    void CompactPairs();
    PairRecord* FindPair(uint64_t key);
    void KillPair(PairRecord& rec);
    void QueueExit(PairRecord& rec, bool toA, bool toB);
    void FillCollision(const PairRecord& rec, Collision2D& forA, Collision2D& forB,
                       bool atEnter) const;

    std::vector<PairRecord> pairs_;
    std::unordered_map<uint64_t, size_t> pairIndex_;
    size_t deadPairs_ = 0;
    std::vector<uint64_t> limbo_;
    std::vector<QueuedEvent> events_;
    uint32_t nextSerial_ = 1;
    EndMode endMode_ = EndMode::Normal;
    uint32_t leavingId_ = 0;
    int dispatchDepth_ = 0;
    bool inStepDispatch_ = false;
    std::vector<Rigidbody2D*> writeOrder_, sorted_;
    std::vector<size_t> depthStarts_;
    std::vector<ParentFrame> parentFrames_;
};

// The current engine's world, made on first use.
WorldImpl& CurrentWorld();

// Runs `f(self)` after the step when the world is locked (answers true then).
template <class T, class F>
bool DeferIfLocked(WorldImpl* w, T* self, F&& f) {
    if (!w || !w->locked()) return false;
    w->deferred.push_back([ref = Ref<T>(self), fn = std::forward<F>(f)]() mutable {
        if (T* p = ref.get()) fn(p);
    });
    return true;
}

// std::remainder(x, 360.0f), the same to the bit, faster for |x| below 1e7.
float RemainderOfTurn(float x);

// The key of a collider pair.
inline uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

}  // namespace engine::detail
