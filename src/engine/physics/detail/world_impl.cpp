/*
 * Keeps a Box2D world in step with a tree of game objects. Registered bodies, colliders and joints
 * wait in pending lists until FlushStructure builds them, bodies first, then fixtures, then
 * joints. Step carries changed transforms in, advances Box2D, writes the poses of awake bodies
 * back and then delivers events. Box2D's contact callbacks only edit pair records and queue
 * events; game callbacks run from FlushEvents and DispatchStays, once the world is unlocked. Two
 * Box2D functions are also replaced here, and the sweep among them depends on state that Step sets
 * just around world.Step.
 */
#include "engine/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_timer.h>
#include <dlfcn.h>

#include "engine/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/detail/shape_builder.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

// Box2D times every step, and every island within it, for the profile that
// b2World::GetProfile reports; nothing here reads it, and those clock reads
// were a tenth of a physics step. The library calls its timer through the
// dynamic linker, so these definitions replace it: no clock, no time.
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0;
}

namespace {
// The outlines of the shapes of bullet bodies while a step runs continuous
// collision; empty otherwise.
std::vector<const b2Vec2*> bulletOutlines;
// True only while world.Step runs with a complete outline list. While false, the sweep below
// passes every pair on to the library, if it was found.
bool sweepingBullets = false;

using Sweep = void (*)(b2TOIOutput*, const b2TOIInput*);
// Looked up once at load: the sweep below is asked for every pair that
// touches a static body, many thousands of times a second.
const Sweep librarySweep =
    reinterpret_cast<Sweep>(dlsym(RTLD_NEXT, "_Z14b2TimeOfImpactP11b2TOIOutputPK10b2TOIInput"));

// Whether either outline belongs to a bullet; there are only ever a few.
inline bool EitherIsBullet(const b2Vec2* a, const b2Vec2* b) {
    // Addresses are compared, not coordinates, so the list must hold the very pointers that the
    // shapes lend to their proxies.
    const b2Vec2* const* p = bulletOutlines.data();
    const b2Vec2* const* end = p + bulletOutlines.size();
    for (; p != end; ++p)
        if (*p == a || *p == b) return true;
    return false;
}
}  // namespace

// Box2D sweeps every pair with a static or kinematic body for its time of
// impact, tanks on the ground among them, whenever continuous collision is on;
// only projectiles can pass through something in one step, so during a step
// only pairs with a bullet are swept, and the rest read as apart. The library
// calls this through the dynamic linker, as the timer above; the shapes
// are told apart by the outline a circle or polygon lends its proxy.
void b2TimeOfImpact(b2TOIOutput* output, const b2TOIInput* input) {
    // Separated with t at tMax tells Box2D that nothing is hit in this interval, so the pair
    // causes no sub-step. The same answer serves when no library sweep was found: calling through
    // the null pointer would crash.
    if (!librarySweep ||
        (sweepingBullets && !EitherIsBullet(input->proxyA.m_vertices, input->proxyB.m_vertices))) {
        output->state = b2TOIOutput::e_separated;
        output->t = input->tMax;
        return;
    }
    librarySweep(output, input);
}

namespace engine::detail {

namespace {

// Squared lengths of the two axes, their dot product and the determinant. Turning or moving the
// matrix changes none of them; scale, shear or a mirror does. Scale (2, 3) at any angle gives {4,
// 9, 0, 6}, and mirrored in x the last entry becomes -6.
std::array<float, 4> ShapeKeyOf(const Affine& m) {
    return {m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d, m.a * m.c + m.b * m.d,
            m.a * m.d - m.b * m.c};
}

// The tolerance is absolute near zero and relative for large entries: about 8e-5 around 1 and 4e-3
// around 100. A NaN makes the comparison false, so it reads as not moved.
bool ShapeKeyMoved(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    for (size_t i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 4e-5f * (1 + std::fabs(a[i]))) return true;
    return false;
}

// Static leaves the switch and shares the final return with any value outside the enum.
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            break;
    }
    return b2_staticBody;
}

// Counts ancestors, so a root has depth 0; SyncOut sorts by this.
int Depth(const GameObject* o) {
    int d = 0;
    for (const GameObject* p = o->parent(); p; p = p->parent()) ++d;
    return d;
}

// The local matrix of a transform, computed the way the object model does.
Affine LocalMatrixOf(const Transform& t) {
    // Scale applies first, then rotation, then translation. (a, b) is the turned x axis and (c, d)
    // the turned y axis: 90 degrees with scale (2, 3) gives (0, 2) and (-3, 0).
    float r = t.localRotation() * 0.017453292519943295f;
    float cs = std::cos(r), sn = std::sin(r);
    Vector3 s = t.localScale(), p = t.localPosition();
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

}  // namespace

// What std::remainder(x, 360) answers, without the library call for the
// angles met here (a spinning wheel's angle runs to many turns).
float RemainderOfTurn(float x) {
    if (std::fabs(x) <= 180.0f) return x;
    // Written as a negated comparison so that NaN goes to the library too, along with infinities
    // and very large angles.
    if (!(std::fabs(x) < 1e7f)) return std::remainder(x, 360.0f);
    // In double, x - 360 q is exact; the quotient is only a first guess.
    double q = std::nearbyint(static_cast<double>(x) / 360.0);
    // For 725 the quotient rounds to 2 and r is 5. For 540 the quotient 1.5 rounds to the even 2
    // and r is -180, as std::remainder gives.
    double r = static_cast<double>(x) - 360.0 * q;
    // A quotient that was rounded to the wrong side leaves r just past half a turn. q has to
    // follow the correction, because the tie below tests whether q is even.
    if (r > 180.0) {
        r -= 360.0;
        q += 1;
    } else if (r < -180.0) {
        r += 360.0;
        q -= 1;
    }
    // Half a turn exactly: the even multiple wins.
    if (std::fabs(r) == 180.0 && std::fmod(q, 2.0) != 0) r = -r;
    if (r == 0) r = std::copysign(0.0, x);  // a whole number of turns keeps x's sign
    return static_cast<float>(r);
}

namespace {

// Calls f on every active, enabled component of obj. During the physics step
// no component can be half torn down, so the plain list is safe; at other
// times (a collider destroyed at the end of the frame) only live ones count.
template <class F>
void ForEachReceiver(GameObject* obj, bool inStep, F&& f) {
    if (!obj) return;
    if (inStep) {
        // Size and element are read afresh on each turn, so the loop holds no iterator or count
        // from before a callback ran.
        for (size_t i = 0; i < obj->components().size(); ++i) {
            Component* c = obj->components()[i].get();
            if (c->isActiveAndEnabled()) f(c);
        }
        return;
    }
    // The enabled check comes right before each call, so a component that an earlier callback
    // switched off is passed over.
    for (Component* c : obj->GetComponents<Component>())
        if (c->isActiveAndEnabled()) f(c);
}

}  // namespace

// Looked up through the current engine on each call and not cached, so the answer follows a change
// of engine.
WorldImpl& CurrentWorld() {
    return Engine::Current().GetSystem<PhysicsWorld>().impl();
}

WorldImpl::WorldImpl() : world(b2Vec2(0, -9.81f)) {
    // This one object answers Box2D's filter, contact and destruction callbacks, which arrive in
    // the middle of calls on world. The handlers therefore only update records and queues.
    world.SetContactFilter(this);
    world.SetContactListener(this);
    world.SetDestructionListener(this);
    matrix = LayerTable::Get().Matrix();
    // A static body without fixtures, so it can touch nothing. The definition leaves it unrotated
    // at the origin, which makes its local coordinates equal to world coordinates.
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.userData.pointer = ToUserData(&anchorData);
    anchorBody = world.CreateBody(&bd);
}

WorldImpl::~WorldImpl() {
    // Components that outlive the world (never disabled) must not reach back.
    for (auto* rb : bodies) {
        // Only the pointers are cleared here. The Box2D objects belong to the world member and are
        // freed with it.
        rb->world_ = nullptr;
        rb->body_ = nullptr;
        rb->queued_ = false;
    }
    for (auto* c : colliders) {
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->staticBody_ = nullptr;
        c->fixtures_.clear();
        c->queued_ = false;
    }
    for (auto* j : joints) {
        j->world_ = nullptr;
        j->joint_ = nullptr;
        j->queued_ = false;
    }
    // The world member is destroyed after this body ends; with the listeners detached, its
    // teardown cannot call into records that are going away too.
    world.SetContactListener(nullptr);
    world.SetDestructionListener(nullptr);
}

// ------------------------------------------------------------ registration

template <class T>
void WorldImpl::SwapRemove(std::vector<T*>& list, T* item) {
    // Removal takes constant time but does not keep the order: the last item fills the hole and
    // learns its new index. Taking B from A, B, C, D leaves A, D, C with D at index 1. The check
    // keeps a stale index from removing someone else's entry.
    size_t index = item->registryIndex_;
    if (index < list.size() && list[index] == item) {
        list[index] = list.back();
        list[index]->registryIndex_ = index;
        list.pop_back();
    }
}

// Only puts the body on the lists; the b2Body is made by FlushStructure, so this can be called
// while Box2D is locked. A body that already has a world is left alone.
void WorldImpl::Register(Rigidbody2D* rb) {
    if (rb->world_) return;
    rb->world_ = this;
    rb->registryIndex_ = bodies.size();
    bodies.push_back(rb);
    rb->queued_ = true;
    pendingBodies.push_back(rb);
}

void WorldImpl::Unregister(Rigidbody2D* rb) {
    if (rb->world_ != this) return;
    // The pending list holds plain pointers, so the entry has to go before the component can.
    std::erase(pendingBodies, rb);
    rb->queued_ = false;
    if (rb->body_) {
        // The live velocity goes back into the definition, from which BuildBody starts, so a body
        // that is registered again carries on at the same speed. The definition keeps degrees,
        // Box2D radians.
        rb->def_.velocity = FromB2(rb->body_->GetLinearVelocity());
        rb->def_.angularVelocity = rb->body_->GetAngularVelocity() * kRadToDeg;
        DestroyBody(rb);
    }
    rb->moveTarget_.reset();
    rb->moveRotation_.reset();
    rb->moving_ = false;
    SwapRemove(bodies, rb);
    rb->world_ = nullptr;
    FlushEvents();
}

void WorldImpl::Register(Collider2D* c) {
    if (c->world_) return;
    // Must be set before QueueBuild, which turns away colliders of another world or of none.
    c->world_ = this;
    c->registryIndex_ = colliders.size();
    colliders.push_back(c);
    QueueBuild(c);
}

void WorldImpl::Unregister(Collider2D* c) {
    if (c->world_ != this) return;
    std::erase(pendingColliders, c);
    c->queued_ = false;
    // The order matters. Ending the contacts queues exits that read body_, so body_ is cleared
    // only afterwards. ForgetCollider then handles pairs that wait in limbo: they have no contact
    // left, so destroying fixtures cannot end them.
    DestroyFixtures(c, EndMode::Leaving);
    ForgetCollider(c);
    if (c->staticBody_) {
        world.DestroyBody(c->staticBody_);
        c->staticBody_ = nullptr;
    }
    c->body_ = nullptr;
    SwapRemove(colliders, c);
    c->world_ = nullptr;
    // Tells the other colliders of the exits right away, unless the world is locked or events are
    // already being delivered; then they stay queued.
    FlushEvents();
}

void WorldImpl::Register(Joint2D* j) {
    if (j->world_) return;
    j->world_ = this;
    j->registryIndex_ = joints.size();
    joints.push_back(j);
    QueueBuild(j);
}

void WorldImpl::Unregister(Joint2D* j) {
    if (j->world_ != this) return;
    std::erase(pendingJoints, j);
    j->queued_ = false;
    j->Release();
    SwapRemove(joints, j);
    j->world_ = nullptr;
}

// The dirty flag is set even when nothing is queued. queued_ keeps a collider from standing in the
// pending list twice.
void WorldImpl::QueueBuild(Collider2D* c) {
    c->shapeDirty_ = true;
    if (c->queued_ || c->world_ != this) return;
    c->queued_ = true;
    pendingColliders.push_back(c);
}

void WorldImpl::QueueBuild(Joint2D* j) {
    if (j->queued_ || j->world_ != this) return;
    j->queued_ = true;
    pendingJoints.push_back(j);
}

void WorldImpl::FlushStructure() {
    // Box2D does not allow bodies, fixtures or joints to be created or destroyed while it is
    // stepping, so pending work stays listed until a later call.
    if (locked() || !HasPending()) return;
    // Building can queue more building: a new body queues the colliders below it and the joints
    // that are not built. The limit of 8 rounds ends a cycle of items that keep queueing each
    // other; what is left waits for the next flush.
    for (int guard = 0; guard < 8 && HasPending(); ++guard) {
        // The list is moved out first, so that anything queued during the walk lands in a fresh
        // list and does not disturb this loop.
        auto pb = std::move(pendingBodies);
        pendingBodies.clear();
        for (auto* rb : pb) {
            if (!rb->queued_) continue;
            rb->queued_ = false;
            if (rb->world_ == this && !rb->body_) BuildBody(rb);
        }
        // Taken only after the bodies are built, so colliders queued by BuildBody are handled in
        // this same round.
        auto pc = std::move(pendingColliders);
        pendingColliders.clear();
        for (auto* c : pc) {
            if (!c->queued_) continue;
            c->queued_ = false;
            if (c->world_ != this) continue;
            // Rebuild mode parks reported touches in limbo, so replacing a shape does not by
            // itself send an exit and a new enter.
            DestroyFixtures(c, EndMode::Rebuild);
            BuildFixtures(c);
        }
        // Mass waits until all fixtures of the round exist, since several colliders may share a
        // body, and comes before the joints are built.
        for (auto* rb : bodies)
            if (rb->massDirty_ && rb->body_) ApplyMass(rb);
        auto pj = std::move(pendingJoints);
        pendingJoints.clear();
        for (auto* j : pj) {
            if (!j->queued_) continue;
            j->queued_ = false;
            if (j->world_ == this && !j->joint_) j->Build();
        }
    }
    FlushEvents();
}

// The nearest body wins, starting with the collider's own object and going up. A Rigidbody2D that
// is not registered in this world is passed over, so the collider attaches to the next one above
// or, with null, to scenery.
Rigidbody2D* WorldImpl::FindAttachedBody(const Collider2D* c) const {
    for (GameObject* o = c->gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->world_ == this)
                return rb;
    return nullptr;
}

// ------------------------------------------------------------------ bodies

void WorldImpl::BuildBody(Rigidbody2D* rb) {
    const Affine m = rb->transform().LocalToWorld();
    Pose pose = PoseOf(m);
    if (!Finite(pose.p) || !std::isfinite(pose.angle)) {
        Log::Errorf(
            "Rigidbody2D on '{}': its object's placement is not finite; body made at the origin",
            rb->name());
        pose = {};
    }
    const Rigidbody2DDef& d = rb->def_;
    b2BodyDef bd;
    bd.type = ToB2(d.bodyType);
    bd.position = ToB2(pose.p);
    bd.angle = pose.angle;
    // A velocity that is not finite is ignored and the body starts at rest, which is the
    // definition's default.
    if (Finite(d.velocity)) bd.linearVelocity = ToB2(d.velocity);
    if (std::isfinite(d.angularVelocity)) bd.angularVelocity = d.angularVelocity * kDegToRad;
    // With 0 as the first argument, std::max also turns NaN into 0, because 0 < NaN is false.
    bd.linearDamping = std::max(0.0f, d.drag);
    bd.angularDamping = std::max(0.0f, d.angularDrag);
    bd.fixedRotation = d.freezeRotation;
    bd.bullet = d.collisionDetection == CollisionDetectionMode2D::Continuous;
    bd.gravityScale = d.gravityScale;
    bd.enabled = d.simulated;
    // Box2D keeps this as a bare address, so the user data must live at least as long as the body.
    bd.userData.pointer = ToUserData(rb->userData_.get());
    rb->body_ = world.CreateBody(&bd);
    // Records the placement just used; otherwise the next SyncIn would take it for a move by game
    // code and teleport the body.
    RememberSync(rb);
    // The body has no fixtures yet, so its mass can only be worked out after the colliders queued
    // below are built.
    rb->massDirty_ = true;
    // Colliders below may now belong to this body, and joints may be complete.
    for (auto* c : colliders)
        if (c->transform().IsChildOf(&rb->transform())) QueueBuild(c);
    for (auto* j : joints)
        if (!j->joint_) QueueBuild(j);
}

void WorldImpl::DestroyBody(Rigidbody2D* rb) {
    // Colliders that stay fall back to the next body up or the scenery; their
    // contacts are kept open until the next step shows whether they resume.
    for (auto* c : colliders)
        if (c->body_ == rb) {
            // Fixtures go first and in Rebuild mode. Left to world.DestroyBody, their contacts
            // would end in Normal mode and queue exits at once.
            DestroyFixtures(c, EndMode::Rebuild);
            c->body_ = nullptr;
            QueueBuild(c);
        }
    world.DestroyBody(rb->body_);  // joints say goodbye and wait to be remade
    rb->body_ = nullptr;
}

void WorldImpl::ApplyMass(Rigidbody2D* rb) {
    // Cleared even when the body is not dynamic and nothing is computed; ChangeBodyType sets it
    // again when the type changes.
    rb->massDirty_ = false;
    b2Body* b = rb->body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    // Starts from the mass, centre and inertia that the fixtures' densities give. With automatic
    // mass, or a set mass that is zero, negative or not finite, this result stands.
    b->ResetMassData();
    if (rb->def_.useAutoMass) return;
    float m = rb->def_.mass;
    if (!(m > 0) || !std::isfinite(m)) return;
    b2MassData md;
    // If the fixtures give mass 2 and inertia 6 and the definition asks for 5, the inertia becomes
    // 15. Without any mass from the fixtures there is no ratio to scale by, so the inertia is 0
    // and torque does not turn the body.
    b->GetMassData(&md);
    // Inertia in proportion: both terms of the inertia about the origin scale
    // with the mass when the shape stays the same.
    if (md.mass > 0)
        md.I *= m / md.mass;
    else
        md.I = 0;
    md.mass = m;
    b->SetMassData(&md);
}

void WorldImpl::ChangeBodyType(Rigidbody2D* rb, b2BodyType type) {
    if (!rb->body_ || rb->body_->GetType() == type) return;
    // SetType destroys the body's contacts inside the call. In Rebuild mode the reported ones go
    // to limbo and can resume in the next step without an exit.
    endMode_ = EndMode::Rebuild;
    rb->body_->SetType(type);
    endMode_ = EndMode::Normal;
    // SetType has recomputed the mass from the densities, so a mass set in the definition must be
    // applied again.
    rb->massDirty_ = true;
    ApplyMass(rb);
    FlushEvents();
}

void WorldImpl::ChangeSimulated(Rigidbody2D* rb, bool simulated) {
    if (!rb->body_ || rb->body_->IsEnabled() == simulated) return;
    // Disabling destroys the contacts while the end mode is Normal, so both sides are told of the
    // exit by the flush below.
    rb->body_->SetEnabled(simulated);
    FlushEvents();
}

// Refilter only marks the contacts and proxies; ShouldCollide is asked again, with the new matrix,
// during the next step.
void WorldImpl::RefilterAll() {
    for (auto* c : colliders)
        for (auto* f : c->fixtures_) f->Refilter();
}

// --------------------------------------------------------------- fixtures

void WorldImpl::BuildFixtures(Collider2D* c) {
    Rigidbody2D* rb = FindAttachedBody(c);
    if (rb && !rb->body_) {
        // Its body is still waiting; the body's build queues us again.
        c->body_ = nullptr;
        return;
    }
    const Affine mc = c->transform().LocalToWorld();
    Affine mb;
    b2Body* target;
    if (rb) {
        mb = c->gameObject() == rb->gameObject() ? mc : rb->transform().LocalToWorld();
        target = rb->body_;
        // The collider was scenery and now hangs on a rigidbody, so the static body of its own is
        // no longer needed.
        if (c->staticBody_) {
            world.DestroyBody(c->staticBody_);
            c->staticBody_ = nullptr;
        }
    } else {
        mb = mc;
        Pose p = PoseOf(mc);
        if (!Finite(p.p) || !std::isfinite(p.angle)) p = {};
        // Each collider without a rigidbody owns one static body. A rebuild keeps that body and
        // only moves it.
        if (!c->staticBody_) {
            b2BodyDef bd;
            bd.type = b2_staticBody;
            bd.position = ToB2(p.p);
            bd.angle = p.angle;
            bd.userData.pointer = ToUserData(c->userData_.get());
            c->staticBody_ = world.CreateBody(&bd);
        } else {
            c->staticBody_->SetTransform(ToB2(p.p), p.angle);
        }
        // SyncIn compares against this to notice when scenery has been moved.
        c->synced_ = mc;
        target = c->staticBody_;
    }
    c->body_ = rb;
    // From here to shapeDirty_ the state behind this build is recorded; SyncIn compares scale,
    // relative placement, parent and layer with it to decide whether the fixtures are out of date.
    c->builtShape_ = ShapeKeyOf(mb);
    c->builtRel_ =
        c->gameObject() == (rb ? rb->gameObject() : c->gameObject()) ? Affine{} : mb.Inverse() * mc;
    c->builtParent_ = c->gameObject()->parent();
    // The copy in the user data is the one ShouldCollide reads, so both have to change together.
    c->builtLayer_ = c->userData_->layer = c->layer();
    c->shapeDirty_ = false;

    Pose bp = PoseOf(mb);
    // Box2D bodies have no scale, so it has to go into the shape's points: collider coordinates go
    // to world space, then into the body's unscaled frame. On an object at (10, 0) with scale 2,
    // the local point (1, 0) is at world (12, 0) and becomes (2, 0).
    ShapeBuilder sb(RigidMatrix(bp.p, bp.angle).Inverse() * mc);
    c->BuildShape(sb);
    // Warns once per collider, or a bad shape on a moving or scaling object would fill the log
    // with each rebuild.
    if (sb.rejected && !c->warned_) {
        c->warned_ = true;
        Log::Warningf(
            "Collider on '{}': part of its shape is unusable (too few distinct points, "
            "a crossing outline or values that are not finite) and was left out",
            c->name());
    }
    b2FixtureDef fd;
    fd.density = std::max(0.0f, c->def_.density);
    fd.friction = std::max(0.0f, c->def_.friction);
    fd.restitution = std::max(0.0f, c->def_.bounciness);
    fd.isSensor = c->def_.isTrigger;
    fd.userData.pointer = ToUserData(c->userData_.get());
    // CreateFixture clones the shape, so passing a temporary, and reusing fd for the next one, is
    // fine.
    auto add = [&](const b2Shape& s) {
        fd.shape = &s;
        c->fixtures_.push_back(target->CreateFixture(&fd));
    };
    for (auto& s : sb.circles) add(s);
    for (auto& s : sb.polygons) add(s);
    for (auto& s : sb.edges) add(s);
    for (auto& ch : sb.chains) {
        b2ChainShape s;
        const int n = static_cast<int>(ch.points.size());
        if (ch.loop) {
            s.CreateLoop(ch.points.data(), n);
        } else {
            // Neighbours beyond the two ends continue the outer segments straight on: for (0, 0),
            // (1, 0) they are (-1, 0) and (2, 0). An open chain needs at least two points here,
            // since each end reads the one beside it.
            b2Vec2 prev = ch.points[0] + (ch.points[0] - ch.points[1]);
            b2Vec2 next = ch.points[n - 1] + (ch.points[n - 1] - ch.points[n - 2]);
            s.CreateChain(ch.points.data(), n, prev, next);
        }
        add(s);
    }
    if (rb) rb->massDirty_ = true;
    // A sleeping body would not take notice of its new shape until something else woke it.
    if (target->GetType() != b2_staticBody) target->SetAwake(true);
}

void WorldImpl::DestroyFixtures(Collider2D* c, EndMode mode) {
    if (c->fixtures_.empty()) return;
    // DestroyFixture calls EndContact before it returns, and these two fields are how EndContact
    // learns why the contact ended and which collider is going.
    endMode_ = mode;
    leavingId_ = c->id_;
    // Box2D does not report fixtures destroyed one at a time to SayGoodbye, so the list does not
    // change under this loop.
    for (auto* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
    c->fixtures_.clear();
    // Back to Normal at once, so that contacts ending by themselves during a step are reported as
    // ordinary exits.
    endMode_ = EndMode::Normal;
    if (c->body_) c->body_->massDirty_ = true;
}

void WorldImpl::ForgetCollider(Collider2D* c) {
    // The keys stay in limbo_ after their pairs are killed; ResolveLimbo no longer finds a record
    // for them and moves on.
    for (uint64_t key : limbo_) {
        PairRecord* rec = FindPair(key);
        if (!rec || rec->dead || (rec->a != c && rec->b != c)) continue;
        // Only the side that is not c is told.
        QueueExit(*rec, rec->a != c, rec->b != c);
        KillPair(*rec);
    }
}

// ------------------------------------------------------------------- step

void WorldImpl::Step(float dt) {
    // Refuses zero, negative, infinite and, through the negated comparison, NaN steps; SyncIn
    // divides by dt.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    FlushStructure();
    SyncIn(dt);
    // Box2D's time-of-impact pass costs most of a step once tanks roll on
    // the ground, yet only fast projectiles (bodies marked as bullets) could
    // pass through something thin within one step; run it only while one
    // of them is moving.
    bool fastBullet = false;
    // Stops at the first bullet that is awake, enabled and moving; one is enough to need the pass.
    for (b2Body* b = world.GetBodyList(); b && !fastBullet; b = b->GetNext())
        fastBullet = b->IsBullet() && b->IsAwake() && b->IsEnabled() &&
                     b->GetLinearVelocity().LengthSquared() > 0;
    world.SetContinuousPhysics(fastBullet);
    // And then only for the pairs with a bullet (see b2TimeOfImpact above).
    bulletOutlines.clear();
    bool onlyBullets = fastBullet;
    if (onlyBullets)
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
            // All bullets are listed, not just the moving ones, so a pair with a bullet at rest is
            // swept as well.
            if (!b->IsBullet()) continue;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                b2Shape* shape = f->GetShape();
                if (shape->GetType() == b2Shape::e_circle)
                    bulletOutlines.push_back(&static_cast<b2CircleShape*>(shape)->m_p);
                else if (shape->GetType() == b2Shape::e_polygon)
                    bulletOutlines.push_back(static_cast<b2PolygonShape*>(shape)->m_vertices);
                else
                    onlyBullets = false;  // an outline a proxy copies: sweep every pair
            }
        }
    sweepingBullets = onlyBullets;
    world.Step(dt, velocityIterations, positionIterations);
    // Switched off right away: the outline pointers lead into shapes that may be destroyed before
    // the next step.
    sweepingBullets = false;
    // Counted before events go out, so a pair entered now gets enterStep equal to step, and
    // DispatchStays holds back its first stay until the next step.
    ++step;
    if (!deferred.empty()) {
        // Moved out before running, so work that adds more work does not change the list being
        // walked; the additions wait for the next step.
        auto work = std::move(deferred);
        deferred.clear();
        for (auto& f : work) f();
    }
    // Velocities are put right and poses written before any event goes out, so callbacks see the
    // finished state of the step.
    RestoreMoves();
    SyncOut();
    // The step has given rebuilt contacts the chance to begin again; pairs still without one have
    // really parted.
    ResolveLimbo();
    inStepDispatch_ = true;
    FlushEvents();
    // While this is raised, FlushEvents returns at once, so exits caused by a stay callback wait
    // for the flush after the loop and do not run in the middle of it.
    ++dispatchDepth_;
    DispatchStays();
    --dispatchDepth_;
    FlushEvents();
    inStepDispatch_ = false;
    // Comes last because it moves records, to which the dispatching above holds references.
    CompactPairs();
}

void WorldImpl::SyncIn(float dt) {
    for (auto* rb : bodies) {
        b2Body* body = rb->body_;
        if (!body) continue;
        Affine m;
        if (TransformChanged(rb, m)) {
            // Moved by game code (or by a parent): teleport.
            Pose p = PoseOf(m);
            if (Finite(p.p) && std::isfinite(p.angle)) {
                body->SetTransform(ToB2(p.p), Unwrap(p.angle, body->GetAngle()));
                if (body->GetType() != b2_staticBody) body->SetAwake(true);
            }
            RememberSync(rb, m);
        }
        if (rb->moveTarget_ || rb->moveRotation_) {
            // The body's own velocity is put aside, because a move works by replacing it for one
            // step. RestoreMoves uses these values to bring it back.
            rb->savedVelocity_ = FromB2(body->GetLinearVelocity());
            rb->savedAngularVelocity_ = body->GetAngularVelocity();
            b2Vec2 v = body->GetLinearVelocity();
            float w = body->GetAngularVelocity();
            // The velocity that covers the way in exactly one step: 0.1 units with dt 0.02 gives 5
            // units per second. Without a target the body keeps its own linear velocity.
            if (rb->moveTarget_) v = (1.0f / dt) * (ToB2(*rb->moveTarget_) - body->GetPosition());
            if (rb->moveRotation_) w = (*rb->moveRotation_ * kDegToRad - body->GetAngle()) / dt;
            body->SetLinearVelocity(v);
            body->SetAngularVelocity(w);
            body->SetAwake(true);
            rb->moveVelocity_ = FromB2(v);
            rb->moveAngularVelocity_ = w;
            // A move request lasts for one step; moving_ tells RestoreMoves that there is
            // something to undo.
            rb->moveTarget_.reset();
            rb->moveRotation_.reset();
            rb->moving_ = true;
        }
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider2D* c = colliders[i];
        // Queued colliders are left to FlushStructure, and one with neither kind of body has not
        // been built.
        if (c->queued_ || (!c->body_ && !c->staticBody_)) continue;
        const int layer = c->layer();
        // A new layer changes only what the fixtures may touch, so refiltering is enough and the
        // shapes stay.
        if (layer != c->builtLayer_) {
            c->builtLayer_ = c->userData_->layer = layer;
            for (auto* f : c->fixtures_) f->Refilter();
        }
        // Under another parent the collider may belong to a different rigidbody, which
        // BuildFixtures looks up again.
        bool rebuild = c->gameObject()->parent() != c->builtParent_;
        Affine mb;
        if (c->body_) {
            // Relies on the loop above having refreshed synced_ for each body that was moved.
            mb = c->body_->synced_;
        } else {
            const Affine mc = c->transform().LocalToWorld();
            // Scenery that only moves or turns keeps its fixtures; its static body is placed anew.
            if (!SameMatrix(mc, c->synced_)) {
                Pose p = PoseOf(mc);
                if (Finite(p.p) && std::isfinite(p.angle))
                    c->staticBody_->SetTransform(ToB2(p.p), p.angle);
                c->synced_ = mc;
            }
            mb = c->synced_;
        }
        // Moving or turning leaves the key alone, so this catches changes of scale, shear or
        // mirroring, which are baked into the shape's points.
        rebuild = rebuild || ShapeKeyMoved(ShapeKeyOf(mb), c->builtShape_);
        // A collider on a child object can also shift against its body while the body's own matrix
        // stays the same.
        if (!rebuild && c->body_ && c->gameObject() != c->body_->gameObject())
            rebuild = ShapeMoved(mb.Inverse() * c->transform().LocalToWorld(), c->builtRel_);
        if (rebuild) {
            DestroyFixtures(c, EndMode::Rebuild);
            BuildFixtures(c);
        }
    }
    // Rebuilt fixtures have marked their bodies, and the step needs the new masses.
    for (auto* rb : bodies)
        if (rb->massDirty_ && rb->body_) ApplyMass(rb);
    // Joints come last, when poses, fixtures and masses are settled for this step.
    for (auto* j : joints)
        if (j->joint_) j->BeforeStep();
}

void WorldImpl::RestoreMoves() {
    for (auto* rb : bodies) {
        if (!rb->moving_) continue;
        // Only the difference the step made is kept. With an own velocity of 1, a move at 5 and
        // 4.5 after the step, the body goes on at 4.5 - 5 + 1 = 0.5.
        rb->moving_ = false;
        b2Body* body = rb->body_;
        if (!body) continue;
        // Keep what the step itself did to the velocity; drop the move's part.
        b2Vec2 v = body->GetLinearVelocity() - ToB2(rb->moveVelocity_) + ToB2(rb->savedVelocity_);
        float w = body->GetAngularVelocity() - rb->moveAngularVelocity_ + rb->savedAngularVelocity_;
        body->SetLinearVelocity(v);
        body->SetAngularVelocity(w);
    }
}

bool WorldImpl::TransformChanged(Rigidbody2D* rb, Affine& m) const {
    const Transform& t = rb->transform();
    // For a root that was a root at the last sync, the raw local values tell the answer without
    // building a matrix. Comparing them exactly works because they were read from the transform
    // itself.
    if (rb->syncedIsRoot_ && !rb->gameObject()->parent()) {
        if (t.localPosition() == rb->syncedPos_ && t.localRotation() == rb->syncedRot_ &&
            t.localScale() == rb->syncedScale_)
            return false;
        m = t.LocalToWorld();
        return true;
    }
    // Under a parent the body can be moved by any ancestor, so the world matrix is compared.
    // Callers may rely on m only when the result is true.
    m = t.LocalToWorld();
    return !SameMatrix(m, rb->synced_);
}

void WorldImpl::RememberSync(Rigidbody2D* rb) {
    RememberSync(rb, rb->transform().LocalToWorld());
}

void WorldImpl::RememberSync(Rigidbody2D* rb, const Affine& world) {
    const Transform& t = rb->transform();
    rb->syncedIsRoot_ = rb->gameObject()->parent() == nullptr;
    rb->syncedPos_ = t.localPosition();
    rb->syncedRot_ = t.localRotation();
    rb->syncedScale_ = t.localScale();
    rb->synced_ = world;
}

void WorldImpl::WritePose(Rigidbody2D* rb) {
    WritePose(rb, nullptr);
}

void WorldImpl::WritePose(Rigidbody2D* rb, const ParentFrame* frame) {
    b2Body* body = rb->body_;
    const b2Vec2 p = body->GetPosition();
    const float angleDeg = body->GetAngle() * kRadToDeg;
    Transform& t = rb->transform();
    GameObject* parent = rb->gameObject()->parent();
    const Vector3 lp = t.localPosition();
    // Roots with a negative y scale take the longer way below, where the visual angle is worked
    // out from the matrix.
    if (!parent && t.localScale().y > 0) {
        // A root's visual angle is its local rotation, mirrored in x or not.
        t.SetLocalPosition({p.x, p.y, lp.z});
        t.SetLocalRotation(angleDeg);
        return;
    }
    ParentFrame own;
    if (!frame) {
        own.world = parent ? parent->transform().LocalToWorld() : Affine{};
        own.inverse = own.world.Inverse();
        frame = &own;
    }
    const Affine& pm = frame->world;
    // The body's position is in world space, the transform's is relative to the parent. z is not
    // simulated and keeps its value.
    const Vector2 local = frame->inverse.Apply({p.x, p.y});
    // Under a mirrored parent the visual angle runs against the local one.
    const float oldDeg = PoseOf(pm * LocalMatrixOf(t)).angle * kRadToDeg;
    // The sign of the determinant tells whether the parent mirrors.
    const float sign = pm.a * pm.d - pm.b * pm.c >= 0 ? 1.0f : -1.0f;
    // The shortest turn from the old visual angle to the new one: with the body at 370 degrees and
    // an old angle of 5, delta is 5 and not 365. Adding it to the local rotation keeps the full
    // turns already stored there.
    const float delta = RemainderOfTurn(angleDeg - oldDeg);
    t.SetLocalPosition({local.x, local.y, lp.z});
    t.SetLocalRotation(t.localRotation() + sign * delta);
}

void WorldImpl::SyncOut() {
    writeOrder_.clear();
    int maxDepth = 0;
    for (auto* rb : bodies) {
        b2Body* b = rb->body_;
        // Sleeping and static bodies have not moved, so their transforms are left alone. A
        // sleeping body below an awake one is not written either; its changed world matrix makes
        // the next SyncIn teleport it along.
        if (!b || b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
        rb->depth_ = Depth(rb->gameObject());
        maxDepth = std::max(maxDepth, rb->depth_);
        writeOrder_.push_back(rb);
    }
    const bool nested = maxDepth > 0;
    // Parents first, so a child is placed against its parent's new pose:
    // depths are small, so a counting sort, stable and without allocation
    // once the buffers have grown.
    if (nested) {
        // Slot d + 1 counts the bodies of depth d, so that after the running sum slot d is where
        // depth d starts. Depths 1, 0, 1 give counts 0, 1, 2 and starts 0, 1, 3; the root lands
        // first and the two children follow in their old order.
        depthStarts_.assign(static_cast<size_t>(maxDepth) + 2, 0);
        for (auto* rb : writeOrder_) ++depthStarts_[static_cast<size_t>(rb->depth_) + 1];
        for (size_t d = 1; d < depthStarts_.size(); ++d) depthStarts_[d] += depthStarts_[d - 1];
        sorted_.resize(writeOrder_.size());
        for (auto* rb : writeOrder_) sorted_[depthStarts_[static_cast<size_t>(rb->depth_)]++] = rb;
        writeOrder_.swap(sorted_);
    }
    // Bodies that share a parent (a unit's wheels) share its matrix: by the
    // time the first of them is written, everything above it has been.
    parentFrames_.clear();
    for (auto* rb : writeOrder_) {
        GameObject* parent = rb->gameObject()->parent();
        if (!parent) {
            WritePose(rb, nullptr);
            continue;
        }
        auto it = std::find_if(parentFrames_.begin(), parentFrames_.end(),
                               [parent](const ParentFrame& f) { return f.parent == parent; });
        // The iterator is used before the next push_back, which may move the frames to new memory.
        if (it == parentFrames_.end()) {
            ParentFrame f;
            f.parent = parent;
            f.world = parent->transform().LocalToWorld();
            f.inverse = f.world.Inverse();
            parentFrames_.push_back(f);
            it = parentFrames_.end() - 1;
        }
        WritePose(rb, &*it);
    }
    for (auto* rb : writeOrder_) {
        const Transform& t = rb->transform();
        if (!rb->gameObject()->parent() && t.localScale().y > 0) {
            // A root: remember its local values, and its matrix from the body's
            // own rotation (only compared with a tolerance).
            const b2Transform& xf = rb->body_->GetTransform();
            const Vector3 s = t.localScale();
            rb->syncedIsRoot_ = true;
            // Read back from the transform rather than taken from the body, so the exact
            // comparison in TransformChanged holds until something changes it.
            rb->syncedPos_ = t.localPosition();
            rb->syncedRot_ = t.localRotation();
            rb->syncedScale_ = s;
            rb->synced_ = {xf.q.c * s.x, xf.q.s * s.x, -xf.q.s * s.y, xf.q.c * s.y, xf.p.x, xf.p.y};
        } else {
            rb->syncedIsRoot_ = false;
            // Stores the matrix as it is after the parent's move, so the next SyncIn does not take
            // that move for one by game code.
            rb->synced_ = t.LocalToWorld();
        }
    }
}

// ---------------------------------------------------------------- contacts

bool WorldImpl::LayerCollides(int a, int b) const {
    // A layer outside 0 to 31 counts as layer 0, which also keeps the index and the shift in
    // range.
    if (a < 0 || a >= 32) a = 0;
    if (b < 0 || b >= 32) b = 0;
    // Bit b of row a decides, and row b is not consulted. The matrix has to be symmetric, or the
    // answer would depend on which fixture Box2D names first.
    return (matrix[static_cast<size_t>(a)] >> b) & 1u;
}

bool WorldImpl::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // Layers as of the step's start (refreshed in SyncIn): one load per side.
    const PhysicsUserData* a = UserData(fixtureA);
    const PhysicsUserData* b = UserData(fixtureB);
    // A fixture without user data collides with nothing.
    if (!a || !b) return false;
    return LayerCollides(a->layer, b->layer);
}

// Killed pairs are gone from the index, so what is found is live. The pointer holds only until
// pairs_ grows or is compacted.
PairRecord* WorldImpl::FindPair(uint64_t key) {
    auto it = pairIndex_.find(key);
    return it == pairIndex_.end() ? nullptr : &pairs_[it->second];
}

void WorldImpl::KillPair(PairRecord& rec) {
    if (rec.dead) return;
    // The record is marked and keeps its place, so indices and references to the others stay good
    // until CompactPairs. With the key erased, the same two colliders can begin a new record at
    // once.
    rec.dead = true;
    rec.contacts.clear();
    pairIndex_.erase(rec.key);
    ++deadPairs_;
}

void WorldImpl::QueueExit(PairRecord& rec, bool toA, bool toB) {
    if (rec.state == PairRecord::State::PendingEnter) return;  // never reported
    // The event carries its own copy of both sides, since callers kill the record right after. The
    // body objects are noted now because a collider may hang on another body by the time of
    // delivery.
    QueuedEvent e;
    e.kind = QueuedEvent::Kind::Exit;
    e.trigger = rec.trigger;
    e.a = rec.a;
    e.b = rec.b;
    e.bodyA = rec.a->body_ ? rec.a->body_->gameObject() : nullptr;
    e.bodyB = rec.b->body_ ? rec.b->body_->gameObject() : nullptr;
    e.toA = toA;
    e.toB = toB;
    events_.push_back(std::move(e));
}

void WorldImpl::BeginContact(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    // One record stands for two colliders, however many fixtures they have; further contacts
    // between them only join its list and send no second enter.
    const uint64_t key = PairKey(ca->id_, cb->id_);
    if (PairRecord* rec = FindPair(key)) {
        rec->contacts.push_back(contact);
        // A contact that resumes after a rebuild is the same touch.
        if (rec->state == PairRecord::State::Limbo) rec->state = PairRecord::State::Reported;
        return;
    }
    PairRecord rec;
    rec.key = key;
    // The lower id is side a, whichever order Box2D gives the fixtures in.
    rec.a = ca->id_ < cb->id_ ? ca : cb;
    rec.b = ca->id_ < cb->id_ ? cb : ca;
    rec.contacts.push_back(contact);
    rec.serial = nextSerial_++;
    rec.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    const bool aFirst = rec.a == ca;
    // Taken now because the solver is about to change them; callbacks should see the speed of the
    // impact.
    const b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocity();
    const b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocity();
    rec.enterVelocityA = aFirst ? va : vb;
    rec.enterVelocityB = aFirst ? vb : va;
    // The index is the place that the push_back below will fill.
    pairIndex_[key] = pairs_.size();
    QueuedEvent e;
    e.kind = QueuedEvent::Kind::Enter;
    e.trigger = rec.trigger;
    e.key = key;
    // The event refers to the record by key and serial, since a pointer would not survive pairs_
    // growing. The serial tells this touch from a later one between the same colliders.
    e.serial = rec.serial;
    pairs_.push_back(std::move(rec));
    events_.push_back(std::move(e));
}

void WorldImpl::EndContact(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    PairRecord* rec = FindPair(PairKey(ca->id_, cb->id_));
    if (!rec) return;
    auto it = std::find(rec->contacts.begin(), rec->contacts.end(), contact);
    if (it == rec->contacts.end()) return;
    *it = rec->contacts.back();
    rec->contacts.pop_back();
    // Other fixtures of the two colliders still touch, so the pair goes on.
    if (!rec->contacts.empty()) return;
    switch (endMode_) {
        case EndMode::Rebuild:
            // Wake both so the contact is looked at again in the next step.
            contact->GetFixtureA()->GetBody()->SetAwake(true);
            contact->GetFixtureB()->GetBody()->SetAwake(true);
            if (rec->state == PairRecord::State::Reported) {
                rec->state = PairRecord::State::Limbo;
                limbo_.push_back(rec->key);
            } else if (rec->state == PairRecord::State::PendingEnter) {
                // Its enter was never delivered, so there is nothing to keep open. If the contact
                // comes back, BeginContact starts a new record and a new enter.
                KillPair(*rec);
            }
            break;
        case EndMode::Leaving:
            // The collider that is being removed gets no exit; the other side does.
            QueueExit(*rec, rec->a->id_ != leavingId_, rec->b->id_ != leavingId_);
            KillPair(*rec);
            break;
        case EndMode::Normal:
            QueueExit(*rec, true, true);
            KillPair(*rec);
            break;
    }
}

void WorldImpl::SayGoodbye(b2Joint* joint) {
    PhysicsUserData* d = UserData(joint);
    if (!d || !d->joint) return;
    Joint2D* j = d->joint;
    // Box2D frees the joint itself while destroying its body, so the pointer must not be used
    // again. The component queues for a rebuild, should its bodies be there later.
    j->joint_ = nullptr;
    if (j->world_ == this) QueueBuild(j);
}

void WorldImpl::SayGoodbye(b2Fixture* fixture) {
    // Reached when a whole body is destroyed with fixtures still on it; dropping the pointer keeps
    // DestroyFixtures from using it.
    if (Collider2D* c = ColliderOf(fixture)) std::erase(c->fixtures_, fixture);
}

void WorldImpl::ResolveLimbo() {
    auto keys = std::move(limbo_);
    limbo_.clear();
    for (uint64_t key : keys) {
        PairRecord* rec = FindPair(key);
        // A pair may have resumed or been killed since its key was listed, and only those still in
        // limbo need a decision.
        if (!rec || rec->dead || rec->state != PairRecord::State::Limbo) continue;
        if (rec->contacts.empty()) {
            QueueExit(*rec, true, true);
            KillPair(*rec);
        } else {
            rec->state = PairRecord::State::Reported;
        }
    }
}

void WorldImpl::FillCollision(const PairRecord& rec, Collision2D& forA, Collision2D& forB,
                              bool atEnter) const {
    // Each side is handed the other one as collider and itself as otherCollider.
    forA.collider = rec.b;
    forA.otherCollider = rec.a;
    forA.rigidbody = rec.b->body_;
    forA.otherRigidbody = rec.a->body_;
    forB.collider = rec.a;
    forB.otherCollider = rec.b;
    forB.rigidbody = rec.a->body_;
    forB.otherRigidbody = rec.b->body_;
    // Points are worked out only if a callback asks for them.
    forA.pair_ = forB.pair_ = &rec;
    forA.firstOfPair_ = true;
    forB.firstOfPair_ = false;
    forA.resolved_ = forB.resolved_ = false;
    // Without a contact there is no body to read, so the relative velocity stays as constructed.
    if (rec.contacts.empty()) return;
    b2Vec2 va = rec.enterVelocityA, vb = rec.enterVelocityB;
    if (!atEnter) {
        b2Contact* first = rec.contacts.front();
        // The order of the fixtures in the contact need not match the record's a and b.
        const bool aIsFixtureA = ColliderOf(first->GetFixtureA()) == rec.a;
        va = (aIsFixtureA ? first->GetFixtureA() : first->GetFixtureB())
                 ->GetBody()
                 ->GetLinearVelocity();
        vb = (aIsFixtureA ? first->GetFixtureB() : first->GetFixtureA())
                 ->GetBody()
                 ->GetLinearVelocity();
    }
    // The other side's velocity as seen from this one: with a at 3 and b at -1 along x, forA gets
    // -4 and forB gets 4.
    forA.relativeVelocity = FromB2(vb - va);
    forB.relativeVelocity = FromB2(va - vb);
}

void WorldImpl::Dispatch(QueuedEvent& e) {
    const bool inStep = inStepDispatch_;
    if (e.kind == QueuedEvent::Kind::Exit) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        // If either collider is gone by now, the exit is dropped, since the callbacks need both.
        if (!a || !b) return;
        if (e.trigger) {
            if (e.toA) {
                ForEachReceiver(a->gameObject(), inStep,
                                [&](Component* c) { c->OnTriggerExit2D(b); });
                // The rigidbody's object hears of it too, unless the collider sits on that same
                // object, whose components would then be called twice.
                if (e.bodyA && e.bodyA.get() != a->gameObject())
                    ForEachReceiver(e.bodyA.get(), inStep,
                                    [&](Component* c) { c->OnTriggerExit2D(b); });
            }
            // Checked again, because a callback on the first side may have destroyed one of them.
            if (e.toB && e.a && e.b) {
                ForEachReceiver(b->gameObject(), inStep,
                                [&](Component* c) { c->OnTriggerExit2D(a); });
                if (e.bodyB && e.bodyB.get() != b->gameObject())
                    ForEachReceiver(e.bodyB.get(), inStep,
                                    [&](Component* c) { c->OnTriggerExit2D(a); });
            }
            return;
        }
        Collision2D forA, forB;
        forA.collider = b;
        forA.otherCollider = a;
        // The record is already dead, so the bodies come from the objects noted in the event.
        forA.rigidbody = e.bodyB ? e.bodyB->GetComponent<Rigidbody2D>() : nullptr;
        forA.otherRigidbody = e.bodyA ? e.bodyA->GetComponent<Rigidbody2D>() : nullptr;
        forB.collider = a;
        forB.otherCollider = b;
        forB.rigidbody = forA.otherRigidbody;
        forB.otherRigidbody = forA.rigidbody;
        if (e.toA) {
            ForEachReceiver(a->gameObject(), inStep,
                            [&](Component* c) { c->OnCollisionExit2D(forA); });
            if (e.bodyA && e.bodyA.get() != a->gameObject())
                ForEachReceiver(e.bodyA.get(), inStep,
                                [&](Component* c) { c->OnCollisionExit2D(forA); });
        }
        if (e.toB && e.a && e.b) {
            ForEachReceiver(b->gameObject(), inStep,
                            [&](Component* c) { c->OnCollisionExit2D(forB); });
            if (e.bodyB && e.bodyB.get() != b->gameObject())
                ForEachReceiver(e.bodyB.get(), inStep,
                                [&](Component* c) { c->OnCollisionExit2D(forB); });
        }
        return;
    }

    PairRecord* rec = FindPair(e.key);
    // Drops an enter whose pair ended before delivery, or whose key now belongs to a newer touch.
    if (!rec || rec->dead || rec->serial != e.serial ||
        rec->state != PairRecord::State::PendingEnter)
        return;
    // Set before any callback runs: if one ends the pair, QueueExit sees an enter that was
    // reported and sends the matching exit.
    rec->state = PairRecord::State::Reported;
    rec->enterStep = step;
    // These references and the event outlive changes made by the callbacks, so nothing below needs
    // to go through rec for them.
    Ref<Collider2D> ra(rec->a), rb(rec->b);
    Ref<GameObject> ba(rec->a->body_ ? rec->a->body_->gameObject() : nullptr);
    Ref<GameObject> bb(rec->b->body_ ? rec->b->body_->gameObject() : nullptr);
    Collision2D forA, forB;
    if (!e.trigger) FillCollision(*rec, forA, forB, true);
    // A side hears its enter only while its collider is in the world.
    auto live = [this](const Ref<Collider2D>& c) {
        return c && c->world_ == this && c->isActiveAndEnabled();
    };
    if (live(ra)) {
        Collider2D* other = rb.get();
        auto call = [&](Component* c) {
            if (e.trigger)
                c->OnTriggerEnter2D(other);
            else
                c->OnCollisionEnter2D(forA);
        };
        ForEachReceiver(ra->gameObject(), inStep, call);
        if (ba && ba.get() != ra->gameObject()) ForEachReceiver(ba.get(), inStep, call);
    }
    // Judged after the first side's callbacks, which may have disabled or removed this collider.
    // The other one only has to exist, as it is passed along as an argument.
    if (live(rb) && ra) {
        Collider2D* other = ra.get();
        auto call = [&](Component* c) {
            if (e.trigger)
                c->OnTriggerEnter2D(other);
            else
                c->OnCollisionEnter2D(forB);
        };
        ForEachReceiver(rb->gameObject(), inStep, call);
        if (bb && bb.get() != rb->gameObject()) ForEachReceiver(bb.get(), inStep, call);
    }
}

void WorldImpl::DispatchStays() {
    const size_t n = pairs_.size();
    for (size_t i = 0; i < n; ++i) {
        // Leaves out ended pairs, pairs in limbo or not yet entered, and those whose enter was
        // delivered in this same step.
        if (pairs_[i].dead || pairs_[i].state != PairRecord::State::Reported ||
            pairs_[i].enterStep >= step)
            continue;
        // Records neither move nor grow outside the step; a callback may end one.
        PairRecord& rec = pairs_[i];
        Collider2D* a = rec.a;
        Collider2D* b = rec.b;
        GameObject* ba = a->body_ ? a->body_->gameObject() : nullptr;
        GameObject* bb = b->body_ ? b->body_->gameObject() : nullptr;
        if (rec.trigger) {
            auto toA = [&](Component* c) { c->OnTriggerStay2D(b); };
            ForEachReceiver(a->gameObject(), true, toA);
            if (ba && ba != a->gameObject()) ForEachReceiver(ba, true, toA);
            // A callback on side a may have ended the pair; side b then gets an exit and no stay.
            if (rec.dead) continue;
            auto toB = [&](Component* c) { c->OnTriggerStay2D(a); };
            ForEachReceiver(b->gameObject(), true, toB);
            if (bb && bb != b->gameObject()) ForEachReceiver(bb, true, toB);
            continue;
        }
        Collision2D forA, forB;
        // A lasting touch reports the present velocities, not those noted when it began.
        FillCollision(rec, forA, forB, false);
        auto toA = [&](Component* c) { c->OnCollisionStay2D(forA); };
        ForEachReceiver(a->gameObject(), true, toA);
        if (ba && ba != a->gameObject()) ForEachReceiver(ba, true, toA);
        if (rec.dead) continue;
        auto toB = [&](Component* c) { c->OnCollisionStay2D(forB); };
        ForEachReceiver(b->gameObject(), true, toB);
        if (bb && bb != b->gameObject()) ForEachReceiver(bb, true, toB);
    }
}

void WorldImpl::FlushEvents() {
    // Callers need not check anything: while the world is locked, a dispatch is running or events
    // are muted, the queue is simply kept for a later flush.
    if (locked() || dispatchDepth_ > 0 || muted > 0 || events_.empty()) return;
    ++dispatchDepth_;
    // Callbacks may queue more; they are handled in this same pass.
    for (size_t i = 0; i < events_.size(); ++i) {
        // Moved out first, because a callback may queue events and so move the vector's storage.
        QueuedEvent e = std::move(events_[i]);
        Dispatch(e);
    }
    events_.clear();
    --dispatchDepth_;
}

void WorldImpl::CompactPairs() {
    // Waits for at least 64 dead records that make up half of the list: 64 dead of 100 are
    // cleared, while with 200 records it takes 100.
    if (deadPairs_ < 64 || deadPairs_ * 2 < pairs_.size()) return;
    // Erasing shifts the records that stay, so the index has to be built anew.
    std::erase_if(pairs_, [](const PairRecord& r) { return r.dead; });
    pairIndex_.clear();
    for (size_t i = 0; i < pairs_.size(); ++i) pairIndex_[pairs_[i].key] = i;
    deadPairs_ = 0;
}

}  // namespace engine::detail

namespace engine {

void Collision2D::Resolve() const {
    if (resolved_) return;
    // Marked before the work, so the points are gathered once at most, even when the pair has
    // ended and there are none.
    resolved_ = true;
    count_ = 0;
    const detail::PairRecord* rec = pair_;
    if (!rec || rec->dead) return;  // the pair ended during the callback
    for (b2Contact* ct : rec->contacts) {
        const int n = ct->GetManifold()->pointCount;
        // A touching contact can lack points, as one with a sensor does.
        if (n == 0) continue;
        b2WorldManifold wm;
        ct->GetWorldManifold(&wm);
        // Box2D's normal runs from its fixture A to B; ours from the other side toward this.
        b2Vec2 aToB = detail::ColliderOf(ct->GetFixtureA()) == rec->a ? wm.normal : -wm.normal;
        // The first of the pair is side a, so its normal must point from b to a, the reverse of
        // aToB.
        b2Vec2 normal = firstOfPair_ ? -aToB : aToB;
        // Points past kMaxContacts are left out, since points_ has a fixed size.
        for (int i = 0; i < n && count_ < kMaxContacts; ++i)
            points_[static_cast<size_t>(count_++)] = {detail::FromB2(wm.points[i]),
                                                      detail::FromB2(normal), wm.separations[i]};
    }
}

int Collision2D::contactCount() const {
    Resolve();
    return count_;
}

ContactPoint2D Collision2D::GetContact(int index) const {
    Resolve();
    // An index out of range gives an empty point, so asking for point 0 of a collision without
    // points is allowed.
    if (index < 0 || index >= count_) return {};
    return points_[static_cast<size_t>(index)];
}

Collision2D::Collision2D(const Collision2D& other) {
    *this = other;
}

Collision2D& Collision2D::operator=(const Collision2D& other) {
    if (this == &other) return *this;
    // The points must be gathered from the live pair now. The copy then holds them itself and
    // drops its pointer to the record, so it can be kept after the callback has returned.
    other.Resolve();
    collider = other.collider;
    otherCollider = other.otherCollider;
    rigidbody = other.rigidbody;
    otherRigidbody = other.otherRigidbody;
    relativeVelocity = other.relativeVelocity;
    pair_ = nullptr;
    firstOfPair_ = other.firstOfPair_;
    resolved_ = true;
    count_ = other.count_;
    points_ = other.points_;
    return *this;
}

}  // namespace engine
