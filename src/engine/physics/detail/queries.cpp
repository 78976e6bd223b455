#include "engine/physics/detail/queries.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/user_data.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::detail {

namespace {

const b2BroadPhase& BroadPhase(const WorldImpl& w) {
    return w.world.GetContactManager().m_broadPhase;
}

const b2FixtureProxy* ProxyOf(const WorldImpl& w, int32 proxyId) {
    return static_cast<const b2FixtureProxy*>(BroadPhase(w).GetUserData(proxyId));
}

bool Accepts(const QueryFilter& f, const b2Fixture* fixture, const Collider2D* c) {
    if (!c) return false;
    if (fixture->IsSensor() && !f.triggers) return false;
    if (f.skipBody && fixture->GetBody() == f.skipBody) return false;
    const int layer = c->layer();
    if (layer < 0 || layer >= 32) return (f.mask & 1) != 0;
    return ((static_cast<unsigned>(f.mask) >> layer) & 1u) != 0;
}

// One hit per collider (its nearest), then nearest first, ties by age.
void SortHits(std::vector<RaycastHit2D>& hits) {
    auto byCollider = [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.collider != b.collider) return a.collider->id() < b.collider->id();
        return a.distance < b.distance;
    };
    std::sort(hits.begin(), hits.end(), byCollider);
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const RaycastHit2D& a, const RaycastHit2D& b) {
                               return a.collider == b.collider;
                           }),
               hits.end());
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->id() < b.collider->id();
    });
}

void SortColliders(std::vector<Collider2D*>& out) {
    std::sort(out.begin(), out.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->id() < b->id(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

struct PointCallback {
    const WorldImpl* w;
    const QueryFilter* f;
    b2Vec2 p;
    std::vector<Collider2D*>* out;
    bool QueryCallback(int32 proxyId) {
        const b2FixtureProxy* proxy = ProxyOf(*w, proxyId);
        const b2Fixture* fixture = proxy->fixture;
        Collider2D* c = ColliderOf(fixture);
        if (Accepts(*f, fixture, c) && fixture->TestPoint(p)) out->push_back(c);
        return true;
    }
};

struct RayCallback {
    const WorldImpl* w;
    const QueryFilter* f;
    b2Vec2 p1, p2;
    float length;
    bool firstOnly;
    std::vector<RaycastHit2D>* out;
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        const b2FixtureProxy* proxy = ProxyOf(*w, proxyId);
        const b2Fixture* fixture = proxy->fixture;
        Collider2D* c = ColliderOf(fixture);
        if (!Accepts(*f, fixture, c)) return input.maxFraction;
        b2RayCastOutput o;
        bool hit;
        if (fixture->GetType() == b2Shape::e_chain) {
            // Box2D casts chain segments from both sides; ours are solid one way only.
            b2EdgeShape edge;
            static_cast<const b2ChainShape*>(fixture->GetShape())
                ->GetChildEdge(&edge, proxy->childIndex);
            hit = edge.RayCast(&o, input, fixture->GetBody()->GetTransform(), 0);
        } else {
            hit = fixture->RayCast(&o, input, proxy->childIndex);
        }
        if (!hit) return input.maxFraction;
        RaycastHit2D h;
        h.collider = c;
        h.fraction = o.fraction;
        h.distance = o.fraction * length;
        h.point = FromB2(p1 + o.fraction * (p2 - p1));
        h.centroid = h.point;
        h.normal = FromB2(o.normal);
        out->push_back(h);
        return firstOnly ? o.fraction : input.maxFraction;
    }
};

struct CastCallback {
    const WorldImpl* w;
    const QueryFilter* f;
    const Caster* caster;
    b2AABB start;  // the caster's box at rest
    b2Vec2 motion;
    bool moving;
    Vector2 origin, dir;
    float distance;
    std::vector<RaycastHit2D>* out;

    bool QueryCallback(int32 proxyId) {
        const b2FixtureProxy* proxy = ProxyOf(*w, proxyId);
        const b2Fixture* fixture = proxy->fixture;
        Collider2D* c = ColliderOf(fixture);
        if (!Accepts(*f, fixture, c)) return true;
        if (moving) {
            // The caster's box swept along the motion must meet the candidate's box.
            b2AABB grown = proxy->aabb;
            b2Vec2 half = 0.5f * (start.upperBound - start.lowerBound);
            grown.lowerBound -= half;
            grown.upperBound += half;
            b2Vec2 centre = start.GetCenter();
            bool inside = centre.x >= grown.lowerBound.x && centre.x <= grown.upperBound.x &&
                          centre.y >= grown.lowerBound.y && centre.y <= grown.upperBound.y;
            if (!inside) {
                b2RayCastInput in{centre, centre + motion, 1.0f};
                b2RayCastOutput o;
                if (!grown.RayCast(&o, in)) return true;
            }
        }
        const b2Transform& xfA = fixture->GetBody()->GetTransform();
        const b2Shape* shapeA = fixture->GetShape();
        if (b2TestOverlap(shapeA, proxy->childIndex, caster->shape, caster->child, xfA,
                          caster->xf)) {
            if (!f->startInColliders) return true;
            b2DistanceInput di;
            di.proxyA.Set(shapeA, proxy->childIndex);
            di.proxyB.Set(caster->shape, caster->child);
            di.transformA = xfA;
            di.transformB = caster->xf;
            di.useRadii = false;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput d;
            b2Distance(&d, &cache, &di);
            RaycastHit2D h;
            h.collider = c;
            h.point = FromB2(d.pointA);
            h.normal = moving ? -dir : Vector2{};
            h.centroid = origin;
            out->push_back(h);
            return true;
        }
        if (!moving) return true;
        b2ShapeCastInput in;
        in.proxyA.Set(shapeA, proxy->childIndex);
        in.proxyB.Set(caster->shape, caster->child);
        in.transformA = xfA;
        in.transformB = caster->xf;
        in.translationB = motion;
        b2ShapeCastOutput o;
        if (!b2ShapeCast(&o, &in) || o.lambda > 1 || o.lambda < 0) return true;
        RaycastHit2D h;
        h.collider = c;
        h.fraction = o.lambda;
        h.distance = o.lambda * distance;
        h.point = FromB2(o.point);
        h.normal = FromB2(o.normal);
        h.centroid = origin + dir * h.distance;
        out->push_back(h);
        return true;
    }
};

struct OverlapCallback {
    const WorldImpl* w;
    const QueryFilter* f;
    const Caster* caster;
    std::vector<Collider2D*>* out;
    bool QueryCallback(int32 proxyId) {
        const b2FixtureProxy* proxy = ProxyOf(*w, proxyId);
        const b2Fixture* fixture = proxy->fixture;
        Collider2D* c = ColliderOf(fixture);
        if (!Accepts(*f, fixture, c)) return true;
        if (b2TestOverlap(fixture->GetShape(), proxy->childIndex, caster->shape, caster->child,
                          fixture->GetBody()->GetTransform(), caster->xf))
            out->push_back(c);
        return true;
    }
};

}  // namespace

void PointQuery(WorldImpl& w, Vector2 p, const QueryFilter& f, std::vector<Collider2D*>& out) {
    out.clear();
    if (!Finite(p)) return;
    w.FlushStructure();
    PointCallback cb{&w, &f, ToB2(p), &out};
    b2AABB box;
    box.lowerBound = ToB2(p) - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = ToB2(p) + b2Vec2(1e-4f, 1e-4f);
    BroadPhase(w).Query(&cb, box);
    SortColliders(out);
}

void Raycast(WorldImpl& w, Vector2 origin, Vector2 dir, float distance, const QueryFilter& f,
             bool firstOnly, std::vector<RaycastHit2D>& out) {
    out.clear();
    if (!Finite(origin) || !Finite(dir) || std::isnan(distance)) return;
    w.FlushStructure();
    distance = std::clamp(distance, 0.0f, 1e5f);
    const bool ray = distance > 0 && dir.SqrMagnitude() > 0;
    if (f.startInColliders) {
        static thread_local std::vector<Collider2D*> inside;
        PointQuery(w, origin, f, inside);
        for (Collider2D* c : inside) {
            RaycastHit2D h;
            h.collider = c;
            h.point = h.centroid = origin;
            h.normal = ray ? -dir : Vector2{};
            out.push_back(h);
        }
        if (firstOnly && !out.empty()) {
            out.resize(1);
            return;
        }
    }
    if (ray) {
        RayCallback cb{&w,       &f,        ToB2(origin), ToB2(origin + dir * distance),
                       distance, firstOnly, &out};
        b2RayCastInput in{cb.p1, cb.p2, 1.0f};
        BroadPhase(w).RayCast(&cb, in);
    }
    SortHits(out);
    if (firstOnly && out.size() > 1) out.resize(1);
}

void ShapeCast(WorldImpl& w, std::span<const Caster> casters, Vector2 origin, Vector2 dir,
               float distance, const QueryFilter& f, std::vector<RaycastHit2D>& out) {
    out.clear();
    if (!Finite(origin) || !Finite(dir) || std::isnan(distance)) return;
    w.FlushStructure();
    distance = std::clamp(distance, 0.0f, 1e5f);
    const bool moving = distance > 0 && dir.SqrMagnitude() > 0;
    const b2Vec2 motion = moving ? ToB2(dir * distance) : b2Vec2(0, 0);
    for (const Caster& caster : casters) {
        b2AABB start;
        caster.shape->ComputeAABB(&start, caster.xf, caster.child);
        b2AABB sweep = start;
        if (moving) {
            b2AABB end = start;
            end.lowerBound += motion;
            end.upperBound += motion;
            sweep.Combine(end);
        }
        CastCallback cb{&w, &f, &caster, start, motion, moving, origin, dir, distance, &out};
        BroadPhase(w).Query(&cb, sweep);
    }
    SortHits(out);
}

void Overlap(WorldImpl& w, std::span<const Caster> casters, const QueryFilter& f,
             std::vector<Collider2D*>& out) {
    out.clear();
    w.FlushStructure();
    for (const Caster& caster : casters) {
        b2AABB box;
        caster.shape->ComputeAABB(&box, caster.xf, caster.child);
        OverlapCallback cb{&w, &f, &caster, &out};
        BroadPhase(w).Query(&cb, box);
    }
    SortColliders(out);
}

}  // namespace engine::detail
