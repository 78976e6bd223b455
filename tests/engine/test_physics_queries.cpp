// World queries: rays, circle casts, overlaps, point tests and touch tests,
// with layer masks, triggers and origins inside shapes.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "test_physics_fixture.h"

namespace physics_test {
namespace {

// A row of targets along y = 0.5 on top of the ground:
//   tank (box, x 4.5..5.5), field (trigger box, x 9.5..10.5), enemy (circle at 15, r 0.5).
class PhysicsQueries : public PhysicsTest {
  protected:
    // The order of creation matters: the overlap tests expect ground, tank, field, enemy in just
    // this order, and a single-result query returns the oldest match.
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = Ground({0, -0.5f}, {100, 1}, L("Ground"));
        tank = Make("tank", {5, 0.5f}, L("PlayerTank"))->AddComponent<BoxCollider2D>(Vector2{1, 1});
        field =
            Make("field", {10, 0.5f}, L("ForceField"))->AddComponent<BoxCollider2D>(Vector2{1, 1});
        field->SetIsTrigger(true);
        enemy = Make("enemy", {15, 0.5f}, L("EnemyTank"))->AddComponent<CircleCollider2D>(0.5f);
    }
    // Turns hits into object names so that a whole result, order included, can be compared in one
    // check. Each hit must have a collider, as it is dereferenced without a test.
    static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.collider->gameObject()->name());
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name());
        return out;
    }
    static int All() { return Physics2D::AllLayers; }
    // Clears one bit and keeps the other 31, so layers without a name still pass.
    static int Without(const char* layer) { return ~(1 << L(layer)); }

    BoxCollider2D* ground;
    BoxCollider2D* tank;
    BoxCollider2D* field;
    CircleCollider2D* enemy;
};

using List = std::vector<std::string>;

struct RayCase {
    const char* label;
    Vector2 origin;
    Vector2 dir;
    float distance;
    int mask;  // 0: all layers
    const char* excluded;
    bool hitTriggers;
    bool startInColliders;
    const char* first;  // "" for no hit
    float firstDistance;
};

class RayTable : public PhysicsQueries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTable, FirstHit) {
    const RayCase c = GetParam();
    // Both switches are set for each row, so no row leans on the world's defaults or on what
    // another row left behind.
    Physics2D::SetQueriesHitTriggers(c.hitTriggers);
    Physics2D::SetQueriesStartInColliders(c.startInColliders);
    // A null name means that no layer is left out.
    int mask = c.excluded ? Without(c.excluded) : All();
    RaycastHit2D hit = Physics2D::Raycast(c.origin, c.dir, c.distance, mask);
    if (std::string(c.first).empty()) {
        EXPECT_FALSE(hit) << c.label;
        return;
    }
    ASSERT_TRUE(hit) << c.label;
    EXPECT_EQ(hit.collider->gameObject()->name(), c.first) << c.label;
    EXPECT_NEAR(hit.distance, c.firstDistance, 1e-3f) << c.label;
    // A start inside a collider gives distance 0 and a normal opposite to the ray. Checking for x
    // = -1 is enough because the rows that reach this line with distance 0 all cast toward +x.
    if (c.firstDistance == 0) {
        EXPECT_NEAR(hit.normal.x, -1, 1e-5f) << c.label << ": inside, the normal faces back";
    }
}

// Distances run from the origin to the near face: the tank's is at 4.5, so a reach of 4 misses it.
// From x = 6 with triggers off, the enemy's edge at 14.5 is 8.5 away. Direction {3, 0} still gives
// 4.5, so distance is in world units and not in multiples of the direction. From inside the
// ignored tank at 5, the field's face at 9.5 is 4.5 away.
INSTANTIATE_TEST_SUITE_P(
    Rays, RayTable,
    ::testing::Values(
        RayCase{"nearest", {0, 0.5f}, {1, 0}, 100, 0, nullptr, true, true, "tank", 4.5f},
        RayCase{
            "tank masked out", {0, 0.5f}, {1, 0}, 100, 0, "PlayerTank", true, true, "field", 9.5f},
        RayCase{"triggers off", {6, 0.5f}, {1, 0}, 100, 0, nullptr, false, true, "enemy", 8.5f},
        RayCase{"too short", {0, 0.5f}, {1, 0}, 4, 0, nullptr, true, true, "", 0},
        RayCase{
            "unnormalised direction", {0, 0.5f}, {3, 0}, 100, 0, nullptr, true, true, "tank", 4.5f},
        RayCase{"start inside", {5, 0.5f}, {1, 0}, 100, 0, nullptr, true, true, "tank", 0},
        RayCase{"start inside, ignored",
                {5, 0.5f},
                {1, 0},
                100,
                0,
                nullptr,
                true,
                false,
                "field",
                4.5f},
        RayCase{
            "start inside a trigger", {10, 0.5f}, {1, 0}, 100, 0, nullptr, true, true, "field", 0},
        RayCase{"down to the ground", {20, 3}, {0, -1}, 100, 0, nullptr, true, true, "ground", 3},
        RayCase{"ground masked out", {20, 3}, {0, -1}, 100, 0, "Ground", true, true, "", 0}));

TEST_F(PhysicsQueries, RaycastAllIsSortedAndListsEachColliderOnce) {
    auto hits = Physics2D::RaycastAll({0, 0.5f}, {1, 0}, 100);
    EXPECT_EQ(Names(hits), (List{"tank", "field", "enemy"}));
    EXPECT_NEAR(hits[0].point.x, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-5f);
    // The fraction is the share of the full cast length: the enemy's edge is 14.5 along a ray of
    // 100. The cast of length 12 below gets past the field's face at 9.5 but not that far.
    EXPECT_NEAR(hits[2].fraction, 14.5f / 100, 1e-5f);
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0.5f}, {1, 0}, 12)), (List{"tank", "field"}));
    // Backwards from inside the enemy: the enemy at 0, then the others.
    EXPECT_EQ(Names(Physics2D::RaycastAll({15, 0.5f}, {-1, 0}, 100)),
              (List{"enemy", "field", "tank"}));
    // A polygon split into pieces still counts once.
    auto* hill = Make("hill", {30, 0}, L("Ground"))
                     ->AddComponent<PolygonCollider2D>(
                         std::vector<Vector2>{{-3, 0}, {3, 0}, {3, 2}, {0, 0.5f}, {-3, 2}});
    (void)hill;
    // The long ground shares the hill's layer but its top is at y = 0, below this ray. At y = 0.25
    // the ray also runs under the hill's notch, whose lowest point is 0.5, so it crosses solid
    // pieces all the way.
    EXPECT_EQ(Names(Physics2D::RaycastAll({20, 0.25f}, {1, 0}, 20, 1 << L("Ground"))),
              (List{"hill"}));
}

TEST_F(PhysicsQueries, PointTestIsALineFromAPointToItself) {
    struct Case {
        Vector2 p;
        int mask;
        bool triggers;
        const char* expect;
    };
    // The field's centre appears twice, once with triggers on and once off, with only the switch
    // changing the answer. The enemy point is about 0.22 from the centre, inside the radius of
    // 0.5.
    const Case cases[] = {
        {{0, -0.5f}, All(), true, "ground"},
        {{0, 3}, All(), true, ""},
        {{0, -0.5f}, Without("Ground"), true, ""},
        {{10, 0.5f}, All(), true, "field"},
        {{10, 0.5f}, All(), false, ""},
        {{15.2f, 0.6f}, All(), true, "enemy"},
        {{5, 0.5f}, 1 << L("PlayerTank"), true, "tank"},
    };
    for (const auto& c : cases) {
        Physics2D::SetQueriesHitTriggers(c.triggers);
        RaycastHit2D hit = Physics2D::Linecast(c.p, c.p, c.mask);
        Collider2D* over = Physics2D::OverlapPoint(c.p, c.mask);
        std::string want = c.expect;
        EXPECT_EQ(hit ? hit.collider->gameObject()->name() : "", want) << c.p.x << "," << c.p.y;
        EXPECT_EQ(over ? over->gameObject()->name() : "", want) << c.p.x << "," << c.p.y;
        if (hit) {
            EXPECT_EQ(hit.distance, 0);
        }
    }
}

TEST_F(PhysicsQueries, OverlapPointsAnswersAsOverlapPointForEachPoint) {
    // A crate made after the tank and overlapping it: the tank, older, comes first.
    auto* crate =
        Make("crate", {5.6f, 0.6f}, L("EnemyTank"))->AddComponent<BoxCollider2D>(Vector2{1, 1});
    (void)crate;
    // A lobbed path across every collider, with a point off in the sky and a
    // non-finite one.
    std::vector<Vector2> points;
    // x goes from -1 to 17.17 in steps of 0.23. y sinks from 1.4 to 0.62 over 40 points and then
    // starts again from 1.4, so the path comes down to collider height twice.
    for (int i = 0; i < 80; ++i) {
        const float x = -1 + 0.23f * static_cast<float>(i);
        points.push_back({x, 1.4f - 0.02f * static_cast<float>(i % 40)});
    }
    points.push_back({50, 40});
    points.push_back({NAN, 0});
    const int masks[] = {All(), Without("Ground"), 1 << L("EnemyTank")};
    for (bool triggers : {true, false}) {
        Physics2D::SetQueriesHitTriggers(triggers);
        for (int mask : masks) {
            // Two slots more than there are points, all filled with a non-null collider. A slot
            // that OverlapPoints failed to write would still hold the ground and could not pass
            // for a miss.
            std::vector<Collider2D*> found(points.size() + 2, ground);
            Physics2D::OverlapPoints(points, mask, found);
            int hits = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                EXPECT_EQ(found[i], Physics2D::OverlapPoint(points[i], mask))
                    << points[i].x << "," << points[i].y << " mask " << mask;
                hits += found[i] != nullptr;
            }
            // Guards against both calls agreeing on nothing but misses. With the EnemyTank mask
            // alone the path meets the crate at 4 points and the enemy at 4, so 8 hits.
            EXPECT_GT(hits, 5);
            EXPECT_EQ(found[points.size()], nullptr) << "no point, no collider";
        }
    }
    Physics2D::SetQueriesHitTriggers(true);
}

TEST_F(PhysicsQueries, CircleCastAllSortedWithOverlapsAtTheStart) {
    auto hits = Physics2D::CircleCastAll({0, 0.5f}, 0.5f, {1, 0}, 20);
    // The circle rests on the ground at the start: the ground comes first at 0.
    EXPECT_EQ(Names(hits), (List{"ground", "tank", "field", "enemy"}));
    EXPECT_EQ(hits[0].distance, 0);
    // The circle stops one radius short of the tank's face: 4.5 - 0.5 = 4.0, which is where its
    // centroid is, while the contact point lies on the face at 4.5. For the enemy both radii
    // count: 15 - 0.5 - 0.5 = 14.
    EXPECT_NEAR(hits[1].distance, 4.0f, 0.02f);
    EXPECT_NEAR(hits[1].normal.x, -1, 1e-3f);
    EXPECT_NEAR(hits[1].point.x, 4.5f, 0.02f);
    EXPECT_NEAR(hits[1].centroid.x, 4.0f, 0.02f);
    EXPECT_NEAR(hits[3].distance, 14.0f, 0.02f);

    auto noGround = Physics2D::CircleCastAll({0, 0.5f}, 0.5f, {1, 0}, 20, Without("Ground"));
    EXPECT_EQ(Names(noGround), (List{"tank", "field", "enemy"}));
    // The ground is touched at distance 0, so this switch removes it from the result just as
    // masking it out did.
    Physics2D::SetQueriesStartInColliders(false);
    EXPECT_EQ(Names(Physics2D::CircleCastAll({0, 0.5f}, 0.5f, {1, 0}, 20)),
              (List{"tank", "field", "enemy"}));
    Physics2D::SetQueriesStartInColliders(true);
    // This stays off to the end of the test, so the field is missing from the casts below. At y =
    // 2 the circle's lowest point is 1.5, above the tank's top at 1.
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics2D::CircleCastAll({0, 2}, 0.5f, {1, 0}, 20)), (List{}))
        << "high above everything";
    EXPECT_EQ(Names(Physics2D::CircleCastAll({0, 0.5f}, 0.5f, {1, 0}, 20, Without("Ground"))),
              (List{"tank", "enemy"}));
    // Distance 0 is an overlap test.
    EXPECT_EQ(Names(Physics2D::CircleCastAll({15, 0.5f}, 0.2f, {1, 0}, 0)), (List{"enemy"}));
    EXPECT_TRUE(Physics2D::CircleCastAll({NAN, 0}, 1, {1, 0}, 10).empty());
}

TEST_F(PhysicsQueries, CircleCastAgreesWithTheSolversShapeCast) {
    // The world's circle cast is worked out by hand; a circle collider's own
    // cast goes through Box2D's general shape cast. They must agree.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    const int other = L("Flying");
    for (int i = 0; i < 25; ++i) {
        Vector2 p{25 + 10 * u(rng), 5 + 4 * u(rng)};
        auto* o = Make("shape" + std::to_string(i), p);
        o->transform().SetLocalRotation(180 * u(rng));
        switch (i % 4) {
            case 0:
                o->AddComponent<BoxCollider2D>(Vector2{1 + u(rng) * 0.5f, 0.6f});
                break;
            case 1:
                o->AddComponent<CircleCollider2D>(0.4f + 0.3f * u(rng));
                break;
            case 2:
                o->AddComponent<PolygonCollider2D>(
                    std::vector<Vector2>{{-0.6f, -0.4f}, {0.7f, -0.2f}, {0.1f, 0.8f}});
                break;
            default:
                o->AddComponent<EdgeCollider2D>(std::vector<Vector2>{{-0.8f, 0}, {0.8f, 0.3f}});
                break;
        }
    }
    auto* probe = Make("probe", {0, 0}, other);
    probe->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    const float radius = 0.3f;
    auto* circle = probe->AddComponent<CircleCollider2D>(radius);
    // NoFilter lets triggers through, so the field can turn up in this list as it does in the
    // world's. The probe's own layer is masked out in both casts, or the world's cast would report
    // the probe's circle, which sits at its start.
    ContactFilter2D filter = ContactFilter2D::NoFilter();
    filter.SetLayerMask(~(1 << other));
    int compared = 0;
    for (int k = 0; k < 40; ++k) {
        Vector2 from{25 + 14 * u(rng), 5 + 7 * u(rng)};
        Vector2 dir = Vector2{u(rng), u(rng)}.Normalized();
        // The collider's cast starts from where its body is, so the body has to be moved first.
        // The world's cast is given the same point directly.
        probe->GetComponent<Rigidbody2D>()->SetPosition(from);
        // There are 29 colliders besides the probe (4 from SetUp and 25 shapes), so 32 slots
        // cannot cut the list short and the counts can be compared.
        RaycastHit2D theirs[32];
        int n = circle->Cast(dir, filter, theirs, 12);
        auto ours = Physics2D::CircleCastAll(from, radius, dir, 12, ~(1 << other));
        // ASSERT, because the loop below indexes both lists up to n and would read past the end of
        // a shorter one.
        ASSERT_EQ(static_cast<int>(ours.size()), n) << "cast " << k;
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(ours[j].collider, theirs[j].collider) << "cast " << k << " hit " << j;
            // The solver's cast stops a polygon skin (0.01) inside the touch.
            EXPECT_NEAR(ours[j].distance, theirs[j].distance, 0.04f)
                << "cast " << k << " hit " << j;
            ++compared;
        }
    }
    // Fails if the casts met too little for the agreement to mean anything.
    EXPECT_GT(compared, 20);
}

TEST_F(PhysicsQueries, OverlapCircleFindsEveryShapeItTouchesInCreationOrder) {
    // Radius 6 around x = 10 reaches from 4 to 16 and so takes in the tank and the enemy. Radius
    // 4.4 reaches from 5.6 to 14.4 and stops 0.1 short of each.
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({10, 0.5f}, 6)),
              (List{"ground", "tank", "field", "enemy"}));
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({10, 0.5f}, 6, Without("Ground"))),
              (List{"tank", "field", "enemy"}));
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({10, 0.5f}, 4.4f, Without("Ground"))),
              (List{"field"}));
    EXPECT_EQ(Physics2D::OverlapCircle({10, 3}, 1), nullptr);
    // The circle's centre is inside the field, yet the tank is returned: the single result is the
    // oldest match, not the nearest.
    EXPECT_EQ(Physics2D::OverlapCircle({10, 0.5f}, 6, Without("Ground")), tank);
}

TEST_F(PhysicsQueries, ColliderOverlapFillsABoundedBufferAndSkipsItsOwnBody) {
    auto* saw = Make("saw", {30, 3}, L("Default"));
    auto* body = saw->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    (void)body;
    auto* blade = saw->AddComponent<BoxCollider2D>(Vector2{4, 1});
    saw->AddComponent<CircleCollider2D>(0.3f);  // same body: never reported
    std::vector<std::string> made;
    // The pieces sit at x 28.5 to 31.5, all within the blade's span of 28 to 32, so five overlap
    // it.
    for (int i = 0; i < 5; ++i) {
        auto* o = Make("piece" + std::to_string(i), {28.5f + 0.75f * i, 3}, L("Scrap"));
        o->AddComponent<CircleCollider2D>(0.2f);
        made.push_back(o->name());
    }
    // The buffer is smaller than the number of matches. The call has to return the 3 it wrote and
    // not the 5 it could have found, and it keeps the oldest ones.
    Collider2D* results[3] = {};
    ContactFilter2D filter;
    filter.SetLayerMask(1 << L("Scrap"));
    int n = blade->OverlapCollider(filter, results);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(results[0]->gameObject()->name(), made[0]);
    EXPECT_EQ(results[2]->gameObject()->name(), made[2]);

    RaycastHit2D hits[10];
    EXPECT_EQ(blade->Cast({0, 0}, filter, hits, 0), 5) << "zero motion is an overlap";
    filter.SetLayerMask(1 << L("Ground"));
    EXPECT_EQ(blade->Cast({0, 0}, filter, hits, 0), 0);
    // The blade's lower face is at 3 - 0.5 = 2.5 and the ground's top at 0, so nothing touches at
    // zero motion and a reach of 5 is enough.
    int down = blade->Cast({0, -1}, filter, hits, 5);
    ASSERT_EQ(down, 1);
    EXPECT_NEAR(hits[0].distance, 2.5f, 0.02f) << "the blade's bottom is 2.5 above the ground";
}

TEST_F(PhysicsQueries, TouchTestsReadContactsWithMaskAndTriggerFilter) {
    auto* shell = Make("shell", {10, 0.3f}, L("Bullet"));
    shell->AddComponent<Rigidbody2D>();
    auto* shellCollider = shell->AddComponent<CircleCollider2D>(0.3f);
    // Touch tests read contacts, and these are made by stepping, unlike the overlap queries, which
    // need no step. The shell starts with its bottom at y = 0 and its centre in the field.
    Steps(2);  // rests on the ground, inside the field
    EXPECT_TRUE(shellCollider->IsTouching(ground));
    EXPECT_TRUE(Physics2D::IsTouching(shellCollider, field));
    EXPECT_FALSE(shellCollider->IsTouching(tank));

    ContactFilter2D solid;  // triggers left out
    EXPECT_TRUE(shellCollider->IsTouching(solid));
    // The only collider the shell touches on this layer is a trigger, so the mask passes it but
    // the filter's trigger rule does not. The NoFilter variant with the same mask finds it.
    solid.SetLayerMask(1 << L("ForceField"));
    EXPECT_FALSE(shellCollider->IsTouching(solid));
    ContactFilter2D withTriggers = ContactFilter2D::NoFilter();
    withTriggers.SetLayerMask(1 << L("ForceField"));
    EXPECT_TRUE(shellCollider->IsTouching(withTriggers));
    // The projectile's own filter: its layer's mask without the fields.
    ContactFilter2D projectile = ContactFilter2D::NoFilter();
    projectile.SetLayerMask(Physics2D::GetLayerCollisionMask(L("Bullet")) &
                            ~LayerMask::GetMask("ForceField", "ForceFieldRight"));
    EXPECT_TRUE(shellCollider->IsTouching(projectile));
    // With both a collider and a filter given, both must hold: the shell does touch the field, but
    // the filter's mask leaves that layer out.
    EXPECT_FALSE(shellCollider->IsTouching(field, projectile));
    EXPECT_TRUE(Physics2D::IsTouchingLayers(shellCollider, 1 << L("Ground")));
    EXPECT_FALSE(Physics2D::IsTouchingLayers(shellCollider, 1 << L("EnemyTank")));
    EXPECT_TRUE(shell->GetComponent<Rigidbody2D>()->IsTouching(ground));
}

TEST_F(PhysicsQueries, NewCollidersAreSeenBeforeTheNextStep) {
    auto* rock = Make("rock", {40, 5}, L("Default"))->AddComponent<CircleCollider2D>(1.0f);
    // No step comes between making, disabling and asking, so the queries must take up both changes
    // by themselves. The width of 2 is twice the radius.
    EXPECT_EQ(Physics2D::OverlapPoint({40, 5}), rock);
    EXPECT_EQ(rock->bounds().width, 2);
    rock->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({40, 5}), nullptr);
}

}  // namespace
}  // namespace physics_test
