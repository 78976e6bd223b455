// Collider shapes: concave outlines made solid, terrain strips, chains and
// edges, scale and mirror, and outlines the solver would choke on.
#include <cmath>
#include <vector>

#include "engine/log.h"
#include "test_physics_fixture.h"

namespace physics_test {
namespace {

using PhysicsShapes = PhysicsTest;
using Path = std::vector<Vector2>;

TEST_F(PhysicsShapes, ConcaveOutlineIsSolidExceptInItsNotch) {
    // A "U": solid walls and floor, open notch in the middle (clockwise on purpose).
    Path u{{-2, 2}, {-1, 2}, {-1, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 0}, {-2, 0}};
    auto* c = Make("u", {0, 0})->AddComponent<PolygonCollider2D>(u);
    struct Case {
        Vector2 p;
        bool inside;
    };
    // The notch is the part above y = 1 between x = -1 and 1, so {0, 0.5} is in the floor and {0,
    // 1.5} is in the gap. The collider's own test and the world's query have to agree on each
    // point.
    for (Case k : {Case{{-1.5f, 1.5f}, true}, Case{{1.5f, 1.9f}, true}, Case{{0, 0.5f}, true},
                   Case{{0, 1.5f}, false}, Case{{0, 2.5f}, false}, Case{{2.5f, 1}, false}}) {
        EXPECT_EQ(c->OverlapPoint(k.p), k.inside) << k.p.x << "," << k.p.y;
        EXPECT_EQ(Physics2D::OverlapPoint(k.p) == c, k.inside) << k.p.x << "," << k.p.y;
    }
    // At y = 1.5 the ray goes through the left wall, the gap and the right wall, but only the
    // first entry into a collider is reported.
    EXPECT_EQ(Physics2D::RaycastAll({-3, 1.5f}, {1, 0}, 10).size(), 1u)
        << "one collider, many pieces";
}

TEST_F(PhysicsShapes, TerrainStripOfManyPointsIsSolidBelowItsSurface) {
    // The two waves add up to at most 1.9 either way, so the surface stays far above the strip's
    // bottom at -8 and the outline cannot cross itself.
    auto h = [](float x) { return 1.5f * std::sin(x * 0.3f) + 0.4f * std::sin(x * 1.7f); };
    Path strip{{-50, -8}};
    for (int i = 0; i <= 400; ++i) {
        float x = -50 + 100.0f * i / 400;
        strip.push_back({x, h(x)});
    }
    strip.push_back({50, -8});  // bottom-left, surface left to right, bottom-right
    auto* ground = Make("ground", {0, 0}, L("Ground"))->AddComponent<PolygonCollider2D>(strip);
    // Surface points are 0.25 apart, and the straight pieces between them stray from the curve by
    // about 0.01 at most. The 0.05 margin is therefore enough to be clearly inside or outside.
    for (float x = -49; x < 49; x += 3.7f) {
        EXPECT_EQ(Physics2D::OverlapPoint({x, h(x) - 0.05f}), ground) << x;
        EXPECT_EQ(Physics2D::OverlapPoint({x, h(x) + 0.05f}), nullptr) << x;
        EXPECT_EQ(Physics2D::OverlapPoint({x, -7.9f}), ground) << x;
    }
    auto hit = Physics2D::Raycast({10, 10}, {0, -1}, 30);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, h(10), 0.01f);
    // From inside, the seams between its columns are not surfaces.
    EXPECT_EQ(Physics2D::Raycast({10, -4}, {1, 0}, 30).distance, 0);
    // The ray stays inside the strip for its whole length: it ends at x = 40, before the side at
    // 50, and at y = -4 it is below the lowest surface. With the starting collider ignored, a hit
    // could only come from an inner seam.
    Physics2D::SetQueriesStartInColliders(false);
    EXPECT_FALSE(Physics2D::Raycast({10, -4}, {1, 0}, 30));
    EXPECT_TRUE(Physics2D::CircleCastAll({10, -4}, 0.5f, {1, 0}, 30).empty());
    Physics2D::SetQueriesStartInColliders(true);
    // A ball rests on it.
    auto* ball = Ball("ball", {-20, h(-20) + 1});
    Steps(100);
    // The ball may roll on the slope, so its height is compared with the surface under its present
    // x and not under the point where it was dropped.
    EXPECT_GT(ball->position().y, h(ball->position().x) + 0.3f);
}

TEST_F(PhysicsShapes, BadOutlinesNeverReachTheSolver) {
    // The capture has to exist before the colliders are made, or messages logged while they are
    // being built would be missed.
    LogCapture capture;
    const Path bad[] = {
        {},                                // nothing yet: fine, silent
        {{0, 0}, {1, 0}},                  // too few points
        {{0, 0}, {0, 0}, {0, 0}},          // one point thrice
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}},  // a line
        {{0, 0}, {1e-4f, 0}, {0, 1e-4f}},  // smaller than the solver's tolerance
        {{0, 0}, {NAN, 1}, {1, 1}},        // not finite
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},  // crosses itself
    };
    // Each outline goes to a polygon, a closed chain and an edge on one dynamic body. The steps
    // afterwards run the solver over whatever shapes were let through.
    for (const auto& path : bad) {
        auto* o = Make("bad", {0, 0});
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<PolygonCollider2D>(path);
        o->AddComponent<ChainCollider2D>(path, true);
        o->AddComponent<EdgeCollider2D>(path);
    }
    Steps(3);
    EXPECT_GT(capture.Count("part of its shape is unusable"), 0);
    // Many convex points: split into pieces the solver takes.
    Path round;
    // 20 points, 18 degrees apart on a circle of radius 2, are more than the 8 vertices a Box2D
    // polygon holds by default. Around x = 10 the disc ends at 12, so 11.8 is inside and 12.1
    // outside.
    for (int i = 0; i < 20; ++i)
        round.push_back({std::cos(i * 0.314159f) * 2, std::sin(i * 0.314159f) * 2});
    auto* disc = Make("disc", {10, 0})->AddComponent<PolygonCollider2D>(round);
    EXPECT_TRUE(disc->OverlapPoint({10, 0}));
    EXPECT_TRUE(disc->OverlapPoint({11.8f, 0}));
    EXPECT_FALSE(disc->OverlapPoint({12.1f, 0}));
}

TEST_F(PhysicsShapes, ZeroScaleIsQuietAndGrowsBackIntoAShape) {
    LogCapture capture;
    auto* mine = Make("mine", {0, 0});
    // The scale is zero before the collider is added, so the box has no area from the start. That
    // counts as a normal state and not as a bad outline, hence the check for no message at the
    // end.
    mine->transform().SetLocalScale({0, 0, 1});
    auto* c = mine->AddComponent<BoxCollider2D>(Vector2{1, 1});
    Steps(2);
    EXPECT_FALSE(c->OverlapPoint({0, 0}));
    mine->transform().SetLocalScale({2, 2, 1});
    Steps(1);
    // At scale 2 the unit box reaches from -1 to 1. The point at 0.9 would be outside at scale 1,
    // so this shows the new size and not just that a shape is back.
    EXPECT_TRUE(c->OverlapPoint({0.9f, 0.9f}));
    EXPECT_EQ(capture.Count("unusable"), 0);
}

TEST_F(PhysicsShapes, ShapesFollowScaleAndMirror) {
    auto* o = Make("wedge", {0, 0});
    auto* wedge = o->AddComponent<PolygonCollider2D>(Path{{0, 0}, {2, 0}, {0, 1}});
    auto* circle = o->AddComponent<CircleCollider2D>(0.5f, Collider2DDef{.offset = {3, 0}});
    EXPECT_TRUE(wedge->OverlapPoint({1.5f, 0.1f}));
    EXPECT_FALSE(wedge->OverlapPoint({-1.5f, 0.1f}));
    o->transform().SetLocalScale({-2, 1, 1});
    Steps(1);
    // Dividing by the scale of -2 takes x = -3.5 back to 1.75, where the wedge is 0.125 high, so y
    // = 0.1 is still inside.
    EXPECT_TRUE(wedge->OverlapPoint({-3.5f, 0.1f})) << "mirrored and stretched";
    EXPECT_FALSE(wedge->OverlapPoint({1.5f, 0.1f}));
    // The offset is scaled and mirrored too: 3 * -2 = -6. The radius becomes 0.5 * 2 = 1, so a
    // point 0.9 above the centre is inside, which it would not be with the y scale of 1.
    EXPECT_TRUE(circle->OverlapPoint({-6, 0.9f})) << "radius follows the larger scale";
    EXPECT_FALSE(circle->OverlapPoint({6, 0}));
}

TEST_F(PhysicsShapes, ChainLoopIsHollowAndOneSidedSolidFromOutside) {
    // The points run counter-clockwise, so the outside lies to the right of each edge. The ray
    // from above meets the top edge from its solid side, and the ray from the middle meets the
    // same edge from behind.
    auto* box = Make("box", {0, 0})
                    ->AddComponent<ChainCollider2D>(Path{{-5, -1}, {5, -1}, {5, 1}, {-5, 1}}, true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr) << "a chain has no inside";
    EXPECT_TRUE(Physics2D::Raycast({0, 5}, {0, -1}, 10)) << "seen from outside";
    auto fromInside = Physics2D::Raycast({0, 0}, {0, 1}, 10);
    EXPECT_FALSE(fromInside) << "not from inside, yet hit at " << fromInside.point.x << ","
                             << fromInside.point.y;
    auto* ball = Ball("ball", {0, 3}, 0.5f);
    Steps(80);
    EXPECT_NEAR(ball->position().y, 1.5f, 0.02f);
    // Mirrored, the winding is turned back so the outside stays solid.
    box->transform().SetLocalScale({-1, 1, 1});
    // The box is symmetric, so mirroring leaves its outline where it was and the ball must come to
    // rest at 1 + 0.5 = 1.5 again. Only a wrong winding could let it fall in.
    ball->SetPosition({1, 3});
    Steps(80);
    EXPECT_NEAR(ball->position().y, 1.5f, 0.02f);
}

TEST_F(PhysicsShapes, EdgesAreTwoSided) {
    Make("line", {0, 0})->AddComponent<EdgeCollider2D>(Path{{-3, 0}, {0, 0}, {3, 0}});
    // The balls are at x = 2 and -2, on different halves of the line, so they cannot meet and each
    // tests one side. Each comes to rest one radius, 0.25, from it.
    auto* above = Ball("above", {2, 3}, 0.25f);
    auto* below = Ball("below", {-2, -3}, 0.25f);
    below->SetGravityScale(-1);  // falls upward into the line
    Steps(100);
    EXPECT_NEAR(above->position().y, 0.25f, 0.02f);
    EXPECT_NEAR(below->position().y, -0.25f, 0.02f);
}

TEST_F(PhysicsShapes, ColliderWithoutABodyStandsStillButFollowsItsObject) {
    auto* wall = Make("wall", {0, 0})->AddComponent<BoxCollider2D>(Vector2{1, 4});
    EXPECT_EQ(wall->attachedRigidbody(), nullptr);
    // The wall is moved through its transform, as it has no body. Both the new and the old place
    // are checked, so a shape left behind would show.
    wall->transform().SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_TRUE(wall->OverlapPoint({10, 1.5f}));
    EXPECT_FALSE(wall->OverlapPoint({0, 1.5f}));
    // Giving the object a body makes the collider part of it.
    auto* rb = wall->gameObject()->AddComponent<Rigidbody2D>();
    // The link to the body is there at once, without a step.
    EXPECT_EQ(wall->attachedRigidbody(), rb);
    Steps(10);
    EXPECT_LT(rb->position().y, 0) << "now it falls";
}

}  // namespace
}  // namespace physics_test
