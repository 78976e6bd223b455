#pragma once
// The world queries behind Physics2D and Collider2D: broad phase first, then
// the exact shape test, then one result per collider in a fixed order.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <span>
#include <vector>

#include "engine/math_types.h"
#include "engine/physics/raycast_hit2d.h"

namespace engine {
class Collider2D;
}

namespace engine::detail {

struct WorldImpl;

struct QueryFilter {
    int mask = ~0;
    bool triggers = true;              // report trigger colliders
    bool startInColliders = true;      // report shapes holding the start at distance 0
    const b2Body* skipBody = nullptr;  // leave out colliders of this body
};

// A shape at a place: what a cast moves or an overlap tests.
struct Caster {
    const b2Shape* shape;
    int child;
    b2Transform xf;
};

// Ray from origin along the unit `dir` over `distance`; distance 0 (or a zero
// direction) tests the origin only. `firstOnly` keeps the nearest hit.
void Raycast(WorldImpl& w, Vector2 origin, Vector2 dir, float distance, const QueryFilter& f,
             bool firstOnly, std::vector<RaycastHit2D>& out);

// Sweeps the casters by dir * distance (unit dir; distance 0 tests overlap at
// rest). `origin` is the point reported as the centroid at distance 0.
void ShapeCast(WorldImpl& w, std::span<const Caster> casters, Vector2 origin, Vector2 dir,
               float distance, const QueryFilter& f, std::vector<RaycastHit2D>& out);

// A circle swept from origin along the unit `dir` over `distance` (0: an
// overlap test at rest), tested exactly against each shape grown by the
// radius; the broad phase is walked in short pieces along the path.
void CircleCast(WorldImpl& w, Vector2 origin, float radius, Vector2 dir, float distance,
                const QueryFilter& f, std::vector<RaycastHit2D>& out);

// Colliders overlapping any caster, in the order they were made.
void Overlap(WorldImpl& w, std::span<const Caster> casters, const QueryFilter& f,
             std::vector<Collider2D*>& out);

// Colliders whose solid shape holds the point, in the order they were made.
void PointQuery(WorldImpl& w, Vector2 p, const QueryFilter& f, std::vector<Collider2D*>& out);

// For each point, the oldest collider whose solid shape holds it (what
// PointQuery would list first), or none: one broad-phase walk for them all.
void FirstAtPoints(WorldImpl& w, std::span<const Vector2> points, const QueryFilter& f,
                   std::span<Collider2D*> out);

}  // namespace engine::detail
