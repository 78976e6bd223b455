// Bodies: falling and resting, the transform link both ways, mass, forces,
// kinematic moves and simulation on and off.
#include <box2d/box2d.h>

#include <cmath>
#include <random>

#include "engine/physics/detail/world_impl.h"
#include "test_physics_fixture.h"

namespace physics_test {
namespace {

using PhysicsBodies = PhysicsTest;

// The ground's top is at 0 and the box is 1 high, so its centre must settle at 0.5. The 150 steps
// cover 3 seconds, enough to fall and come to rest.
TEST_F(PhysicsBodies, BoxFallsAndRestsOnGroundAndItsTransformFollows) {
    Ground();
    auto* box = Box("box", {0, 5});
    Steps(150);
    EXPECT_NEAR(box->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(Pos(box->gameObject()).y, 0.5f, 0.02f);
    EXPECT_NEAR(box->velocity().y, 0, 0.01f);
}

TEST_F(PhysicsBodies, MovingTheObjectTeleportsTheBody) {
    auto* box = Box("box", {0, 0});
    // Without gravity the body stays exactly where it is put, so the tight tolerances below
    // measure the teleport alone.
    box->SetGravityScale(0);
    Steps(1);
    box->transform().SetPosition({10, 3, 0});
    box->transform().SetRotation(30);
    // The body takes over the new pose during this step; nothing is read from it before.
    Steps(1);
    EXPECT_NEAR(box->position().x, 10, 1e-4f);
    EXPECT_NEAR(box->position().y, 3, 1e-4f);
    EXPECT_NEAR(box->rotation(), 30, 1e-3f);
}

TEST_F(PhysicsBodies, ChildBodyUnderMovingParentWritesWorldPose) {
    // A dynamic root carrying a child body: the child's transform is written
    // against its parent's new pose, so its world position is the body's.
    auto* root = Box("root", {0, 5});
    auto* child = Make("child", {2, 0}, 0, root->gameObject());
    auto* crb = child->AddComponent<Rigidbody2D>();
    child->AddComponent<CircleCollider2D>(0.25f);
    // The two bodies move apart from each other's frame on purpose. The root covers 3 * 0.02 =
    // 0.06 per step, so a child written against the parent's old pose would miss by far more than
    // 1e-3.
    root->SetVelocity({3, 0});
    crb->SetVelocity({-1, 2});
    Steps(10);
    EXPECT_NEAR(Pos(child).x, crb->position().x, 1e-3f);
    EXPECT_NEAR(Pos(child).y, crb->position().y, 1e-3f);
    EXPECT_NEAR(Pos(root->gameObject()).x, root->position().x, 1e-3f);
}

TEST_F(PhysicsBodies, SiblingAndNestedBodiesAreWrittenAgainstTheirParentsNewPose) {
    // A turning, mirrored carrier with two wheels under a plain holder and a
    // third body under one wheel: every level lands where its body is, the
    // siblings sharing their parent's frame and the grandchild written last.
    auto* carrier = Box("carrier", {0, 5}, {2, 0.5f});
    // The mirrored scale flips the handedness of every local frame below, so positions come out
    // right only if the parent's scale is undone as well as its rotation.
    carrier->transform().SetLocalScale({-1, 1, 1});
    // The holder has no body of its own; its world pose changes only because the carrier's does,
    // and the wheels must still be written against the new one.
    GameObject* holder = Make("holder", {0, -0.5f}, 0, carrier->gameObject());
    std::vector<Rigidbody2D*> parts;
    for (float x : {-0.8f, 0.8f}) {
        GameObject* wheel = Make("wheel", {x, 0}, 0, holder);
        parts.push_back(wheel->AddComponent<Rigidbody2D>());
        wheel->AddComponent<CircleCollider2D>(0.2f);
    }
    // The tip hangs under the first wheel, so its pose depends on a body that is itself written in
    // the same step. The order carrier, wheel, tip matters here.
    GameObject* tip = Make("tip", {0, -0.4f}, 0, parts[0]->gameObject());
    parts.push_back(tip->AddComponent<Rigidbody2D>());
    tip->AddComponent<CircleCollider2D>(0.1f);
    carrier->SetAngularVelocity(400);
    parts[0]->SetAngularVelocity(-900);
    parts[1]->SetVelocity({2, 1});
    parts[2]->SetVelocity({-1, 3});
    // Checking after each single step catches an error that a later write would cover up.
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        for (Rigidbody2D* rb : parts) {
            EXPECT_NEAR(Pos(rb->gameObject()).x, rb->position().x, 1e-3f) << "step " << i;
            EXPECT_NEAR(Pos(rb->gameObject()).y, rb->position().y, 1e-3f) << "step " << i;
        }
    }
}

TEST(PhysicsAngles, TurnRemainderMatchesTheLibraryToTheBit) {
    // Child poses are written with this in place of std::remainder; any bit
    // of difference would show as a different game.
    std::vector<float> xs = {0.0f,       -0.0f,      179.99998f, 180.0f, -180.0f,
                             180.00002f, 359.99997f, 360.0f,     540.0f, -540.0f,
                             900.0f,     -900.0f,    1e7f,       -1e7f,  3.4e38f};
    // Odd multiples of 180 are ties, where std::remainder picks the even quotient: 180 stays 180
    // but 540 becomes -180. The floats just above and below each tie must fall to the correct
    // side.
    for (int k = -3000; k <= 3000; ++k) {
        const float half = 180.0f + 360.0f * static_cast<float>(k);
        xs.insert(xs.end(), {half, std::nextafter(half, 1e30f), std::nextafter(half, -1e30f)});
    }
    // A fixed seed makes a failure repeatable. The ranges widen so that inputs with coarse float
    // spacing are covered too.
    std::mt19937 rng(33);
    for (float range : {400.0f, 5000.0f, 2e5f, 9e6f}) {
        std::uniform_real_distribution<float> d(-range, range);
        for (int i = 0; i < 20000; ++i) xs.push_back(d(rng));
    }
    for (float x : xs) {
        const float want = std::remainder(x, 360.0f), got = detail::RemainderOfTurn(x);
        // Plain equality treats 0 and -0 as equal, so the sign is compared separately; for
        // example, the remainder of -360 is -0.
        ASSERT_EQ(std::signbit(want), std::signbit(got)) << x;
        ASSERT_EQ(want, got) << x;
    }
}

TEST_F(PhysicsBodies, MassIsExplicitAndKeepsInertiaInProportion) {
    auto* box = Box("box", {0, 0}, {2, 1});
    Steps(1);
    EXPECT_FLOAT_EQ(box->mass(), 1);
    float i1 = box->inertia();
    // A solid box has inertia m * (w² + h²) / 12, here 1 * (4 + 1) / 12, about 0.4167.
    EXPECT_NEAR(i1, (4 + 1) / 12.0f, 1e-4f);  // a 2x1 box of 1 kg
    box->SetMass(8);
    EXPECT_FLOAT_EQ(box->mass(), 8);
    // Inertia must scale with the mass, or a heavier body would turn as easily as a light one.
    EXPECT_NEAR(box->inertia(), 8 * i1, 1e-3f);
    // Adding a collider keeps the mass the body was given.
    box->gameObject()->AddComponent<CircleCollider2D>(1.0f);
    Steps(1);
    // This reads the Box2D body itself, so the mass must have reached the simulation and not just
    // the component.
    EXPECT_FLOAT_EQ(box->body()->GetMass(), 8);
    box->SetMass(0);  // refused
    EXPECT_FLOAT_EQ(box->mass(), 8);
}

TEST_F(PhysicsBodies, ForcesLastOneStepImpulsesActAtOnce) {
    auto* box = Box("box", {0, 0});
    box->SetGravityScale(0);
    box->SetMass(2);
    Steps(1);
    box->AddForce({10, 0});
    Steps(1);
    // Force over mass times the step: 10 / 2 * 0.02 = 0.1.
    EXPECT_NEAR(box->velocity().x, 10 / 2.0f * 0.02f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(box->velocity().x, 0.1f, 1e-5f) << "the force is gone after its step";
    box->AddForce({0, 4}, ForceMode2D::Impulse);
    // No step runs in between: an impulse changes the velocity within the call, by 4 / 2 = 2.
    EXPECT_NEAR(box->velocity().y, 2, 1e-5f);
    box->AddTorque(1, ForceMode2D::Impulse);
    EXPECT_GT(box->angularVelocity(), 0);
    // A NaN must not reach the velocity, since it would spread to the position with the next step.
    box->AddForce({NAN, 0}, ForceMode2D::Impulse);
    EXPECT_TRUE(std::isfinite(box->velocity().x));
}

TEST_F(PhysicsBodies, ForceAtAPointOffCentreTurnsTheBody) {
    auto* box = Box("box", {0, 0});
    box->SetGravityScale(0);
    Steps(1);
    // The lever arm of 0.5 to the right and the upward force of 10 give a positive torque of 5.
    box->AddForceAtPosition({0, 10}, {0.5f, 0});
    Steps(1);
    EXPECT_GT(box->angularVelocity(), 0) << "an upward push on the right turns counter-clockwise";
}

// The target is a world position and the rotation is an absolute angle in degrees, not an offset.
struct MoveCase {
    Vector2 target;
    float rotation;
};

class KinematicMoves : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KinematicMoves, ArriveInOneStepThenStop) {
    auto* platform = Box("platform", {0, 0}, {2, 0.5f}, 0, RigidbodyType2D::Kinematic);
    Steps(1);
    const MoveCase c = GetParam();
    platform->MovePosition(c.target);
    platform->MoveRotation(c.rotation);
    Steps(1);
    EXPECT_NEAR(platform->position().x, c.target.x, 1e-3f);
    EXPECT_NEAR(platform->position().y, c.target.y, 1e-3f);
    EXPECT_NEAR(platform->rotation(), c.rotation, 1e-2f);
    EXPECT_NEAR(Pos(platform->gameObject()).x, c.target.x, 1e-3f);
    EXPECT_NEAR(platform->transform().rotation(), c.rotation, 1e-2f);
    // Moving 1 unit in a 0.02 s step takes a speed of 50. It must be cleared afterwards, or the
    // platform would fly on in the steps below.
    EXPECT_NEAR(platform->velocity().Magnitude(), 0, 1e-5f) << "a move is a velocity for one step";
    Steps(3);
    EXPECT_NEAR(platform->position().x, c.target.x, 1e-3f);
    EXPECT_NEAR(platform->rotation(), c.rotation, 1e-2f);
}

// The cases cover a pure shift, a pure turn the negative way, and both together up to a quarter
// turn.
INSTANTIATE_TEST_SUITE_P(Moves, KinematicMoves,
                         ::testing::Values(MoveCase{{1, 0}, 0}, MoveCase{{-0.5f, 0.75f}, 15},
                                           MoveCase{{0, 0}, -40}, MoveCase{{1.5f, -1}, 90}));

TEST_F(PhysicsBodies, KinematicMovePushesWhatIsInTheWay) {
    Physics2D::SetGravity({0, 0});
    auto* pusher = Box("pusher", {0, 0}, {1, 1}, 0, RigidbodyType2D::Kinematic);
    auto* ball = Ball("ball", {1.2f, 0}, 0.25f);
    Steps(1);
    // Twenty moves of 0.05 bring the pusher to x = 1. Its right face is then at 1.5, so a ball of
    // radius 0.25 must be at about 1.75; the check allows for slight overlap.
    for (int i = 0; i < 20; ++i) {
        pusher->MovePosition(pusher->position() + Vector2{0.05f, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->position().x, 1, 1e-3f);
    EXPECT_GT(ball->position().x, 1.7f);
}

TEST_F(PhysicsBodies, UnsimulatedBodyNeitherFallsNorCollides) {
    Ground();
    auto* box = Box("box", {0, 3});
    // Switched off before the first step, so the box must not fall at all in the 0.4 seconds that
    // follow.
    box->SetSimulated(false);
    Steps(20);
    EXPECT_NEAR(box->position().y, 3, 1e-5f);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 3}), nullptr) << "queries skip unsimulated bodies";
    box->SetSimulated(true);
    Steps(100);
    EXPECT_NEAR(box->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsBodies, BodyTypeChangesAndGravityScale) {
    auto* box = Box("box", {0, 0});
    box->SetGravityScale(0.5f);
    Physics2D::SetGravity({0, -10});
    Steps(10);
    // Ten steps are 0.2 s, so the speed is 10 * 0.5 * 0.2 = 1 downward.
    EXPECT_NEAR(box->velocity().y, -10 * 0.5f * 0.2f, 1e-3f);
    box->SetBodyType(RigidbodyType2D::Kinematic);
    EXPECT_TRUE(box->isKinematic());
    // A kinematic body ignores gravity but keeps the velocity it has, so the fall has to be
    // cleared before checking that nothing is added.
    box->SetVelocity({0, 0});
    Steps(10);
    EXPECT_NEAR(box->velocity().y, 0, 1e-6f);
    box->SetIsKinematic(false);
    Steps(1);
    EXPECT_LT(box->velocity().y, 0);
}

TEST_F(PhysicsBodies, SetPositionTeleportsBodyAndTransformAtOnce) {
    auto* box = Box("box", {0, 0});
    Steps(1);
    // Unlike a change made through the transform, this needs no step: both sides are read straight
    // after the call.
    box->SetPosition({4, 5});
    EXPECT_NEAR(Pos(box->gameObject()).x, 4, 1e-5f);
    EXPECT_NEAR(box->position().y, 5, 1e-5f);
    box->SetRotation(45);
    EXPECT_NEAR(box->transform().rotation(), 45, 1e-4f);
}

TEST_F(PhysicsBodies, VelocitySetBeforeTheBodyExistsIsApplied) {
    // Created inactive, so the velocity and gravity scale are set while there is no body. They
    // must be stored and handed over on activation; 5 units per second for 0.1 s then gives 0.5.
    auto* o = GameObject::Create("shell", nullptr, false);
    auto* rb = o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>(0.1f);
    rb->SetVelocity({5, 0});
    rb->SetGravityScale(0);
    o->SetActive(true);
    Steps(5);
    EXPECT_NEAR(rb->position().x, 0.5f, 1e-3f);
}

TEST_F(PhysicsBodies, DeactivatingAndReactivatingKeepsTheBodyGoing) {
    auto* box = Box("box", {0, 0});
    box->SetGravityScale(0);
    box->SetVelocity({1, 0});
    Steps(10);
    box->gameObject()->SetActive(false);
    // Deactivating removes the Box2D body, so a pointer from body() must not be kept across it.
    // The component has to remember pose and velocity: 0.2 before plus 0.2 after gives 0.4.
    EXPECT_EQ(box->body(), nullptr);
    box->gameObject()->SetActive(true);
    Steps(10);
    EXPECT_NEAR(box->position().x, 0.4f, 1e-3f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Continuous collision runs only while a projectile flies, yet shells fired
// at thin ground from every angle stop on it rather than pass through, also
// while tanks roll on the same ground; a projectile too slow to tunnel, or
// none at all, leaves the world on the cheap discrete step.
TEST_F(PhysicsBodies, FastShellsDoNotTunnelThroughThinGround) {
    // The centre lies half the thickness below zero, which puts the surface exactly at y = 0.
    Ground({0, -0.025f}, {400, 0.05f});  // 5 cm thick
    auto* tank = Box("tank", {-30, 0.6f}, {2, 1});
    tank->SetVelocity({4, 0});
    struct Shot {
        float angle, speed;  // degrees below the horizon, units per second
    };
    // The steep shot covers 400 * 0.02 = 8 units per step, 160 times the ground's thickness, so a
    // discrete step would jump clean over it.
    for (Shot shot : {Shot{90, 400}, Shot{60, 250}, Shot{30, 600}, Shot{10, 900}}) {
        float a = shot.angle * 3.14159265f / 180;
        auto* shell = Ball("shell", {0, 20}, 0.08f);
        shell->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
        shell->SetVelocity({std::cos(a) * shot.speed, -std::sin(a) * shot.speed});
        for (int i = 0; i < 25; ++i) {
            Steps(1);
            // A shell resting on the surface has its centre at about 0.08, so a centre at or below
            // 0 means it went in.
            ASSERT_GT(Pos(shell->gameObject()).y, 0.0f)
                << shot.angle << " deg at " << shot.speed << ", step " << i;
        }
        // Each shell is removed, and a step run to complete that, before the next one is fired
        // from the same spot.
        GameObject::Destroy(shell->gameObject());
        Steps(1);
    }
    EXPECT_GT(Pos(tank->gameObject()).y, 0.3f);  // the tank stayed on the ground too
}

}  // namespace
}  // namespace physics_test
