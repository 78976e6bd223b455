#pragma once
// World-wide physics settings and queries of the current engine's world.
//
// Masks are layer bit masks (LayerMask); a collider counts when its object's
// layer is in the mask. With queriesHitTriggers (on by default) queries also
// report trigger colliders. With queriesStartInColliders (on by default) a
// cast whose origin lies inside a solid shape reports that shape at distance 0,
// with the reverse of the cast direction as normal; otherwise such shapes are
// skipped. Results that list several colliders come nearest first and, at equal
// distance, in the order the colliders were made; each collider appears once.
// Queries see colliders and bodies as they stand after the last step (and any
// made since); an object moved by its transform is seen where it is at the
// next step.
#include <span>
#include <vector>

#include "engine/math_types.h"
#include "engine/physics/contact_filter2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/raycast_hit2d.h"

namespace engine {

class Collider2D;

class Physics2D {
  public:
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~0;

    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool queriesStartInColliders();
    static void SetQueriesStartInColliders(bool start);

    // The collision matrix of the current world (a copy of the shipped table).
    static int GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, int mask);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);

    // Rays. A zero direction or distance tests the origin only.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kFar,
                                int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = kFar,
                                                int layerMask = DefaultRaycastLayers);
    // Fills `out` (cleared first) without allocating once it has room.
    static void RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask,
                           std::vector<RaycastHit2D>& out);
    // A ray from start to end; start == end is a point test.
    static RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers);

    // Circles swept along a direction; distance 0 is an overlap test.
    static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction,
                                   float distance = kFar, int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance = kFar,
                                                   int layerMask = DefaultRaycastLayers);
    static void CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance,
                              int layerMask, std::vector<RaycastHit2D>& out);

    // Overlaps, in the order the colliders were made.
    static Collider2D* OverlapCircle(Vector2 point, float radius,
                                     int layerMask = DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                                     int layerMask = DefaultRaycastLayers);
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);
    // OverlapPoint for each of `points` into the same place of `out` (none
    // past the shorter of the two), found in one walk of the broad phase.
    static void OverlapPoints(std::span<const Vector2> points, int layerMask,
                              std::span<Collider2D*> out);
    // Bounded form of a collider overlap (see Collider2D::OverlapCollider).
    static int OverlapCollider(const Collider2D* collider, const ContactFilter2D& filter,
                               std::span<Collider2D*> results);

    // Touch tests on the contacts of the last step.
    static bool IsTouching(const Collider2D* a, const Collider2D* b);
    static bool IsTouching(const Collider2D* collider, const ContactFilter2D& filter);
    static bool IsTouchingLayers(const Collider2D* collider, int layerMask = AllLayers);

    // Longest cast; longer or infinite distances are cut to this (metres).
    static constexpr float kFar = 1e5f;
};

}  // namespace engine
