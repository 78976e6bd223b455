// Every tank, driven by motor input over a test hill, climbs it, comes down
// the far side and stops without flipping over or sinking into the ground.
#include <algorithm>
#include <cmath>

#include "engine/mathf.h"
#include "engine/physics/circle_collider2d.h"
#include "vehicle_fixture.h"
#include "vehicles/rigidbody_rotation_constraint.h"
#include "vehicles/walker.h"

namespace {

using vehicletest::VehicleTest;

constexpr float kHillTop = 2.5f;
constexpr float kHillHalfWidth = 8;

// Flat ground with one hill centred on x 0.
float HillHeight(float x) {
    if (std::fabs(x) >= kHillHalfWidth) return 0;
    return kHillTop * 0.5f * (1 + std::cos(3.14159265f * x / kHillHalfWidth));
}

class HillDrive : public VehicleTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        VehicleTest::SetUp();
        std::vector<engine::Vector2> surface;
        for (float x = -40; x <= 40.01f; x += 0.25f) surface.push_back({x, HillHeight(x)});
        MakeGround(surface);
        MakeBattle();
        SetTestGravity();
    }
};

TEST_P(HillDrive, ClimbsDescendsAndStops) {
    const game::Tank& tank = vehicletest::Shipped().tanks.at(GetParam());
    auto* v = dynamic_cast<game::TankContainer*>(
        game::VehicleBuilder::Instantiate(tank.vehicleTemplate, nullptr, {12, 1.2f, -0.5f}));
    ASSERT_NE(v, nullptr);
    v->SetStats(tank.GetMaxProgression(0));
    v->BulletDef = tank.bullet;
    engine::Rigidbody2D* body = v->Rigidbody.get();
    ASSERT_NE(body, nullptr);
    if (!body->isKinematic()) {
        v->gameObject()->AddComponent<game::RigidbodyRotationConstraint>();
        body->SetMass(tank.tankMass);
    }
    // Settle on the ground, then drive toward smaller x (positive input).
    Frames(60, vehicletest::kStep);
    float maxY = -100, worstTilt = 0, worstSink = 10;
    auto watch = [&] {
        engine::Vector2 p = body->position();
        maxY = std::max(maxY, p.y);
        worstTilt = std::max(worstTilt, std::fabs(engine::Mathf::DeltaAngle(0, body->rotation())));
        // The hull never goes below the ground under it.
        worstSink = std::min(worstSink, p.y - HillHeight(p.x));
        for (auto& c : v->wheelColliders)
            if (c) {
                engine::Vector3 w = c->transform().position();
                worstSink = std::min(worstSink, w.y - HillHeight(w.x) + 0.05f);
            }
    };
    int frames = 0;
    while (body->position().x > -14 && frames < 50 * 25) {
        v->SetMovement(1);
        Frames(1, vehicletest::kStep);
        watch();
        ++frames;
    }
    EXPECT_LT(body->position().x, -14) << "did not get over the hill in 25 s";
    EXPECT_GT(maxY, kHillTop) << "did not climb to the top";
    EXPECT_LT(worstTilt, 55) << "tipped over";
    EXPECT_GT(worstSink, -0.05f) << "sank into the ground";
    // Released, it brakes to a stop on the flat.
    for (int i = 0; i < 50 * 4; ++i) {
        v->SetMovement(0);
        Frames(1, vehicletest::kStep);
        watch();
    }
    EXPECT_EQ(v->Speed, 0);
    engine::Vector2 vel = body->isKinematic() ? engine::Vector2{} : body->velocity();
    EXPECT_LT(vel.Magnitude(), 0.2f) << "still rolling";
    engine::Vector2 at = body->position();
    Frames(50, vehicletest::kStep);
    EXPECT_LT((body->position() - at).Magnitude(), 0.1f) << "creeping after the stop";
    EXPECT_LT(worstTilt, 55);
    EXPECT_GT(worstSink, -0.05f);
}

INSTANTIATE_TEST_SUITE_P(EveryTank, HillDrive, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string("tank") + std::to_string(info.param);
                         });

}  // namespace
