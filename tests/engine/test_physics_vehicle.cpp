// A wheeled body on motorised, sprung wheels over a hilly chain-loop ground,
// and the mirroring a flipped vehicle relies on.
#include <cmath>
#include <vector>

#include "test_physics_fixture.h"

namespace physics_test {
namespace {

float Hill(float x) {
    return 2.5f * std::sin(x * 2 * 3.14159265f / 40);
}

struct Vehicle {
    Rigidbody2D* chassis = nullptr;
    std::vector<Rigidbody2D*> wheels;
    std::vector<WheelJoint2D*> joints;
};

class PhysicsVehicle : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Physics2D::SetGravity({0, -6.93f});
        // Counter-clockwise: along the bottom to the right, back along the surface.
        std::vector<Vector2> loop{{-80, -10}, {80, -10}};
        for (float x = 80; x >= -80; x -= 0.5f) loop.push_back({x, Hill(x)});
        auto* g = Make("ground", {0, 0}, L("Ground"));
        ground = g->AddComponent<ChainCollider2D>(loop, true,
                                                  Collider2DDef{.offset = {}, .friction = 1});
    }

    // A chassis with four wheels, built inactive and switched on like a template.
    Vehicle Build(float x, bool flipped = false) {
        Vehicle v;
        auto* root = GameObject::Create("tank", nullptr, false);
        root->transform().SetLocalPosition({x, Hill(x) + 1.6f, 0});
        root->SetLayer(L("PlayerTank"));
        v.chassis = root->AddComponent<Rigidbody2D>();
        root->AddComponent<BoxCollider2D>(Vector2{3, 0.6f});
        for (float wx : {-1.2f, -0.4f, 0.4f, 1.2f}) {
            auto* w = GameObject::Create("wheel", root);
            w->transform().SetLocalPosition({wx, -0.6f, 0});
            w->SetLayer(L("PlayerTank"));
            auto* wrb = w->AddComponent<Rigidbody2D>();
            w->AddComponent<CircleCollider2D>(0.4f, Collider2DDef{.offset = {}, .friction = 1});
            auto* j = root->AddComponent<WheelJoint2D>(wrb, Vector2{wx, -0.6f},
                                                       JointSuspension2D{0.7f, 4, 90},
                                                       JointMotor2D{0, 200}, true);
            v.wheels.push_back(wrb);
            v.joints.push_back(j);
        }
        root->SetActive(true);
        v.chassis->SetMass(10);
        if (flipped) Flip(v);
        return v;
    }

    // What the vehicle code does to face the other way: mirror the node and
    // negate the anchors in x.
    static void Flip(Vehicle& v) {
        Transform& t = v.chassis->transform();
        Vector3 s = t.localScale();
        t.SetLocalScale({-s.x, s.y, s.z});
        for (auto* j : v.joints) {
            j->SetAnchor({-j->anchor().x, j->anchor().y});
            j->SetConnectedAnchor({-j->connectedAnchor().x, j->connectedAnchor().y});
        }
    }

    static void Drive(Vehicle& v, float degreesPerSecond) {
        for (auto* j : v.joints) j->SetMotor({degreesPerSecond, 200});
    }

    // Steps, checking every step that no wheel has sunk into the ground and
    // the chassis has not turned over.
    void DriveFor(Vehicle& v, int steps) {
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            for (auto* w : v.wheels) {
                Vector2 p = w->position();
                ASSERT_GT(p.y - 0.4f, Hill(p.x) - 0.08f) << "wheel sank at x " << p.x;
            }
            ASSERT_LT(std::fabs(std::remainder(v.chassis->rotation(), 360.0f)), 45);
        }
    }

    ChainCollider2D* ground = nullptr;
};

TEST_F(PhysicsVehicle, DrivesUpAndDownTheHillsBothWaysAndStaysOnTheGround) {
    Vehicle v = Build(0);
    DriveFor(v, 50);  // settle on the springs
    const float start = v.chassis->position().x;

    Drive(v, 400);  // counter-clockwise wheels roll toward smaller x
    DriveFor(v, 500);
    EXPECT_LT(v.chassis->position().x, start - 20) << "over a crest and a trough";
    for (auto* w : v.wheels) EXPECT_GT(w->angularVelocity(), 0);
    for (auto* j : v.joints) EXPECT_GT(j->jointSpeed(), 0);

    const float left = v.chassis->position().x;
    Drive(v, -400);
    DriveFor(v, 900);
    EXPECT_GT(v.chassis->position().x, left + 35);
    for (auto* w : v.wheels) EXPECT_LT(w->angularVelocity(), 0);

    // Transforms follow the bodies, wheels included.
    EXPECT_NEAR(Pos(v.chassis->gameObject()).x, v.chassis->position().x, 1e-3f);
    EXPECT_NEAR(Pos(v.wheels[0]->gameObject()).y, v.wheels[0]->position().y, 1e-3f);
}

TEST_F(PhysicsVehicle, SuspensionCarriesTheChassisAboveItsWheels) {
    Vehicle v = Build(10);  // on a slope
    DriveFor(v, 150);
    for (auto* j : v.joints) {
        EXPECT_GT(j->jointTranslation(), 0) << "loaded springs are pressed in";
        EXPECT_LT(j->jointTranslation(), 0.5f);
    }
    EXPECT_GT(v.chassis->position().y, Hill(v.chassis->position().x) + 0.5f);
}

TEST_F(PhysicsVehicle, FlippedVehicleStillRollsTheWayTheMotorSaysWithMirroredAxles) {
    Vehicle v = Build(0, true);
    EXPECT_LT(v.chassis->transform().lossyScale().x, 0);
    DriveFor(v, 50);
    // Mirrored anchors: the leftmost wheel in the template is now on the right.
    EXPECT_NEAR(v.chassis->GetPoint(v.wheels[0]->position()).x, 1.2f, 0.05f);
    const float start = v.chassis->position().x;
    Drive(v, 400);
    DriveFor(v, 300);
    EXPECT_LT(v.chassis->position().x, start - 10);
}

TEST_F(PhysicsVehicle, FlippingAtRunTimeMirrorsTheWholeVehicleInPlace) {
    Vehicle v = Build(-20);
    DriveFor(v, 60);
    auto local = [&v](int i) { return v.chassis->GetPoint(v.wheels[i]->position()); };
    EXPECT_NEAR(local(0).x, -1.2f, 0.05f);
    Flip(v);
    DriveFor(v, 60);
    EXPECT_NEAR(local(0).x, 1.2f, 0.05f);
    EXPECT_NEAR(local(3).x, -1.2f, 0.05f);
    EXPECT_LT(local(0).y, -0.4f) << "wheels still below the chassis";
    Flip(v);
    DriveFor(v, 60);
    EXPECT_NEAR(local(0).x, -1.2f, 0.05f) << "twice restores it";
}

// An arm hinged to a fixed base, bent down by its weight against a limit.
class MirroredHinge : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        base = Make("base", {0, 0});
        base->AddComponent<Rigidbody2D>(RigidbodyType2D::Static);
        arm = Make("arm", {0.5f, 0}, 0, base);
        arm->AddComponent<Rigidbody2D>();
        // The arm's box sits to the right of its object: the fixture mirrors with it.
        arm->AddComponent<BoxCollider2D>(Vector2{2, 0.2f}, Collider2DDef{.offset = {0.5f, 0}});
        hinge =
            arm->AddComponent<HingeJoint2D>(base->GetComponent<Rigidbody2D>(), Vector2{-0.5f, 0});
        hinge->SetUseLimits(true);
        hinge->SetLimits({-10, 30});
    }
    void Flip() {
        Vector3 s = base->transform().localScale();
        base->transform().SetLocalScale({-s.x, s.y, s.z});
        hinge->SetAnchor({-hinge->anchor().x, hinge->anchor().y});
        hinge->SetConnectedAnchor({-hinge->connectedAnchor().x, hinge->connectedAnchor().y});
        JointAngleLimits2D l = hinge->limits();
        hinge->SetLimits({-l.min, -l.max});  // negated in place, not swapped
    }
    // The far end of the arm in the world.
    Vector2 Tip() {
        auto* rb = arm->GetComponent<Rigidbody2D>();
        float sign = arm->transform().lossyScale().x < 0 ? -1.0f : 1.0f;
        return rb->GetRelativePoint({sign * 1.5f, 0});
    }
    GameObject* base;
    GameObject* arm;
    HingeJoint2D* hinge;
};

TEST_F(MirroredHinge, BendsTheMirroredWay) {
    Steps(100);
    EXPECT_NEAR(hinge->jointAngle(), -10, 0.5f);
    EXPECT_GT(Tip().x, 1.4f);
    EXPECT_LT(Tip().y, -0.2f);

    Flip();
    EXPECT_FLOAT_EQ(hinge->limits().min, 10);
    EXPECT_FLOAT_EQ(hinge->limits().max, -30);
    Steps(100);
    EXPECT_NEAR(hinge->jointAngle(), 10, 0.5f);
    EXPECT_LT(Tip().x, -1.4f) << "the arm now reaches to the left";
    EXPECT_LT(Tip().y, -0.2f) << "and still hangs down";
    EXPECT_NEAR(arm->GetComponent<Collider2D>()->bounds().x, -2.05f, 0.15f);

    Flip();
    EXPECT_FLOAT_EQ(hinge->limits().min, -10);
    EXPECT_FLOAT_EQ(hinge->limits().max, 30);
    Steps(100);
    EXPECT_NEAR(hinge->jointAngle(), -10, 0.5f);
    EXPECT_GT(Tip().x, 1.4f);
}

TEST_F(MirroredHinge, BuiltMirroredBendsTheSameAsFlippedLater) {
    Flip();
    Steps(100);
    EXPECT_NEAR(hinge->jointAngle(), 10, 0.5f);
    EXPECT_LT(Tip().x, -1.4f);
    EXPECT_LT(Tip().y, -0.2f);
}

TEST_F(MirroredHinge, JointGoesWithItsBodyAndComesBackWithIt) {
    Steps(10);
    ASSERT_TRUE(hinge->isConnected());
    base->GetComponent<Rigidbody2D>()->SetEnabled(false);
    EXPECT_FALSE(hinge->isConnected());
    Steps(5);
    base->GetComponent<Rigidbody2D>()->SetEnabled(true);
    Steps(1);
    EXPECT_TRUE(hinge->isConnected());
    GameObject::Destroy(hinge);
    Steps(1);
    Steps(60);
    EXPECT_LT(arm->GetComponent<Rigidbody2D>()->position().y, -3) << "free now, it falls";
}

}  // namespace
}  // namespace physics_test
