/*
 * Forwards settings and queries to the current engine's world, which is looked up anew on each
 * call. A cast or overlap combines the caller's mask with the world's two query flags into a
 * filter, and the functions in detail do the search. Calls that return one result take the front
 * of a list. Changes to the collision matrix write both halves of each pair and then refilter the
 * world once.
 */
#include "engine/physics/physics2d.h"

#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/detail/queries.h"
#include "engine/physics/detail/world_impl.h"

namespace engine {

using detail::CurrentWorld;
using detail::FromB2;
using detail::ToB2;

namespace {

// Built for each query, so a changed flag applies from the next query on.
detail::QueryFilter FilterFor(const detail::WorldImpl& w, int mask) {
    detail::QueryFilter f;
    f.mask = mask;
    f.triggers = w.queriesHitTriggers;
    f.startInColliders = w.queriesStartInColliders;
    return f;
}

// A zero, NaN or infinite length gives the zero vector, which a ray treats as a test of its origin
// only. (3, 4) has length 5 and gives (0.6, 0.8).
Vector2 Unit(Vector2 v) {
    float m = v.Magnitude();
    return m > 0 && std::isfinite(m) ? v / m : Vector2{};
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

}  // namespace

Vector2 Physics2D::gravity() {
    return FromB2(CurrentWorld().world.GetGravity());
}

void Physics2D::SetGravity(Vector2 g) {
    // Gravity feeds into the velocity of the bodies it pulls, so a NaN here would spread through
    // the simulation. The old value stays.
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
    CurrentWorld().world.SetGravity(ToB2(g));
}

bool Physics2D::queriesHitTriggers() {
    return CurrentWorld().queriesHitTriggers;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    CurrentWorld().queriesHitTriggers = hit;
}

bool Physics2D::queriesStartInColliders() {
    return CurrentWorld().queriesStartInColliders;
}

void Physics2D::SetQueriesStartInColliders(bool start) {
    CurrentWorld().queriesStartInColliders = start;
}

int Physics2D::GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer)) return 0;
    return static_cast<int>(CurrentWorld().matrix[static_cast<size_t>(layer)]);
}

void Physics2D::SetLayerCollisionMask(int layer, int mask) {
    if (!ValidLayer(layer)) return;
    auto& w = CurrentWorld();
    // Replaces the whole row and mirrors each bit into the other layer's row. For layer 1 and mask
    // 0x1, row 1 becomes 0x1, row 0 gains bit 1 and all other rows lose it. When `other` equals
    // `layer`, `row` and `col` are the same row and both lines write the same bit.
    for (int other = 0; other < 32; ++other) {
        bool on = (static_cast<unsigned>(mask) >> other) & 1u;
        auto& row = w.matrix[static_cast<size_t>(layer)];
        auto& col = w.matrix[static_cast<size_t>(other)];
        row = on ? row | (1u << other) : row & ~(1u << other);
        col = on ? col | (1u << layer) : col & ~(1u << layer);
    }
    // Runs after the loop, so that it sees the finished matrix and the work is done once instead
    // of 32 times.
    w.RefilterAll();
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    // An invalid layer reads as "not ignored", although GetLayerCollisionMask answers 0 for it.
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return !CurrentWorld().LayerCollides(layer1, layer2);
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
    auto& w = CurrentWorld();
    // Changes one direction only, so it is called with the layers both ways round to keep the
    // matrix symmetric. If both are the same layer, the second call changes nothing.
    auto set = [&](int a, int b) {
        auto& row = w.matrix[static_cast<size_t>(a)];
        row = ignore ? row & ~(1u << b) : row | (1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    w.RefilterAll();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto& w = CurrentWorld();
    // Keeps its capacity between calls, one buffer per thread. The hit is returned by value, so
    // the next call cannot change it.
    static thread_local std::vector<RaycastHit2D> hits;
    detail::Raycast(w, origin, Unit(direction), distance, FilterFor(w, layerMask), true, hits);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                int layerMask) {
    std::vector<RaycastHit2D> out;
    RaycastAll(origin, direction, distance, layerMask, out);
    return out;
}

void Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask,
                           std::vector<RaycastHit2D>& out) {
    auto& w = CurrentWorld();
    detail::Raycast(w, origin, Unit(direction), distance, FilterFor(w, layerMask), false, out);
}

RaycastHit2D Physics2D::Linecast(Vector2 start, Vector2 end, int layerMask) {
    Vector2 d = end - start;
    // `d` gives both direction and length, and Raycast scales the direction to unit length. From
    // (1, 1) to (4, 5), d is (3, 4) and the distance 5.
    return Raycast(start, d, d.Magnitude(), layerMask);
}

RaycastHit2D Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int layerMask) {
    static thread_local std::vector<RaycastHit2D> hits;
    CircleCastAll(origin, radius, direction, distance, layerMask, hits);
    // The list is sorted nearest first, so its front is the first thing the circle meets.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance, int layerMask) {
    std::vector<RaycastHit2D> out;
    CircleCastAll(origin, radius, direction, distance, layerMask, out);
    return out;
}

void Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance,
                              int layerMask, std::vector<RaycastHit2D>& out) {
    auto& w = CurrentWorld();
    detail::CircleCast(w, origin, radius, Unit(direction), distance, FilterFor(w, layerMask), out);
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, int layerMask) {
    static thread_local std::vector<Collider2D*> found;
    found = OverlapCircleAll(point, radius, layerMask);
    // This is the collider made earliest, which need not be the one nearest to `point`.
    return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, int layerMask) {
    std::vector<Collider2D*> out;
    if (!std::isfinite(radius) || !detail::Finite(point)) return out;
    auto& w = CurrentWorld();
    // Builds colliders enabled since the last step, so that the overlap below can find them.
    w.FlushStructure();
    b2CircleShape circle;
    // A negative radius counts as 0, which tests the bare point.
    circle.m_radius = std::max(0.0f, radius);
    // The circle stays centred on its own origin and the transform carries it to `point`. The
    // caster only points at `circle`, which must live until Overlap returns.
    detail::Caster caster{&circle, 0, b2Transform(ToB2(point), b2Rot(0))};
    detail::QueryFilter f = FilterFor(w, layerMask);
    detail::Overlap(w, std::span(&caster, 1), f, out);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto& w = CurrentWorld();
    static thread_local std::vector<Collider2D*> found;
    detail::PointQuery(w, point, FilterFor(w, layerMask), found);
    return found.empty() ? nullptr : found.front();
}

void Physics2D::OverlapPoints(std::span<const Vector2> points, int layerMask,
                              std::span<Collider2D*> out) {
    auto& w = CurrentWorld();
    detail::FirstAtPoints(w, points, FilterFor(w, layerMask), out);
}

int Physics2D::OverlapCollider(const Collider2D* collider, const ContactFilter2D& filter,
                               std::span<Collider2D*> results) {
    // No collider counts as no overlap; the touch tests below likewise answer false for null.
    return collider ? collider->OverlapCollider(filter, results) : 0;
}

bool Physics2D::IsTouching(const Collider2D* a, const Collider2D* b) {
    return a && b && a->IsTouching(b);
}

bool Physics2D::IsTouching(const Collider2D* collider, const ContactFilter2D& filter) {
    return collider && collider->IsTouching(filter);
}

bool Physics2D::IsTouchingLayers(const Collider2D* collider, int layerMask) {
    return collider && collider->IsTouchingLayers(layerMask);
}

}  // namespace engine
