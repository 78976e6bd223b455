/*
 * Finds the colliders that a ray, a swept circle, swept shapes, resting shapes or points meet in a
 * Box2D world. An entry point calls FlushStructure, then walks the broad phase with a small
 * callback struct that turns a proxy id into a fixture and its collider, filters it through
 * Accepts, runs the exact test and appends to the caller's vector. A collider can have several
 * fixtures or chain children, so raw results may name it more than once; SortHits and
 * SortColliders, or the circle sweep's own lookup, reduce that to one entry. Scratch storage is
 * thread_local and is reset before use, so it carries capacity from call to call but no results.
 */
#include "engine/physics/detail/queries.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/detail/conversions.h"
#include "engine/physics/detail/user_data.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::detail {

namespace {

// Goes past b2World's own query calls, which report fixtures only. The callbacks here need the
// proxy id, for the child index, the fat box and the visit stamps.
const b2BroadPhase& BroadPhase(const WorldImpl& w) {
    return w.world.GetContactManager().m_broadPhase;
}

// Box2D stores the fixture proxy as the broad phase's user data, so the cast holds for any id the
// tree reports. The pointer belongs to the fixture and dies with it.
const b2FixtureProxy* ProxyOf(const WorldImpl& w, int32 proxyId) {
    return static_cast<const b2FixtureProxy*>(BroadPhase(w).GetUserData(proxyId));
}

// The mask has one bit per layer: mask 5 (binary 101) lets through layers 0 and 2 and stops layer
// 1. A fixture with no collider behind it is refused first, so callers may use the collider freely
// once this returns true.
bool Accepts(const QueryFilter& f, const b2Fixture* fixture, const Collider2D* c) {
    if (!c) return false;
    if (fixture->IsSensor() && !f.triggers) return false;
    if (f.skipBody && fixture->GetBody() == f.skipBody) return false;
    const int layer = c->layer();
    // A layer outside 0..31 is judged as layer 0, because shifting a 32-bit value by a negative
    // amount or by 32 or more is undefined.
    if (layer < 0 || layer >= 32) return (f.mask & 1) != 0;
    return ((static_cast<unsigned>(f.mask) >> layer) & 1u) != 0;
}

// One hit per collider (its nearest), then nearest first, ties by age.
void SortHits(std::vector<RaycastHit2D>& hits) {
    // std::unique merges neighbours only and keeps the first of each run, so hits are grouped by
    // collider with the nearest leading. Hits A at 5, B at 2, A at 3 become A3, A5, B2, then A3,
    // B2, and the last sort gives B2, A3. This relies on ids differing between colliders.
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
    // The id tie-break makes the order independent of how the broad-phase tree happens to be
    // walked.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->id() < b.collider->id();
    });
}

// A collider is pushed once for every piece that matched; ordering by id brings those copies
// together so that unique can drop them.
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
    // Returning true keeps the walk going. Box2D's edge and chain shapes answer false to
    // TestPoint, so only circles and polygons can hold a point.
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
    // The returned fraction becomes the ray's new limit. Handing back input.maxFraction leaves the
    // ray as it was, which is how filtered and missed fixtures are passed over.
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
            // GetChildEdge yields an edge flagged as one-sided, and the edge's own ray cast
            // honours that flag. The edge has a single child, hence index 0 below.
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
        // Fractions are of p2 - p1, which is the unit direction times length: 0.25 on a ray of
        // length 8 is a distance of 2.
        h.distance = o.fraction * length;
        h.point = FromB2(p1 + o.fraction * (p2 - p1));
        h.centroid = h.point;
        h.normal = FromB2(o.normal);
        out->push_back(h);
        // With firstOnly the ray is cut at this hit, so later reports can only be as near or
        // nearer. Several hits may still be stored, say at 0.6 and then 0.3; Raycast sorts them
        // and keeps one.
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
        // The box given to the tree covers the whole slanted move and so takes in much that lies
        // off the path. Growing the candidate's box by half the caster's size lets the caster be
        // treated as a point: a caster 2 wide turns a box spanning 5 to 6 into 4 to 7.
        if (moving) {
            // The caster's box swept along the motion must meet the candidate's box.
            b2AABB grown = proxy->aabb;
            b2Vec2 half = 0.5f * (start.upperBound - start.lowerBound);
            grown.lowerBound -= half;
            grown.upperBound += half;
            b2Vec2 centre = start.GetCenter();
            // b2AABB::RayCast reports a miss for a ray that starts inside the box, so this case
            // has to be settled before casting.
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
        // Overlap at the start is handled apart from the cast, since b2ShapeCast returns false
        // when the shapes already touch.
        if (b2TestOverlap(shapeA, proxy->childIndex, caster->shape, caster->child, xfA,
                          caster->xf)) {
            if (!f->startInColliders) return true;
            b2DistanceInput di;
            di.proxyA.Set(shapeA, proxy->childIndex);
            di.proxyB.Set(caster->shape, caster->child);
            di.transformA = xfA;
            di.transformB = caster->xf;
            // Without radii the reported point lies on the core shape, which for a circle is its
            // centre.
            di.useRadii = false;
            b2SimplexCache cache;
            // b2Distance reads the cache to seed its search; a count of 0 tells it there is
            // nothing to reuse.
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
        // The fixture is shape A and stays put while B carries the motion, so lambda is the share
        // of the caster's move made before contact.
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
        // The centroid is the caller's origin carried along to the contact, whichever caster made
        // the hit.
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
        // The child index picks the one chain segment this proxy stands for; a chain has a proxy
        // for each segment.
        if (b2TestOverlap(fixture->GetShape(), proxy->childIndex, caster->shape, caster->child,
                          fixture->GetBody()->GetTransform(), caster->xf))
            out->push_back(c);
        return true;
    }
};

// ---- circle sweeps, worked out exactly against each shape grown by the radius

struct Sweep {
    b2Vec2 o, d;  // start and unit direction
    float length;
    // The swept circle's radius alone; SweepShape adds the target shape's own radius.
    float r;
};

// t is a distance along the sweep, not a fraction, and n points from the shape towards the
// circle's centre. SweepShape starts t beyond the sweep's length to mean that nothing has been
// met.
struct SweepHit {
    float t = 0;
    b2Vec2 n{0, 0};
};

bool Closer(const SweepHit& h, float t) {
    return t < h.t;
}

// A circle of radius R at c, met by the sweep's centre line.
void HitCircle(const Sweep& s, b2Vec2 c, float R, SweepHit& best) {
    // Solves |m + t*d| = R for t. As d is a unit vector this is t*t + 2*b*t + cc = 0. Starting 10
    // before the centre with R = 2 gives b = -10, cc = 96, disc = 4 and t = 8.
    b2Vec2 m = s.o - c;
    float b = b2Dot(m, s.d);
    float cc = b2Dot(m, m) - R * R;
    if (b > 0 && cc > 0) return;  // outside and moving away
    float disc = b * b - cc;
    if (disc < 0) return;
    // The smaller root is where the line enters. It is negative for a start already within the
    // circle, which then counts as contact at 0.
    float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > s.length || !Closer(best, t)) return;
    b2Vec2 n = s.o + t * s.d - c;
    n.Normalize();
    best = {t, n};
}

// The face a->b pushed out by R along its unit normal n.
void HitFace(const Sweep& s, b2Vec2 a, b2Vec2 b, b2Vec2 n, float R, SweepHit& best) {
    // Only a sweep heading against the normal can enter through this face; parallel motion is
    // refused too, which also keeps the division below away from zero.
    float dn = b2Dot(s.d, n);
    if (dn >= 0) return;
    // The height above the face, (o - a).n, changes by dn per unit travelled and must come down to
    // R. From height 5 with R = 1, moving straight in (dn = -1), t is 4.
    float t = (R - b2Dot(s.o - a, n)) / dn;
    if (t < 0 || t > s.length || !Closer(best, t)) return;
    // Steps back by R onto the original face, then checks that the spot lies between a and b.
    // Beyond the ends the grown outline is round, and HitCircle on the corners covers it.
    b2Vec2 p = s.o + t * s.d - R * n;
    b2Vec2 e = b - a;
    float u = b2Dot(p - a, e) / b2Dot(e, e);
    if (u < 0 || u > 1) return;
    best = {t, n};
}

// Clamping u makes the ends count as the nearest point when p lies past them. The points a and b
// must differ, as the squared length is the divisor.
float SegmentDistance(b2Vec2 p, b2Vec2 a, b2Vec2 b) {
    b2Vec2 e = b - a;
    float u = b2Clamp(b2Dot(p - a, e) / b2Dot(e, e), 0.0f, 1.0f);
    return b2Distance(p, a + u * e);
}

// The normal lies to the right of travel from a to b: going along +x it is (0, -1). For a
// counter-clockwise outline that is outwards.
b2Vec2 RightNormal(b2Vec2 a, b2Vec2 b) {
    b2Vec2 n(b.y - a.y, a.x - b.x);
    n.Normalize();
    return n;
}

// Answers whether the swept circle starts overlapping the shape; otherwise
// fills `hit` with the nearest contact along the sweep, if any.
bool SweepShape(const Sweep& s, const b2Fixture* fixture, int child, bool& overlapping,
                SweepHit& hit) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    // One past the end stands for no hit: any contact within the sweep beats it, and the final
    // comparison then fails if none was found.
    hit.t = s.length + 1;
    overlapping = false;
    // Adding both radii reduces the moving circle to a point moving towards a larger shape.
    // Polygons and edges also have a small radius in Box2D, so contact comes slightly before the
    // drawn outline.
    const float R = s.r + shape->m_radius;
    switch (shape->GetType()) {
        case b2Shape::e_circle: {
            b2Vec2 c = b2Mul(xf, static_cast<const b2CircleShape*>(shape)->m_p);
            // Returns true for an overlap as well, with hit left without a contact, so the caller
            // must look at overlapping before it reads hit.
            if (b2DistanceSquared(s.o, c) <= R * R) return overlapping = true;
            HitCircle(s, c, R, hit);
            break;
        }
        case b2Shape::e_edge:
        case b2Shape::e_chain: {
            b2EdgeShape edge;
            if (shape->GetType() == b2Shape::e_chain)
                static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
            else
                edge = *static_cast<const b2EdgeShape*>(shape);
            b2Vec2 a = b2Mul(xf, edge.m_vertex1), b = b2Mul(xf, edge.m_vertex2);
            b2Vec2 n = RightNormal(a, b);
            // Chain segments are solid from their outer side only.
            if (edge.m_oneSided && b2Dot(s.o - a, n) < 0) return false;
            if (SegmentDistance(s.o, a, b) <= R) return overlapping = true;
            HitFace(s, a, b, n, R, hit);
            if (!edge.m_oneSided) HitFace(s, a, b, -n, R, hit);
            HitCircle(s, a, R, hit);
            HitCircle(s, b, R, hit);
            break;
        }
        case b2Shape::e_polygon: {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            const int n = poly->m_count;
            b2Vec2 v[b2_maxPolygonVertices];
            b2Vec2 nn[b2_maxPolygonVertices];
            bool inside = true;
            for (int i = 0; i < n; ++i) {
                v[i] = b2Mul(xf, poly->m_vertices[i]);
                // Normals are directions, so they take the rotation without the translation.
                nn[i] = b2Mul(xf.q, poly->m_normals[i]);
            }
            float nearest = b2_maxFloat;
            for (int i = 0; i < n; ++i) {
                b2Vec2 a = v[i], b = v[(i + 1) % n];
                // In a convex shape the centre is inside exactly when it is in front of no face.
                if (b2Dot(s.o - a, nn[i]) > 0) inside = false;
                nearest = std::min(nearest, SegmentDistance(s.o, a, b));
            }
            // Both tests are needed. In the middle of a box 10 wide the nearest edge is 5 away, so
            // a circle with R = 1 would be missed by the distance alone.
            if (inside || nearest <= R) return overlapping = true;
            // Pushed-out faces plus a circle at each corner make up the full outline of the
            // polygon grown by R; the nearest of these contacts stays in hit.
            for (int i = 0; i < n; ++i) {
                HitFace(s, v[i], v[(i + 1) % n], nn[i], R, hit);
                HitCircle(s, v[i], R, hit);
            }
            break;
        }
        default:
            break;
    }
    return hit.t <= s.length;
}

// Marks proxies already looked at during one query.
struct Visits {
    std::vector<uint32_t> stamp;
    uint32_t now = 0;
    // Moving to a new number makes every old stamp stale at once, without clearing the array. Zero
    // marks a proxy never seen, so when the counter wraps the stamps are wiped and counting
    // resumes at 1. Call this before the first use of First in a query.
    void Begin() {
        if (++now == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            now = 1;
        }
    }
    bool First(int32 proxyId) {
        size_t i = static_cast<size_t>(proxyId);
        // Ids index the array directly; at least doubling it keeps repeated growth cheap, and new
        // slots start as unseen.
        if (i >= stamp.size()) stamp.resize(std::max(i + 1, stamp.size() * 2), 0);
        if (stamp[i] == now) return false;
        stamp[i] = now;
        return true;
    }
};

struct CircleSweepCallback {
    const WorldImpl* w;
    const QueryFilter* f;
    Sweep sweep;
    Visits* visits;
    std::vector<RaycastHit2D>* out;  // one entry per collider, its nearest so far

    // Whether the path of the circle can reach the box at all.
    bool Reaches(const b2AABB& box) const {
        // Clips the path's range t0..t1 against the box on each axis and fails once the range is
        // empty. With g = 1, a start at x = 0 moving along +x and a box from 5 to 6, the x axis
        // leaves 4 to 7. The extra 0.01 absorbs rounding, so borderline boxes go on to the exact
        // test.
        const float g = sweep.r + 0.01f;
        float t0 = 0, t1 = sweep.length;
        const float o[2] = {sweep.o.x, sweep.o.y}, d[2] = {sweep.d.x, sweep.d.y};
        const float lo[2] = {box.lowerBound.x - g, box.lowerBound.y - g};
        const float hi[2] = {box.upperBound.x + g, box.upperBound.y + g};
        for (int i = 0; i < 2; ++i) {
            // Motion along the other axis alone never changes this coordinate, so it is either
            // within the slab throughout or never; dividing by it would also blow up.
            if (std::fabs(d[i]) < 1e-9f) {
                if (o[i] < lo[i] || o[i] > hi[i]) return false;
                continue;
            }
            float inv = 1 / d[i];
            float a = (lo[i] - o[i]) * inv, b = (hi[i] - o[i]) * inv;
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return false;
        }
        return true;
    }
    // The pointer goes into the vector and is good only until the next push_back. QueryCallback
    // either writes through it or appends, not both.
    RaycastHit2D* Known(const Collider2D* c) const {
        for (auto& h : *out)
            if (h.collider == c) return &h;
        return nullptr;
    }
    bool QueryCallback(int32 proxyId) {
        // Boxes of neighbouring path pieces overlap, so the tree can report the same proxy several
        // times in one cast.
        if (!visits->First(proxyId)) return true;
        const b2FixtureProxy* proxy = ProxyOf(*w, proxyId);
        if (!Reaches(proxy->aabb)) return true;
        const b2Fixture* fixture = proxy->fixture;
        Collider2D* c = ColliderOf(fixture);
        if (!Accepts(*f, fixture, c)) return true;
        // A collider already met nearer than this piece could be needs no test.
        RaycastHit2D* known = Known(c);
        if (known && known->distance <= 0) return true;  // met at the start, or left out
        Sweep s = sweep;
        // Shortening the sweep lets SweepShape discard anything beyond the known hit. Overlap is
        // judged at the start point, so a later piece holding the start is still noticed and
        // replaces the known hit.
        if (known) s.length = known->distance;
        bool overlapping;
        SweepHit h;
        bool hit = SweepShape(s, fixture, proxy->childIndex, overlapping, h);
        RaycastHit2D r;
        r.collider = c;
        if (overlapping) {
            // Without start-in-colliders the whole collider is left out, not
            // just this piece of it.
            if (!f->startInColliders) r.distance = -1;
            r.point = r.centroid = FromB2(sweep.o);
            r.normal = sweep.length > 0 ? FromB2(-sweep.d) : Vector2{};
        } else if (hit) {
            b2Vec2 centre = sweep.o + h.t * sweep.d;
            r.distance = h.t;
            // Divides by the full sweep, since s.length may have been cut to an earlier hit.
            r.fraction = sweep.length > 0 ? h.t / sweep.length : 0;
            r.centroid = FromB2(centre);
            r.normal = FromB2(h.n);
            // Goes from the centre towards the shape by the circle's own radius: centre (4, 0),
            // radius 1 and normal (-1, 0) give (5, 0).
            r.point = FromB2(centre - sweep.r * h.n);
        } else {
            return true;
        }
        if (known)
            *known = r;
        else
            out->push_back(r);
        return true;
    }
};

}  // namespace

void CircleCast(WorldImpl& w, Vector2 origin, float radius, Vector2 dir, float distance,
                const QueryFilter& f, std::vector<RaycastHit2D>& out) {
    out.clear();
    // An infinite distance is allowed and is clamped below; NaN would pass through std::clamp
    // unchanged, so it is turned away here.
    if (!Finite(origin) || !Finite(dir) || !std::isfinite(radius) || std::isnan(distance)) return;
    w.FlushStructure();
    radius = std::max(0.0f, radius);
    distance = std::clamp(distance, 0.0f, 1e5f);
    // Without a direction there is no path, so the query becomes an overlap test at the origin;
    // the piece count is still at least 1.
    if (dir.SqrMagnitude() == 0) distance = 0;
    static thread_local Visits visits;
    visits.Begin();
    CircleSweepCallback cb{&w, &f, {ToB2(origin), ToB2(dir), distance, radius}, &visits, &out};
    // A long slanted path is walked in pieces so the broad phase's boxes stay
    // close around it; candidates are then cut down by their own boxes.
    const float piece = std::max({8.0f, 4 * radius, distance / 64});
    const int pieces = std::max(1, static_cast<int>(std::ceil(distance / piece)));
    const float grow = radius + 0.01f;
    for (int k = 0; k < pieces; ++k) {
        b2Vec2 a = cb.sweep.o + (k * piece) * cb.sweep.d;
        b2Vec2 b = cb.sweep.o + std::min((k + 1) * piece, distance) * cb.sweep.d;
        b2AABB box;
        box.lowerBound.Set(std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow);
        box.upperBound.Set(std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow);
        BroadPhase(w).Query(&cb, box);
    }
    // Left-out colliders must go before sorting, or their -1 would put them ahead of the real
    // hits.
    std::erase_if(out, [](const RaycastHit2D& h) { return h.distance < 0; });
    SortHits(out);
}

void PointQuery(WorldImpl& w, Vector2 p, const QueryFilter& f, std::vector<Collider2D*>& out) {
    out.clear();
    if (!Finite(p)) return;
    w.FlushStructure();
    PointCallback cb{&w, &f, ToB2(p), &out};
    b2AABB box;
    // The tree takes boxes, so the point gets a tiny one; TestPoint then decides on the exact
    // point.
    box.lowerBound = ToB2(p) - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = ToB2(p) + b2Vec2(1e-4f, 1e-4f);
    BroadPhase(w).Query(&cb, box);
    SortColliders(out);
}

void FirstAtPoints(WorldImpl& w, std::span<const Vector2> points, const QueryFilter& f,
                   std::span<Collider2D*> out) {
    // Covers the whole output, so entries past the end of points and those for non-finite points
    // read as none.
    std::fill(out.begin(), out.end(), nullptr);
    const size_t n = std::min(points.size(), out.size());
    // The same box per point as PointQuery's, gathered into one walk.
    const b2Vec2 pad(1e-4f, 1e-4f);
    b2AABB all;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (!Finite(points[i])) continue;
        const b2Vec2 p = ToB2(points[i]);
        b2AABB box{p - pad, p + pad};
        if (any) {
            all.Combine(box);
        } else {
            all = box;
            any = true;
        }
    }
    if (!any) return;
    w.FlushStructure();
    // Keeps what the per-point pass needs, so that the tree is walked once. The cost is then
    // points times candidates, and widely scattered points gather more candidates.
    struct Candidate {
        b2AABB fat;
        const b2Fixture* fixture;
        Collider2D* collider;
    };
    // Static storage also lets the local struct below name it, which a local class cannot do with
    // an ordinary local variable.
    static thread_local std::vector<Candidate> found;
    found.clear();
    struct Gather {
        const WorldImpl* w;
        const QueryFilter* f;
        bool QueryCallback(int32 proxyId) {
            const b2FixtureProxy* proxy = ProxyOf(*w, proxyId);
            Collider2D* c = ColliderOf(proxy->fixture);
            if (Accepts(*f, proxy->fixture, c))
                found.push_back({BroadPhase(*w).GetFatAABB(proxyId), proxy->fixture, c});
            return true;
        }
    } gather{&w, &f};
    BroadPhase(w).Query(&gather, all);
    for (size_t i = 0; i < n; ++i) {
        if (!Finite(points[i])) continue;
        const b2Vec2 p = ToB2(points[i]);
        const b2AABB box{p - pad, p + pad};
        Collider2D* first = nullptr;
        for (const Candidate& c : found) {
            // A lower id means an older collider. With id 7 already found, 9 is skipped untested
            // while 4 is still tried.
            if (first && first->id() <= c.collider->id()) continue;
            // The fat box is what the tree itself compares against, so each point sees the same
            // candidates as it would in PointQuery.
            if (b2TestOverlap(c.fat, box) && c.fixture->TestPoint(p)) first = c.collider;
        }
        out[i] = first;
    }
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
        // PointQuery sorts by id, so the one kept is the oldest collider holding the origin, and
        // nothing can be nearer than the start.
        if (firstOnly && !out.empty()) {
            out.resize(1);
            return;
        }
    }
    // Box2D's tree asserts on a ray of zero length, so the cast runs only when there is a real
    // direction and distance.
    if (ray) {
        // A solid split into pieces shows its inner seams to a ray that starts
        // inside: without start-in-colliders, such colliders are left out whole.
        static thread_local std::vector<Collider2D*> holding;
        holding.clear();
        if (!f.startInColliders) PointQuery(w, origin, f, holding);
        const size_t before = out.size();
        // Cutting the ray at the first hit is allowed only when no collider is to be left out.
        // Otherwise a seam of a held collider at 1 would end the ray, a true hit at 3 would go
        // unreported, and removing the seam would leave nothing.
        RayCallback cb{&w,           &f,
                       ToB2(origin), ToB2(origin + dir * distance),
                       distance,     firstOnly && holding.empty(),
                       &out};
        b2RayCastInput in{cb.p1, cb.p2, 1.0f};
        BroadPhase(w).RayCast(&cb, in);
        auto held = [](const RaycastHit2D& h) {
            return std::find(holding.begin(), holding.end(), h.collider) != holding.end();
        };
        if (!holding.empty())
            out.erase(
                std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(), held),
                out.end());
    }
    // A collider holding the origin may also have been struck further on by the ray; its entry
    // from the start is the one that survives.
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
        // Joining the start and end boxes covers every position between them, as the caster moves
        // without turning.
        b2AABB sweep = start;
        if (moving) {
            b2AABB end = start;
            end.lowerBound += motion;
            end.upperBound += motion;
            sweep.Combine(end);
        }
        // The resting box is passed along as well, because the callback's finer path test works
        // from the caster's own size, not the swept one.
        CastCallback cb{&w, &f, &caster, start, motion, moving, origin, dir, distance, &out};
        BroadPhase(w).Query(&cb, sweep);
    }
    // Runs after the last caster, so a collider met by several of them keeps only its nearest hit.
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
    // Colliders touched by more than one caster, or through several pieces, are merged here.
    SortColliders(out);
}

}  // namespace engine::detail
