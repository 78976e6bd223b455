/*
 * Keeps a collider's settings and answers questions about its Box2D fixtures. Setters that change
 * the shape mark it dirty and queue it with the world, while friction and bounciness go straight
 * to the fixtures already built. Queries call FlushStructure first, so that fixtures_, body_ and
 * the contact lists are read after pending rebuilds. Touch, overlap and cast queries depend on
 * world_ and answer false or 0 while it is null.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/physics/collision2d.h"
#include "engine/physics/detail/queries.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

using detail::FromB2;
using detail::ToB2;

namespace {
// Ids start at 1, and the atomic increment gives colliders made on different threads distinct ids.
std::atomic<uint32_t> nextColliderId{1};

bool ColliderCounts(const Collider2D* other, const b2Fixture* otherFixture,
                    const ContactFilter2D& filter) {
    // Reads the sensor flag of the built fixture, not the collider's isTrigger setting.
    if (!filter.useTriggers && otherFixture->IsSensor()) return false;
    return !filter.IsFilteringLayerMask(other->layer());
}

// Calls f(other collider, other fixture) for every touching contact of c.
template <class F>
bool AnyTouching(const Collider2D* c, F&& f) {
    for (const b2Fixture* mine : c->fixtures()) {
        const b2Body* body = mine->GetBody();
        // Box2D keeps contacts per body, so this list also holds those of sibling colliders; for
        // them neither side is `mine` and `other` becomes null.
        for (const b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
            const b2Contact* contact = ce->contact;
            // A contact exists as soon as the bounding boxes overlap, so the shapes may still be
            // apart.
            if (!contact->IsTouching()) continue;
            const b2Fixture* fa = contact->GetFixtureA();
            const b2Fixture* fb = contact->GetFixtureB();
            const b2Fixture* other = fa == mine ? fb : fb == mine ? fa : nullptr;
            if (!other) continue;
            if (const Collider2D* oc = detail::ColliderOf(other); oc && f(oc, other)) return true;
        }
    }
    return false;
}

// Makes one entry per child, because a chain shape has a child for each edge: 5 open vertices give
// 4 entries. The entries are made from the fixtures' own shape pointers, so use them before the
// next rebuild.
std::vector<detail::Caster> CastersOf(const Collider2D* c) {
    std::vector<detail::Caster> out;
    for (const b2Fixture* f : c->fixtures()) {
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i)
            out.push_back({s, i, f->GetBody()->GetTransform()});
    }
    return out;
}
}  // namespace

Collider2D::Collider2D(const Collider2DDef& def)
    : def_(def),
      id_(nextColliderId.fetch_add(1)),
      userData_(std::make_unique<detail::PhysicsUserData>(
          detail::PhysicsUserData{detail::PhysicsUserData::Kind::Collider, nullptr, this})) {}

Collider2D::~Collider2D() {
    // Normally gone already (OnDisable); if not, leave quietly.
    if (world_) {
        detail::WorldImpl* w = world_;
        // Raised just around Unregister; the local `w` keeps the world reachable for the decrement
        // even if Unregister changes world_.
        ++w->muted;
        w->Unregister(this);
        --w->muted;
    }
}

void Collider2D::OnEnable() {
    detail::CurrentWorld().Register(this);
}

void Collider2D::OnDisable() {
    if (world_) world_->Unregister(this);
}

void Collider2D::MarkShapeDirty() {
    shapeDirty_ = true;
    if (world_) world_->QueueBuild(this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (def_.isTrigger == trigger) return;
    def_.isTrigger = trigger;
    MarkShapeDirty();
}

void Collider2D::SetOffset(Vector2 offset) {
    if (def_.offset == offset) return;
    def_.offset = offset;
    MarkShapeDirty();
}

void Collider2D::SetDensity(float density) {
    // NaN compares unequal to everything, so without the isfinite test it would pass as a new
    // density.
    if (def_.density == density || !std::isfinite(density)) return;
    def_.density = density;
    MarkShapeDirty();
}

void Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction)) return;
    def_.friction = friction;
    // Needs no rebuild. Fixtures get at least 0 while def_ keeps the value as given: -0.5 reads
    // back as -0.5 but acts as 0.
    for (auto* f : fixtures_) f->SetFriction(std::max(0.0f, friction));
}

void Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) return;
    def_.bounciness = bounciness;
    for (auto* f : fixtures_) f->SetRestitution(std::max(0.0f, bounciness));
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (world_) world_->FlushStructure();
    return body_;
}

int Collider2D::layer() const {
    return gameObject() ? gameObject()->layer() : 0;
}

Rect Collider2D::bounds() const {
    if (world_) world_->FlushStructure();
    bool any = false;
    b2AABB box;
    for (const b2Fixture* f : fixtures_) {
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i) {
            b2AABB a;
            s->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
            // `box` has no usable value until the first child is copied in, hence `any`. Boxes
            // reaching from (1, 2) to (4, 3) come out as x 1, y 2, width 3, height 1.
            if (!any)
                box = a;
            else
                box.Combine(a);
            any = true;
        }
    }
    if (!any) return {};
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    if (!other || !world_) return false;
    world_->FlushStructure();
    return AnyTouching(this,
                       [other](const Collider2D* oc, const b2Fixture*) { return oc == other; });
}

bool Collider2D::IsTouching(const ContactFilter2D& filter) const {
    if (!world_) return false;
    world_->FlushStructure();
    return AnyTouching(this, [&filter](const Collider2D* oc, const b2Fixture* of) {
        return ColliderCounts(oc, of, filter);
    });
}

bool Collider2D::IsTouching(const Collider2D* other, const ContactFilter2D& filter) const {
    if (!other || !world_) return false;
    world_->FlushStructure();
    return AnyTouching(this, [&](const Collider2D* oc, const b2Fixture* of) {
        return oc == other && ColliderCounts(oc, of, filter);
    });
}

bool Collider2D::IsTouchingLayers(int layerMask) const {
    // Starting from NoFilter lets triggers count, so only the layer decides.
    ContactFilter2D filter = ContactFilter2D::NoFilter();
    filter.SetLayerMask(layerMask);
    return IsTouching(filter);
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    if (!world_) return false;
    world_->FlushStructure();
    // Edge and chain shapes have no interior, so TestPoint is false for them.
    for (const b2Fixture* f : fixtures_)
        if (f->TestPoint(ToB2(point))) return true;
    return false;
}

int Collider2D::OverlapCollider(const ContactFilter2D& filter,
                                std::span<Collider2D*> results) const {
    if (!world_ || results.empty()) return 0;
    world_->FlushStructure();
    if (fixtures_.empty()) return 0;
    detail::QueryFilter qf;
    qf.mask = filter.useLayerMask ? filter.layerMask.value : ~0;
    qf.triggers = filter.useTriggers;
    // Skipping the body also keeps this collider out of its own results.
    qf.skipBody = fixtures_.front()->GetBody();
    auto casters = CastersOf(this);
    static thread_local std::vector<Collider2D*> found;
    detail::Overlap(*world_, casters, qf, found);
    // Results beyond the span are dropped: 7 found with room for 4 returns 4.
    const size_t n = std::min(found.size(), results.size());
    std::copy_n(found.begin(), n, results.begin());
    return static_cast<int>(n);
}

int Collider2D::Cast(Vector2 direction, const ContactFilter2D& filter,
                     std::span<RaycastHit2D> results, float distance) const {
    if (!world_ || results.empty()) return 0;
    world_->FlushStructure();
    if (fixtures_.empty()) return 0;
    detail::QueryFilter qf;
    qf.mask = filter.useLayerMask ? filter.layerMask.value : ~0;
    qf.triggers = filter.useTriggers;
    qf.startInColliders = true;
    qf.skipBody = fixtures_.front()->GetBody();
    const float len = direction.Magnitude();
    // A zero direction cannot be normalised, so it stays zero and the distance becomes 0, an
    // overlap test at rest. (3, 4) has length 5 and becomes (0.6, 0.8).
    Vector2 dir = len > 0 ? direction / len : Vector2{};
    auto casters = CastersOf(this);
    Vector2 origin = FromB2(fixtures_.front()->GetBody()->GetWorldCenter());
    static thread_local std::vector<RaycastHit2D> hits;
    detail::ShapeCast(*world_, casters, origin, dir, len > 0 ? distance : 0, qf, hits);
    const size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

// ------------------------------------------------------------- small types

Rigidbody2D* RaycastHit2D::rigidbody() const {
    // Can trigger a flush of the world, since attachedRigidbody settles the structure first.
    return collider ? collider->attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::transform() const {
    return collider ? &collider->transform() : nullptr;
}

GameObject* Collision2D::gameObject() const {
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

Transform* Collision2D::transform() const {
    // Reusing gameObject() makes the body's object win here too.
    GameObject* o = gameObject();
    return o ? &o->transform() : nullptr;
}

}  // namespace engine
