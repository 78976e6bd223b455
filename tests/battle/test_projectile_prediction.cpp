// Shot prediction for each weapon kind.
#include "battle/shot_prediction.h"
#include "battle/test_projectile_fixture.h"

namespace {

using game::BulletDefinition;
using game::BulletType;
using game::ShotPrediction;

// Places units in the projectile fixture and checks the single float that PredictTrajectory
// returns for a shot. For the ray and shell kinds that value is the impact's x minus the target's
// x, so a hit on the near face is negative, and a miss gives kNoHit instead. Kind leaves
// everything but the type at its defaults, so a test sets whatever else its weapon needs before
// asking.
class PredictionTest : public projtest::ProjectileTest {
  protected:
    static BulletDefinition Kind(BulletType type) {
        BulletDefinition def;
        def.type = type;
        return def;
    }
    void Step() { Frames(1, 0.02); }
};

TEST_F(PredictionTest, SmallAndLightningAimCone) {
    game::Vehicle* target = MakeUnit("PlayerTank", {12, 0});
    // With its default settings the small bullet accepts a target 12 units away, returning that
    // distance, and refuses one at 12.5.
    BulletDefinition small = Kind(BulletType::Small);
    EXPECT_FLOAT_EQ(
        ShotPrediction::PredictTrajectory(small, {0, 0, 0}, {1, 0, 0}, -1, target, false), 12);
    target->transform().SetPosition({12.5f, 0, 0});
    EXPECT_EQ(ShotPrediction::PredictTrajectory(small, {0, 0, 0}, {1, 0, 0}, -1, target, false),
              ShotPrediction::kNoHit);
    BulletDefinition lightning = Kind(BulletType::Lightning);
    lightning.angleRandomization = 180;
    target->transform().SetPosition({-5, 0, 0});
    EXPECT_EQ(ShotPrediction::PredictTrajectory(lightning, {0, 0, 0}, {1, 0, 0}, -1, target, false),
              ShotPrediction::kNoHit)
        << "straight behind is outside any cone";
}

TEST_F(PredictionTest, NoTargetMeansThePlayersTank) {
    game::Vehicle* player = MakeUnit("PlayerTank", {5, 0});
    auto* pool = MakePool();
    pool->playerTank = player;
    EXPECT_FLOAT_EQ(
        ShotPrediction::PredictTrajectory(Kind(BulletType::Small), {0, 0, 0}, {1, 0, 0}, -1), 5);
    // With no tank in the pool either there is nothing to aim at, and the answer is kNoHit.
    pool->playerTank = nullptr;
    EXPECT_EQ(ShotPrediction::PredictTrajectory(Kind(BulletType::Small), {0, 0, 0}, {1, 0, 0}, -1),
              ShotPrediction::kNoHit);
}

TEST_F(PredictionTest, LaserTriesARayTurnedFiveDegreesClockwise) {
    // The near face is at x 14.5, where a ray turned 5 degrees down has dropped 14.5 x tan 5 =
    // 1.27. That falls inside the box's -1.7 to -1.1, while the level ray at y 0 passes above it.
    // The impact is then 14.5 - 15 = -0.5.
    game::Vehicle* target = MakeUnit("PlayerTank", {15, -1.4f}, 100, {1, 0.6f});
    Step();
    float r = ShotPrediction::PredictTrajectory(Kind(BulletType::Laser), {0, 0, 0}, {1, 0, 0}, -1,
                                                target, false);
    ASSERT_NE(r, ShotPrediction::kNoHit);
    EXPECT_NEAR(r, -0.5f, 0.1f);
    EXPECT_EQ(ShotPrediction::PredictTrajectory(Kind(BulletType::Laser), {0, 3, 0}, {1, 0, 0}, -1,
                                                target, false),
              ShotPrediction::kNoHit);
}

TEST_F(PredictionTest, FlameRayReachesItsDamageRange) {
    game::Vehicle* target = MakeUnit("PlayerTank", {6, 0});
    Step();
    BulletDefinition flame = Kind(BulletType::Flame);
    // The near face is at x 5, so the impact is 5 - 6 = -1. A range of 10 reaches it; a range of 4
    // ends short of it.
    flame.damageRange = 10;
    EXPECT_NEAR(ShotPrediction::PredictTrajectory(flame, {0, 0, 0}, {1, 0, 0}, -1, target, false),
                -1, 1e-3f);
    flame.damageRange = 4;
    EXPECT_EQ(ShotPrediction::PredictTrajectory(flame, {0, 0, 0}, {1, 0, 0}, -1, target, false),
              ShotPrediction::kNoHit);
}

TEST_F(PredictionTest, ShellsStepThroughLayersOutsideTheMask) {
    MakeGround(0);
    game::Vehicle* target = MakeUnit("PlayerTank", {8, 0.5f});
    Step();
    BulletDefinition shell = Kind(BulletType::Cannon);
    shell.speed = 8;
    shell.bulletGravityScale = 1;
    engine::Vector3 up45{0.7071f, 0.7071f, 0};
    float all = ShotPrediction::PredictTrajectory(shell, {0, 1, 0}, up45, -1, target, false);
    ASSERT_NE(all, ShotPrediction::kNoHit);
    EXPECT_LT(std::abs(all), 12) << "lands or hits near the target";
    int groundOnly = 1 << projtest::Layer("Ground");
    float onGround =
        ShotPrediction::PredictTrajectory(shell, {0, 1, 0}, {0, -1, 0}, groundOnly, target, false);
    // The shell lands at x 0 with the target at x 8, hence 0 - 8 = -8.
    EXPECT_NEAR(onGround, -8, 1e-3f) << "straight down lands under the muzzle";
    int tanksOnly = 1 << projtest::Layer("PlayerTankRight");
    EXPECT_EQ(
        ShotPrediction::PredictTrajectory(shell, {0, 1, 0}, {0, -1, 0}, tanksOnly, target, false),
        ShotPrediction::kNoHit)
        << "the ground outside the mask does not stop it";
    // The same drop with the last argument true: the impact shifts by one unit, from -8 to -7.
    EXPECT_NEAR(
        ShotPrediction::PredictTrajectory(shell, {0, 1, 0}, {0, -1, 0}, groundOnly, target, true),
        -7, 1e-3f)
        << "the arena starts a unit toward +x for a standing target";
    EXPECT_EQ(ShotPrediction::PredictTrajectory(shell, {0, 1, 0}, {0, 1, 0}, -1, target, false),
              ShotPrediction::kNoHit)
        << "out of steps";
}

}  // namespace
