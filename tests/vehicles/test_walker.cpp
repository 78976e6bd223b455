// Walkers, the mech and the helicopter: walking along the ground, the soft
// stop against partners and walls, the mech's turret kick and rack, and the
// helicopter's hover.
#include <cmath>
#include <limits>

#include "core/player_data_manager.h"
#include "engine/mathf.h"
#include "engine/physics/physics_world.h"
#include "engine/render/sprite_renderer.h"
#include "vehicle_fixture.h"
#include "vehicles/enemy.h"
#include "vehicles/helicopter.h"
#include "vehicles/mech.h"
#include "vehicles/walker.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using game::Walker;
using vehicletest::VehicleTest;

// Builds real vehicles through the vehicle builder, drives them with movement input frame by
// frame, and compares the positions, angles and contact state they reach with worked-out numbers.
// The fixtures prepare ground and usually a battle before a vehicle is built, because a walker
// takes its garage or battle behaviour and its walls from them. Inputs and frames then alternate,
// and expectations are read after enough frames for a routine or smoothing to settle. Movement
// input has the opposite sign to world x: -1 walks toward larger x. The selected game mode is
// shared static state, so it has to be put back between tests.
class WalkerTest : public VehicleTest {
  protected:
    // The base fixture comes first, then the ground and the battle, so both exist before a test
    // builds its walker. The garage test removes the battle again to get the other behaviour.
    void SetUp() override {
        VehicleTest::SetUp();
        MakeFlatGround();
        battle = MakeBattle();
    }
    // The game mode is static and outlives the fixture. Without this reset, the Arena mode set by
    // the wall test would leak into later tests and give their walkers a front boundary.
    void TearDown() override {
        game::PlayerDataManager::SelectedGameMode = game::GameMode::Adventure;
        VehicleTest::TearDown();
    }
    // Builds the walker slightly above the ground, gives it the shipped stats of its first
    // progression step and runs two physics steps. A failed cast is reported but does not stop the
    // helper, so the SetStats call after it would then dereference null.
    Walker* MakeWalker(float x = 0) {
        auto* w = dynamic_cast<Walker*>(
            game::VehicleBuilder::Instantiate("vehicle_tank8", nullptr, {x, 1.5f, -0.5f}));
        EXPECT_NE(w, nullptr);
        w->SetStats(vehicletest::Shipped().tanks[8].GetMaxProgression(0));
        Frames(2, vehicletest::kStep);
        return w;
    }
    // A tank standing at a point, alive, for the walker to meet.
    game::TankContainer* MakePartner(Vector2 at) {
        // The partner gets a container but no collider here, so physics does not report a contact
        // with it. Tests enter it in activeCollisions by hand. The health of 10 matters because a
        // partner at zero health is dropped from that list.
        auto* o = GameObject::Create("Partner");
        o->transform().SetPosition({at.x, at.y, 0});
        auto* t = o->AddComponent<game::TankContainer>();
        t->CurrentHealth = 10;
        return t;
    }
    // x travelled per physics step over a few steps with this input.
    float StepWith(Walker* w, float movement) {
        // The distance is divided by the physics steps that really ran, not by the number of
        // frames, so the result stays right if a frame runs none or several. At least one step
        // must run, or the division is by zero.
        long steps0 = engine::PhysicsWorld::Current().stepCount();
        float x0 = w->Rigidbody->position().x;
        for (int i = 0; i < 5; ++i) {
            // The input is given again before each frame, the way a player or driver would hold
            // it.
            w->SetMovement(movement);
            Frames(1, vehicletest::kStep);
        }
        long steps = engine::PhysicsWorld::Current().stepCount() - steps0;
        return (w->Rigidbody->position().x - x0) / static_cast<float>(steps);
    }
    game::TankGame* battle = nullptr;
};

TEST_F(WalkerTest, WalksRightAtItsTopSpeedOnTheGround) {
    Walker* w = MakeWalker();
    ASSERT_FALSE(w->inGarage);
    const float full = w->Stats().maxSpeed * vehicletest::kStep;
    StepWith(w, -1);  // the first steps settle the speed input
    // The average covers all the steps of the call, so the reversal and the stop below must act at
    // once. A gradual change of speed would pull the average away from the expected value.
    EXPECT_NEAR(StepWith(w, -1), full, 1e-4f);
    EXPECT_NEAR(StepWith(w, 1), -full, 1e-4f);
    EXPECT_NEAR(StepWith(w, 0), 0, 1e-5f);
    // It stands on the ground: the feet's points at ground level plus the offset.
    EXPECT_NEAR(w->Rigidbody->position().y, w->centerOffset.y, 1e-3f);
    EXPECT_NEAR(w->chassisRotationTarget, 0, 1e-3f);
}

TEST_F(WalkerTest, ContactTable) {
    // One row per contact situation. speedFactor is the expected share of top speed: a fifth when
    // pushing a tank, zero against the boss, one when nothing is in the way.
    struct Case {
        const char* what;
        bool flipped;
        float partnerDx;  // partner offset in x; 0: none
        bool boss;
        float movement;
        float speedFactor;
    };
    const Case cases[] = {
        {"pushes a tank on its right at a fifth", false, 1.2f, false, -1, 0.2f},
        {"stops at the boss", false, 1.2f, true, -1, 0},
        {"drives away from a partner at full speed", false, 1.2f, false, 1, 1},
        {"pushes a tank on its left at a fifth", false, -1.2f, false, 1, 0.2f},
        {"flipped, the right-hand tank is behind it", true, 1.2f, false, -1, 1},
        {"flipped, the left-hand tank is ahead", true, -1.2f, false, -1, 0.2f},
        {"no partner, full speed", false, 0, false, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Walker* w = MakeWalker();
        if (c.flipped) w->Flip();
        if (c.partnerDx != 0) {
            // The offset is taken from the walker's settled position, not its spawn point, so the
            // partner is level with it and exactly partnerDx away.
            Vector2 at = w->Rigidbody->position() + Vector2{c.partnerDx, 0};
            auto* partner = MakePartner(at);
            partner->Enemy = std::make_shared<game::Enemy>();
            // The boss is recognised by its Enemy record being the battle's boss. The other rows
            // get a separate record, so a partner from an earlier row cannot still count as the
            // boss.
            battle->boss = c.boss ? partner->Enemy : std::make_shared<game::Enemy>();
            // The second value is the squared distance at first contact, here 1.2 * 1.2 = 1.44.
            // The walker uses it later to decide when the partner is far enough away to forget.
            w->activeCollisions.emplace_back(partner, c.partnerDx * c.partnerDx);
        }
        Frames(1, vehicletest::kStep);  // bookkeeping
        const float full = w->Stats().maxSpeed * vehicletest::kStep;
        float step = StepWith(w, c.movement);
        // The minus sign turns input into world direction. For the first row this is -(-1) * full
        // * 0.2, a fifth of top speed toward larger x. Flipping is not part of the formula: it
        // changes which side slows the walker, not the direction an input moves it.
        EXPECT_NEAR(step, -c.movement * full * c.speedFactor, 1e-4f);
        // The legs keep moving at the same factor (slowly on the spot when stopped).
        float legs = c.speedFactor == 0 ? 0.2f : c.speedFactor;
        EXPECT_NEAR(w->animationSpeed, -c.movement * w->animationSpeedMultiplier * legs, 1e-4f);
        // The next row builds its walker at the same spot, so the old one is removed and given a
        // frame to disappear first.
        GameObject::Destroy(w->gameObject());
        Frames(1, vehicletest::kStep);
    }
}

TEST_F(WalkerTest, TheWallsStopItWithinItsRadius) {
    auto* back = GameObject::Create("BackWall");
    auto* front = GameObject::Create("FrontWall");
    battle->backBlockerContainer = back;
    battle->frontBlockerContainer = front;
    // Both walls stand 1.5 from the walker's start, so each is close enough to block it if it
    // counts. In the default Adventure mode only the back wall does.
    back->transform().SetPosition({-1.5f, 0, 0});
    front->transform().SetPosition({1.5f, 0, 0});

    Walker* w = MakeWalker();
    EXPECT_EQ(w->moveBoundaries.max, std::numeric_limits<float>::infinity())
        << "no right-hand wall in the PvE modes";
    Frames(1, vehicletest::kStep);
    EXPECT_TRUE(w->collisionMatrix.immovableLeft);
    EXPECT_FALSE(w->collisionMatrix.immovableRight);
    // The blocked direction is measured first, while the walker still stands next to the wall.
    // Walking away first would change the distance under test.
    EXPECT_NEAR(StepWith(w, 1), 0, 1e-5f) << "against the back wall";
    EXPECT_GT(StepWith(w, -1), 0) << "free to walk away from it";
    GameObject::Destroy(w->gameObject());

    // The mode is chosen before the second walker is built, and its front boundary is checked
    // right after building. The back wall moves out to -20 so that only the front wall can block
    // it.
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Arena;
    back->transform().SetPosition({-20, 0, 0});
    Walker* arena = MakeWalker();
    EXPECT_FLOAT_EQ(arena->moveBoundaries.max, 1.5f) << "the front wall bounds it in the PvP modes";
    Frames(1, vehicletest::kStep);
    EXPECT_TRUE(arena->collisionMatrix.immovableRight);
    EXPECT_NEAR(StepWith(arena, -1), 0, 1e-5f);
    // The back boundary follows the moving wall every frame.
    back->transform().SetPosition({-5, 0, 0});
    Frames(1, vehicletest::kStep);
    EXPECT_FLOAT_EQ(arena->moveBoundaries.min, -5);
}

TEST_F(WalkerTest, PartnersAreForgottenWhenFarOrGone) {
    Walker* w = MakeWalker();
    Vector2 at = w->Rigidbody->position();
    auto* near = MakePartner(at + Vector2{2, 0});  // squared distance 4 at first contact
    w->activeCollisions.emplace_back(near, 4.0f);
    Frames(1, vehicletest::kStep);
    EXPECT_EQ(w->activeCollisions.size(), 1u);
    // A partner is kept while its squared distance is at most 2 above the one at first contact,
    // here 4 + 2 = 6. So 5.9 keeps it and 6.1 below drops it. The walker was built at depth -0.5
    // and the partner is at 0; counting depth would add 0.25 and already drop it at 6.15.
    near->transform().SetPosition({at.x + std::sqrt(5.9f), at.y, 0});
    Frames(1, vehicletest::kStep);
    EXPECT_EQ(w->activeCollisions.size(), 1u) << "within radius 2 + 4";
    near->transform().SetPosition({at.x + std::sqrt(6.1f), at.y, 0});
    Frames(1, vehicletest::kStep);
    EXPECT_TRUE(w->activeCollisions.empty());

    // Both stand at distance 1, well inside the range, so distance cannot be why they are dropped.
    // One is dead but still present, the other is destroyed while its list entry remains, and the
    // walker has to cope with both.
    auto* dead = MakePartner(at + Vector2{1, 0});
    auto* gone = MakePartner(at + Vector2{-1, 0});
    w->activeCollisions.emplace_back(dead, 1.0f);
    w->activeCollisions.emplace_back(gone, 1.0f);
    dead->CurrentHealth = 0;
    GameObject::Destroy(gone->gameObject());
    Frames(2, vehicletest::kStep);
    EXPECT_TRUE(w->activeCollisions.empty());
}

TEST_F(WalkerTest, InTheGarageItOnlyStands) {
    // With no battle in the scene the walker takes itself to be in the garage. The battle must be
    // gone before the walker is built, hence the frame in between.
    GameObject::Destroy(battle->gameObject());
    Frames(1, vehicletest::kStep);
    Walker* w = MakeWalker(3);
    EXPECT_TRUE(w->inGarage);
    float x = w->transform().position().x;
    for (int i = 0; i < 20; ++i) {
        w->SetMovement(-1);
        Frames(1, vehicletest::kStep);
    }
    // Exact equality is intended: twenty frames of held input must not move it even by a rounding
    // error.
    EXPECT_EQ(w->transform().position().x, x);
}

TEST_F(WalkerTest, DeathHandsThePartsToTheWreck) {
    Walker* w = MakeWalker();
    w->PreDestroy();
    EXPECT_TRUE(w->destroyed);
    EXPECT_FALSE(w->Rigidbody->simulated());
    EXPECT_FALSE(w->animator->enabled());
    float x = w->transform().position().x;
    w->SetMovement(-1);
    Frames(5, vehicletest::kStep);
    EXPECT_EQ(w->transform().position().x, x) << "no more walking";
    // No expectation follows this call. The second death just has to pass without crashing,
    // although the parts have already been handed over.
    w->PreDestroy();  // once only
}

class MechTest : public VehicleTest {
  protected:
    // The mech also gets its shipped bullet record, since the rack display works from the bullet's
    // maxTime. No ground or battle is made here, because these tests look at the turret and the
    // rack, not at walking.
    game::Mech* MakeMech() {
        auto* m = dynamic_cast<game::Mech*>(
            game::VehicleBuilder::Instantiate("vehicle_tank9", nullptr, {0, 2, 0}));
        EXPECT_NE(m, nullptr);
        m->SetStats(vehicletest::Shipped().tanks[9].GetMaxProgression(0));
        m->BulletDef = vehicletest::Shipped().tanks[9].bullet;
        Frames(1, 0.02);
        return m;
    }
    // The kick target after `seconds` more of game time.
    float TargetAfter(game::Mech* m, float seconds) {
        // Rounding matters because 0.14 / 0.02 in floats can land just under 7, and truncation
        // would then lose a frame. Calls add up: each one continues from where the previous one
        // stopped.
        Frames(static_cast<int>(std::lround(seconds / 0.02f)), 0.02);
        return m->turretAngleTarget;
    }
};

TEST_F(MechTest, OneShotKicksUpThenDownThenBack) {
    game::Mech* m = MakeMech();
    ASSERT_TRUE(m->turretTransform);
    m->AddRecoil({});
    // One shot adds 0.167 to the recoil factor, which scales both swings: 25 * 0.167 = 4.175 up,
    // then 15 * 0.167 = 2.505 down. The samples fall at 0.14, 0.64 and 0.94 s, shortly after the
    // changes at 0.1, 0.6 and 0.85 s.
    EXPECT_NEAR(TargetAfter(m, 0.14f), 25 * 0.167f, 1e-4f);  // after the 0.1 s delay
    EXPECT_NEAR(TargetAfter(m, 0.5f), -15 * 0.167f, 1e-4f);  // after the 0.5 s kick
    EXPECT_NEAR(TargetAfter(m, 0.3f), 0, 1e-6f);             // after the 0.25 s rebound
    EXPECT_FALSE(m->turretRecoilRoutine);
}

TEST_F(MechTest, RapidShotsSaturateAtTheFullKick) {
    game::Mech* m = MakeMech();
    for (int i = 0; i < 6; ++i) {
        m->AddRecoil({});
        Frames(1, 0.02);
    }
    // The factor itself is not capped and reaches 1.002. The target is: uncapped it would be
    // 25.05, far outside the tolerance of the next check.
    EXPECT_NEAR(m->recoilFactor, 6 * 0.167f, 1e-4f);
    EXPECT_NEAR(TargetAfter(m, 0.14f), 25, 1e-4f);
    // The turret itself rides toward the kick.
    Frames(20, 0.02);
    EXPECT_GT(m->currentTurretAngle, 5);
}

TEST_F(MechTest, TheRackShowsTheMissilesLeft) {
    game::Mech* m = MakeMech();
    ASSERT_EQ(m->missileSprites.size(), 6u);
    m->BulletDef.maxTime = 3;
    m->WantingToShoot = true;  // held: no cooling this frame
    // ReloadTime acts as heat against maxTime. At 1.5 of 3 half the heat is used, so half of the
    // six missiles are shown.
    m->ReloadTime = 1.5f;
    Frames(1, 0.02);
    int shown = 0;
    for (auto& s : m->missileSprites) shown += s->enabled() ? 1 : 0;
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(m->missileSprites[0]->enabled()) << "the rack empties from the first";
    m->WantingToShoot = false;
    // Two seconds are enough for the 1.5 of heat to run out, and it must stop at exactly zero
    // rather than go below.
    Frames(100, 0.02);
    EXPECT_EQ(m->ReloadTime, 0) << "it cools while the input is released";
    for (auto& s : m->missileSprites) EXPECT_TRUE(s->enabled());
}

class HelicopterTest : public VehicleTest {
  protected:
    // The player is registered with the battle before the helicopter is built, because the hover
    // height depends on the player's height as well as the ground's. Fixed stats are used instead
    // of shipped ones, so game balance changes do not move the expectations.
    game::Helicopter* MakeHelicopter(float groundY, float playerY) {
        MakeFlatGround(groundY);
        battle = MakeBattle();
        auto* player = GameObject::Create("Player");
        player->transform().SetPosition({-5, playerY, 0});
        battle->playerTankContainer = player->AddComponent<game::TankContainer>();
        auto* h = dynamic_cast<game::Helicopter*>(game::VehicleBuilder::Instantiate(
            "vehicle_enemy_chopper", nullptr, {0, groundY + 3, 0}));
        EXPECT_NE(h, nullptr);
        game::TankProgression::Stats s;
        s.health = 50;
        s.maxSpeed = 3;
        s.acceleration = 2;
        s.brake = 2;
        h->SetStats(s);
        return h;
    }
    // The lowest and highest y over `seconds`.
    std::pair<float, float> Range(game::Helicopter* h, float seconds) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            Frames(1, 0.02);
            float y = h->transform().position().y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        return {lo, hi};
    }
    game::TankGame* battle = nullptr;
};

TEST_F(HelicopterTest, HoversAboveThePlayerBobbing) {
    game::Helicopter* h = MakeHelicopter(0, 1);
    Range(h, 10);  // settle
    float x = h->transform().position().x;
    auto [lo, hi] = Range(h, 4);
    // The hover height is 5 above the player, 1 + 5 = 6, with a swing of 0.5 each way and 0.1 of
    // slack.
    EXPECT_GT(lo, 6 - 0.5f - 0.1f);
    EXPECT_LT(hi, 6 + 0.5f + 0.1f);
    EXPECT_GT(hi - lo, 0.2f) << "it bobs (the smoothing softens the swing)";
    EXPECT_NEAR(h->transform().position().x, x, 1e-3f) << "no input: it stays put";
}

TEST_F(HelicopterTest, KeepsTwoAboveGroundThatIsHigherThanThePlayer) {
    game::Helicopter* h = MakeHelicopter(10, 1);
    Range(h, 10);
    auto [lo, hi] = Range(h, 4);
    // The height is the larger of player + 5 and ground + 2. Here that is 12 against 6, so the
    // ground decides.
    EXPECT_GT(lo, 12 - 0.6f);
    EXPECT_LT(hi, 12 + 0.6f);
}

TEST_F(HelicopterTest, DrivesByItsInputAndTiltsIntoIt) {
    game::Helicopter* h = MakeHelicopter(0, 1);
    Range(h, 2);
    float x = h->transform().position().x;
    for (int i = 0; i < 150; ++i) {
        h->SetMovement(1);
        Frames(1, 0.02);
    }
    EXPECT_LT(h->transform().position().x, x - 1) << "positive input goes to smaller x";
    // currentMovement carries the world direction, so it is negative for positive input.
    // DeltaAngle is needed below because a small tilt to one side can read as an angle near 360.
    EXPECT_LT(h->currentMovement, -0.5f);
    EXPECT_GT(std::fabs(engine::Mathf::DeltaAngle(0, h->transform().rotation())), 2);
}

TEST_F(HelicopterTest, AShockWavePushDecaysInAboutASecond) {
    game::Helicopter* h = MakeHelicopter(0, 1);
    Range(h, 2);
    h->ExtraMove = {8, 0};
    Range(h, 1);
    // The bounds leave room for different decay curves. A push that falls by a factor of e each
    // second, for example, would be at about 2.9 here and 0.15 after three more seconds.
    EXPECT_LT(h->ExtraMove.x, 5);
    EXPECT_GT(h->ExtraMove.x, 1);
    Range(h, 3);
    EXPECT_LT(std::fabs(h->ExtraMove.x), 0.5f);
}

TEST_F(HelicopterTest, TheHoverEndsWhenItsBodyIsRemoved) {
    game::Helicopter* h = MakeHelicopter(0, 1);
    Range(h, 1);
    h->DisableAliveStuff();
    Frames(2, 0.02);
    EXPECT_EQ(h->GetComponent<engine::Rigidbody2D>(), nullptr);
    Vector3 at = h->transform().position();
    // A push that would clearly move a living helicopter shows that nothing applies it any more
    // once the body is gone.
    h->ExtraMove = {5, 5};
    Frames(50, 0.02);
    EXPECT_EQ(h->transform().position(), at);
}

}  // namespace

namespace {

TEST_F(WalkerTest, AnEnemyTankItBumpsIntoBecomesAPartner) {
    Walker* w = MakeWalker(0);
    // Here the contact comes from physics, unlike the tests that fill activeCollisions by hand.
    // The enemy needs its stats because without health it would be dropped as dead.
    auto* enemy =
        game::VehicleBuilder::Instantiate("vehicle_enemy_scout", nullptr, {2.2f, 0.8f, -0.5f});
    ASSERT_NE(enemy, nullptr);
    enemy->SetStats(vehicletest::Shipped().enemies[0].stats);  // alive
    bool met = false;
    for (int i = 0; i < 100 && !met; ++i) {
        w->SetMovement(-1);
        Frames(1, vehicletest::kStep);
        met = !w->activeCollisions.empty();
    }
    ASSERT_TRUE(met) << "walked into the enemy without noticing";
    EXPECT_EQ(w->activeCollisions.front().first.get(), enemy);
    // The contact list fills first and the matrix follows from it, so one more frame is given.
    // Either flag is accepted, since this test is about the side, not about whether the enemy can
    // be pushed.
    Frames(1, vehicletest::kStep);
    EXPECT_TRUE(w->collisionMatrix.movableRight || w->collisionMatrix.immovableRight);
}

// Ground rising at a steady slope toward +x.
class SlopeTest : public VehicleTest {
  protected:
    static constexpr float kSlope = 12;  // degrees
    void SetUp() override {
        VehicleTest::SetUp();
        // The ground runs through the origin with a rise of tan(12°), about 0.213 per unit, so its
        // ends are near -8.5 and 8.5. At x = 0 its height is 0, as on the flat ground.
        float k = std::tan(kSlope * engine::Mathf::Deg2Rad);
        MakeGround({{-40, -40 * k}, {40, 40 * k}});
        MakeBattle();
    }
};

TEST_F(SlopeTest, TheCrawlerAndItsChassisLieAlongTheSlopeEitherWayRound) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as built");
        auto* w = dynamic_cast<Walker*>(
            game::VehicleBuilder::Instantiate("vehicle_tank8", nullptr, {0, 2, -0.5f}));
        ASSERT_NE(w, nullptr);
        if (flip) w->Flip();
        Frames(60, vehicletest::kStep);
        // The same positive angle is expected for both facings, so the slope must be measured in
        // the world and not mirrored with the walker. The target has a tighter tolerance than the
        // visible angles, which have to settle toward it.
        EXPECT_NEAR(w->chassisRotationTarget, kSlope, 0.2f);
        EXPECT_NEAR(Walker::VisualAngle(w->transform()), kSlope, 0.5f);
        EXPECT_NEAR(Walker::VisualAngle(w->chassis->transform()), kSlope, 0.5f)
            << "the chassis settles on the slope";
        engine::GameObject::Destroy(w->gameObject());
        Frames(1, vehicletest::kStep);
    }
}

TEST_F(SlopeTest, TheMechTurretRidesTheSlopeEitherWayRound) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as built");
        auto* m = dynamic_cast<game::Mech*>(
            game::VehicleBuilder::Instantiate("vehicle_tank9", nullptr, {0, 2, -0.5f}));
        ASSERT_NE(m, nullptr);
        if (flip) m->Flip();
        // The turret gets more frames and a wider tolerance than the crawler, because it has to
        // come to rest on top of a body that is itself settling.
        Frames(150, vehicletest::kStep);
        EXPECT_NEAR(Walker::VisualAngle(m->turretTransform->transform()), kSlope, 1)
            << "level with the ground under it";
        engine::GameObject::Destroy(m->gameObject());
        Frames(1, vehicletest::kStep);
    }
}

}  // namespace
