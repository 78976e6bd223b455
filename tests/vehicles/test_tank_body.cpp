// The wheeled body: what SetSpeed hands to wheels, dust, fumes and the
// engine; Flip and its joints; the track mesh; the recoil slide; skins.
#include <SDL2/SDL_render.h>  // the mesh drawer needs whole SDL vertices

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/physics/hinge_joint2d.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "vehicle_fixture.h"
#include "vehicles/chain.h"
#include "vehicles/chain_way_point.h"
#include "vehicles/walker.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using game::TankContainer;
using vehicletest::VehicleTest;

class TankBody : public VehicleTest {
  protected:
    // The cast gives null both when nothing was built and when the vehicle is not a TankContainer,
    // so callers check the result first.
    TankContainer* Shipped(const char* name = "vehicle_tank0", Vector3 at = {0, 0.9f, -0.5f}) {
        return dynamic_cast<TankContainer*>(game::VehicleBuilder::Instantiate(name, nullptr, at));
    }
    // The namespace is spelled out because the fixture's own Shipped, which builds a tank, hides
    // the function that returns the variables.
    const game::Variables& vars() { return vehicletest::Shipped(); }
};

TEST_F(TankBody, SetSpeedDrivesWheelsTracksDustAndFumes) {
    // Dust needs ground below the tank, as the next test shows, so without this the dust rows
    // would fail.
    MakeFlatGround();
    TankContainer* t = Shipped();
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->dustParticles.empty());
    ASSERT_FALSE(t->fumes.empty());
    struct Case {
        const char* what;
        float speed, movement;
        float dust, fumes;
    };
    const float maxDust = static_cast<float>(vars().maxDustPartices);
    // With input, dust falls in a straight line from the maximum at rest to none at
    // maxDustParticleSpeed: half that speed leaves 1 - 0.5 = half. Only the size of the speed
    // counts, so the last row uses a negative one. Without input there is none, even at speed 300.
    const Case cases[] = {
        {"no input: no dust, idle fumes", 300, 0, 0, vars().defaultFumes},
        {"pulling away: the thickest dust", 0, 1, maxDust, vars().defaultFumes + vars().speedFumes},
        {"half the dust speed: half the dust", vars().maxDustParticleSpeed / 2, -1, maxDust / 2,
         vars().defaultFumes + vars().speedFumes},
        {"at the dust speed: none", -vars().maxDustParticleSpeed, 1, 0,
         vars().defaultFumes + vars().speedFumes},
    };
    // One tank takes all the rows in turn, so SetSpeed must overwrite what the row before left
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t->SetSpeed(c.speed, c.movement);
        for (auto& d : t->dustParticles) {
            EXPECT_NEAR(d->emission().rateOverTime, c.dust, 1e-3f);
            // The drift follows the input and not the speed: movement -1 gives -10, and releasing
            // the input gives 0.
            EXPECT_FLOAT_EQ(d->velocityOverLifetime().linear.x, c.movement * 10);
        }
        for (auto& f : t->fumes)
            EXPECT_FLOAT_EQ(f->emission().rateOverTime, t->fumeMultiplier * c.fumes);
        // The wheel motors and tracks get the speed unchanged, sign included.
        for (auto& j : t->wheelJoints) {
            EXPECT_FLOAT_EQ(j->motor().motorSpeed, c.speed);
            EXPECT_FLOAT_EQ(j->suspension().frequency, vars().wheelSuspensionFrequency);
            EXPECT_FLOAT_EQ(j->suspension().dampingRatio, vars().wheelSuspensionDampening);
        }
        for (auto& chain : t->chains) EXPECT_FLOAT_EQ(chain->wheelSpeed, c.speed);
    }
}

TEST_F(TankBody, NoDustWithoutGroundBelow) {
    TankContainer* t = Shipped("vehicle_tank0", {0, 20, 0});  // nothing under it
    ASSERT_NE(t, nullptr);
    // This is the input that gives the thickest dust in the test above; the missing ground alone
    // makes the difference.
    t->SetSpeed(0, 1);
    for (auto& d : t->dustParticles) EXPECT_EQ(d->emission().rateOverTime, 0);
}

TEST_F(TankBody, EnginePitchAndVolumeStepAndHoldTheirBounds) {
    for (const char* name : {"vehicle_tank0", "vehicle_tank8"}) {
        SCOPED_TRACE(name);
        TankContainer* t = Shipped(name);
        ASSERT_TRUE(t && t->audioSourceEngine);
        engine::AudioSource& engine = *t->audioSourceEngine;
        const bool legged = t->tankType == game::PlayerTankType::Crawler;
        // A Crawler brings its own top pitch and may fall silent; the others share the limits in
        // the variables. The cast result is used unchecked, so a Crawler must be a Walker.
        const float maxPitch =
            legged ? dynamic_cast<game::Walker*>(t)->engineMaxPitch : vars().engineMaxPitch;
        const float minVolume = legged ? 0 : vars().engineMinVolume;
        // SetSpeed steps the sound by the last frame's length, so one frame has to run before the
        // expected step of 0.02 s holds.
        Frames(1, 0.02);  // a frame time to step by
        // Set after the frame, and between the bounds, so that one step up or down can be seen.
        engine.SetPitch(1.1f);
        engine.SetVolume(0.5f);
        const float step = vars().engineSoundAlteringSpeed * 0.02f;
        t->SetSpeed(0, 1);
        // A single step may already pass a low top pitch, hence the min.
        EXPECT_NEAR(engine.pitch(), std::min(1.1f + step, maxPitch), 1e-5f);
        EXPECT_NEAR(engine.volume(), 0.5f + step, 1e-5f);
        t->SetSpeed(0, 0);  // winds down twice as fast
        // One step up and then a double step down: 0.5 + step - 2 * step = 0.5 - step.
        EXPECT_NEAR(engine.volume(), 0.5f - step, 1e-5f);
        // No frame runs in between, so each of the 200 calls steps by the same 0.02 s, enough to
        // reach the bound and push against it.
        for (int i = 0; i < 200; ++i) t->SetSpeed(0, 0);
        EXPECT_FLOAT_EQ(engine.pitch(), 1) << "never below 1";
        EXPECT_FLOAT_EQ(engine.volume(), minVolume);
        for (int i = 0; i < 200; ++i) t->SetSpeed(0, 1);
        EXPECT_FLOAT_EQ(engine.pitch(), maxPitch);
        EXPECT_FLOAT_EQ(engine.volume(), vars().engineMaxVolume);
    }
}

TEST_F(TankBody, FlipNegatesJointsInPlaceAndTwiceRestores) {
    TankContainer* t = Shipped();
    ASSERT_NE(t, nullptr);
    // A hinge on a child of the tank shows that Flip also reaches joints below the root. Its
    // limits and anchors are lopsided, so a missed sign cannot go unnoticed.
    auto* arm = GameObject::Create("Arm", t->gameObject());
    arm->AddComponent<engine::Rigidbody2D>();
    auto* hinge = arm->AddComponent<engine::HingeJoint2D>(t->Rigidbody.get(), Vector2{0.3f, 0.1f});
    hinge->SetLimits({-10, 30});
    hinge->SetUseLimits(true);
    // Turned off so that the connected anchor set by hand on the next line is the value Flip has
    // to mirror.
    hinge->SetAutoConfigureConnectedAnchor(false);
    hinge->SetConnectedAnchor({0.5f, 0.2f});
    // Copied before the flip, because Flip changes the joints themselves.
    std::vector<Vector2> anchors;
    for (auto& j : t->wheelJoints) anchors.push_back(j->anchor());
    Vector3 barAt = t->componentsToFlip.front()->transform().localPosition();

    t->Flip();
    EXPECT_TRUE(t->Flipped);
    EXPECT_LT(t->transform().localScale().x, 0);
    // Limits of -10 to 30 become 10 to -30, which leaves min above max. Code that reads the limits
    // of a flipped tank must allow for that.
    EXPECT_FLOAT_EQ(hinge->limits().min, 10);
    EXPECT_FLOAT_EQ(hinge->limits().max, -30) << "each limit negated in place, not swapped";
    EXPECT_EQ(hinge->anchor(), (Vector2{-0.3f, 0.1f}));
    EXPECT_EQ(hinge->connectedAnchor(), (Vector2{-0.5f, 0.2f}));
    for (size_t i = 0; i < anchors.size(); ++i)
        EXPECT_EQ(t->wheelJoints[i]->anchor(), (Vector2{-anchors[i].x, anchors[i].y}));
    // The health bar is turned back so it reads the same way.
    auto* bar = t->componentsToFlip.front().get();
    // The lossy scale multiplies in the parents' scales. With the root's x below 0, the bar's own
    // x must be negative as well: -1 * -1 = 1.
    EXPECT_GT(bar->transform().lossyScale().x, 0);

    t->Flip();
    EXPECT_FALSE(t->Flipped);
    EXPECT_GT(t->transform().localScale().x, 0);
    EXPECT_FLOAT_EQ(hinge->limits().min, -10);
    EXPECT_FLOAT_EQ(hinge->limits().max, 30);
    EXPECT_EQ(hinge->anchor(), (Vector2{0.3f, 0.1f}));
    // Exact comparison is fine here, since negating a float twice gives back the same value.
    for (size_t i = 0; i < anchors.size(); ++i) EXPECT_EQ(t->wheelJoints[i]->anchor(), anchors[i]);
    EXPECT_EQ(bar->transform().localPosition(), barAt);
}

TEST_F(TankBody, AFlippedTankStillDrivesLeftOnPositiveInput) {
    MakeFlatGround();
    SetTestGravity();
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as built");
        // The two passes start 60 units apart.
        TankContainer* t = Shipped("vehicle_tank0", {flip ? 30.0f : -30.0f, 0.9f, -0.5f});
        ASSERT_NE(t, nullptr);
        t->SetStats(vars().tanks[0].GetMaxProgression(0));
        if (flip) t->Flip();
        // The tank drops and settles first, so that the starting x is read at rest.
        Frames(40, vehicletest::kStep);
        float x0 = t->Rigidbody->position().x;
        for (int i = 0; i < 100; ++i) {
            t->SetMovement(1);
            Frames(1, vehicletest::kStep);
        }
        // Positive input means smaller x whichever way the tank faces: Flip mirrors the body but
        // must not turn the steering round.
        EXPECT_LT(t->Rigidbody->position().x, x0 - 2);
        EXPECT_LT(std::fabs(t->Rigidbody->rotation()), 10) << "drives level on flat ground";
        GameObject::Destroy(t->gameObject());
    }
}

// A strip through way points with 3, 2 and 4 angles (the first repeated at the end).
class TrackMesh : public VehicleTest {
  protected:
    // The holder is created inactive and switched on last, so the chain wakes with its way points
    // already in place and their angles set.
    void SetUp() override {
        VehicleTest::SetUp();
        holder = GameObject::Create("Tracks", nullptr, false);
        const std::vector<std::vector<float>> angles = {
            {180, 270, 360}, {0, 90}, {90, 135, 180, 225}};
        for (size_t i = 0; i < angles.size(); ++i) {
            auto* o = GameObject::Create("WayPoint", holder);
            // The three way points stand at x -1, 0 and 1.
            o->transform().SetLocalPosition({static_cast<float>(i) - 1, 0, 0});
            auto* w = o->AddComponent<game::ChainWayPoint>();
            w->pointAngles = angles[i];
            w->offset = 0.2f;
            points.push_back(w);
        }
        auto* strip = GameObject::Create("Track", holder);
        strip->AddComponent<engine::MeshRenderer>();
        chain = strip->AddComponent<game::Chain>();
        holder->SetActive(true);
    }
    GameObject* holder = nullptr;
    std::vector<game::ChainWayPoint*> points;
    game::Chain* chain = nullptr;
};

TEST_F(TrackMesh, BuffersHoldEveryPointWithTheLastTrianglesUnused) {
    Frames(1, 0.02);
    EXPECT_EQ(chain->chainWayPoints.size(), 4u);
    // The way points give 3 + 2 + 4 angles, and the first one, listed again to close the loop,
    // adds 3 more.
    EXPECT_EQ(chain->PointCount(), 12);
    // Two vertices for each of the 12 points: 0 to 11 are the inner edge and 12 to 23 the outer,
    // so point i pairs with i + 12.
    ASSERT_EQ(chain->vertices.size(), 24u);
    ASSERT_EQ(chain->uvs.size(), 24u);
    // Six indices for each point, though 12 points have just 11 gaps between them. The first 66
    // draw the strip and the last 6 stay 0, triangles without area.
    ASSERT_EQ(chain->indices.size(), 72u);
    for (int i = 66; i < 72; ++i) EXPECT_EQ(chain->indices[i], 0);
    // The first gap is two triangles: inner 0, outer 0, inner 1, then outer 0, outer 1, inner 1.
    EXPECT_EQ((std::vector<int>(chain->indices.begin(), chain->indices.begin() + 6)),
              (std::vector<int>{0, 12, 1, 12, 13, 1}));
    // Inner edge at the wheel radius, outer edge a strip's thickness further.
    Vector3 inner = chain->vertices[0], outer = chain->vertices[12];
    EXPECT_NEAR(inner.y, -0.2f, 1e-5f);  // angle 180: straight down
    EXPECT_NEAR(outer.y, -0.2f - game::Chain::size, 1e-5f);
    // Texture u grows along the strip by the outer edge's length x tiling.
    for (int f = 1; f < 12; ++f) {
        Vector3 d = chain->vertices[12 + f] - chain->vertices[12 + f - 1];
        EXPECT_NEAR(chain->uvs[f].x - chain->uvs[f - 1].x,
                    Vector2(d.x, d.y).Magnitude() * game::Chain::tiling, 1e-4f);
        // The texture's v runs across the strip, 0 on the inner edge and 1 on the outer.
        EXPECT_EQ(chain->uvs[f].y, 0);
        EXPECT_EQ(chain->uvs[12 + f].y, 1);
    }
    auto& mesh = chain->GetComponent<engine::MeshRenderer>()->mesh();
    EXPECT_EQ(mesh.vertices().size(), 24u);
    EXPECT_EQ(mesh.triangles().size(), 72u);
    // The fixture never sets this depth; the chain places the strip there itself.
    EXPECT_FLOAT_EQ(chain->transform().position().z, -0.5f);
}

TEST_F(TrackMesh, BuffersFollowAChangedPointCount) {
    Frames(1, 0.02);
    // The middle way point is listed once, so one more angle adds one point. On the first way
    // point it would count twice.
    points[1]->pointAngles.push_back(120);  // n 12 -> 13
    Frames(1, 0.02);
    EXPECT_EQ(chain->vertices.size(), 26u);
    EXPECT_EQ(chain->indices.size(), 78u);
    // A way point with no angles adds no points, so 13 - 4 = 9 remain and the buffers must shrink
    // to 18 rather than keep old entries.
    points[2]->pointAngles.clear();  // n 13 -> 9
    Frames(1, 0.02);
    EXPECT_EQ(chain->vertices.size(), 18u);
    EXPECT_EQ(chain->uvs.size(), 18u);
}

TEST_F(TrackMesh, TheTextureScrollsWithTheWheels) {
    chain->wheelSpeed = 100;
    Frames(10, 0.02);
    // Ten frames of 0.02 s make 0.2 s, so at wheel speed 100 the offset is -20 times the strip's
    // size.
    EXPECT_NEAR(chain->offset, -game::Chain::size * 100 * 0.2f, 1e-3f);
    EXPECT_NEAR(chain->uvs[0].x, -game::Chain::size * chain->offset, 1e-5f);
}

TEST_F(TrackMesh, WayPointCoordinatesAnswerZeroOutsideTheirAngles) {
    auto* p = points[1];  // at x 0, angles {0, 90}
    // Angles run from straight up toward positive x: a point is radius * (sin, cos), so 90 degrees
    // at radius 0.2 gives (0.2, 0).
    EXPECT_NEAR(p->GetInnerCoordinates(1).x, 0.2f, 1e-6f);
    EXPECT_NEAR(p->GetInnerCoordinates(1).y, 0, 1e-6f);
    // The outer radius is the way point's offset plus the thickness passed in: 0.2 + 0.1 at angle
    // 0.
    EXPECT_NEAR(p->GetOuterCoordinates(0, 0.1f).y, 0.3f, 1e-6f);
    // Below the range, one past the last angle, and well beyond it.
    for (int i : {-1, 2, 5}) {
        EXPECT_EQ(p->GetInnerCoordinates(i), Vector3{});
        EXPECT_EQ(p->GetOuterCoordinates(i, 0.15f), Vector3{});
    }
}

TEST_F(TrackMesh, FlipMirrorsAllButTheRepeatedWayPoint) {
    Frames(1, 0.02);
    // The list holds the first way point at both ends. Flipping all four entries would negate it
    // twice and leave it at x -1.
    chain->Flip();
    EXPECT_EQ(points[0]->transform().localPosition().x, 1);
    // Negating an angle changes the sign of its sine and keeps the cosine, which mirrors the point
    // in x.
    EXPECT_EQ(points[0]->pointAngles, (std::vector<float>{-180, -270, -360}))
        << "the first way point is flipped once, though it is listed twice";
    EXPECT_EQ(points[2]->transform().localPosition().x, -1);
}

TEST_F(TankBody, TheRecoilSlideRunsOnceAndEndsAtRest) {
    TankContainer* t = Shipped();
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->cannons.empty());
    engine::Transform& barrel = t->cannons[0]->transform();
    Vector3 rest = barrel.localPosition();
    t->DoCannonMove(1);
    float back = rest.x;
    for (int i = 0; i < 6; ++i) {  // the 0.05 s kick and the turn
        Frames(1, 0.02);
        // Keeps the furthest point reached, since by the end of these 0.12 s the barrel may
        // already be on its way back.
        back = std::min(back, barrel.localPosition().x);
    }
    EXPECT_NEAR(back, rest.x + t->cannonOffset, 0.01f);
    t->DoCannonMove(1);  // ignored while it runs
    Frames(20, 0.02);
    EXPECT_GT(barrel.localPosition().x, back + 0.01f) << "on the way back, not kicked again";
    // The slide must end by writing the rest position itself; merely coming close would fail this
    // exact comparison and let the barrel creep with each shot.
    Frames(60, 0.02);
    EXPECT_EQ(barrel.localPosition(), rest);

    // A new slide is accepted once the last one has ended.
    t->DoCannonMove(1);
    Frames(5, 0.02);
    EXPECT_NE(barrel.localPosition(), rest);
    t->ResetCannon();
    EXPECT_EQ(barrel.localPosition(), rest);
    // If ResetCannon moved the barrel but left the slide running, these frames would pull it away
    // again.
    Frames(5, 0.02);
    EXPECT_EQ(barrel.localPosition(), rest) << "the slide is stopped";
}

TEST_F(TankBody, ASkinKeepsThePartsItLacks) {
    TankContainer* t = Shipped();
    ASSERT_NE(t, nullptr);
    auto turret = t->turretSprite.front()->sprite();
    // A copy, so clearing the turret name does not touch the shared variables.
    game::TankSkin skin = vars().tanks[0].tankSkins[1];
    skin.turret.clear();
    t->SetSkin(skin);
    EXPECT_EQ(t->turretSprite.front()->sprite(), turret);
    // The gun did change, so the skin was applied and not rejected as a whole.
    EXPECT_EQ(t->gunSprite.front()->sprite()->name(), skin.gun);
}

}  // namespace

namespace {

TEST_F(TankBody, ADustSpeedOfZeroGivesNoDust) {
    game::Variables broken = vars();
    // The dust share is speed over this value. With the tank at rest that is 0 / 0, which would be
    // NaN without a guard.
    broken.maxDustParticleSpeed = 0;
    game::Variables::SetInstance(&broken);
    MakeFlatGround();
    TankContainer* t = Shipped();
    ASSERT_NE(t, nullptr);
    t->SetSpeed(0, 1);
    for (auto& d : t->dustParticles) {
        EXPECT_EQ(d->emission().rateOverTime, 0);
        EXPECT_FALSE(std::isnan(d->emission().rateOverTime));
    }
}

// Outside a battle (the garage), every tank drives, fires its single shots and
// reloads with no battle to hand projectiles to, and nothing complains.
TEST_F(TankBody, GaragePreviewsDriveAndFireIntoNothing) {
    MakeFlatGround();
    SetTestGravity();
    ASSERT_FALSE(game::TankGame::instance);
    // Begun before the first tank is built, so errors from building are caught as well.
    engine::LogCapture log;
    float x = -30;
    for (const auto& tank : vars().tanks) {
        SCOPED_TRACE(tank.vehicleTemplate);
        game::VehicleBuilder::Options options;
        options.layer = "GarageTank";
        auto* v = dynamic_cast<TankContainer*>(game::VehicleBuilder::Instantiate(
            tank.vehicleTemplate, nullptr, {x, 1.6f, -0.5f}, options));
        // The tanks stay in the scene, 6 units apart.
        x += 6;
        ASSERT_NE(v, nullptr);
        v->SetStats(tank.GetMaxProgression(3));
        v->BulletDef = tank.bullet;
        v->SetSkin(tank.tankSkins[2]);
        for (int i = 0; i < 100; ++i) {
            // Half the time one way and half the other, which covers both directions and keeps the
            // tank near its own place in the row.
            v->SetMovement(i < 50 ? 1.0f : -1.0f);
            // Ten frames held, ten released, so weapons that fire once and weapons that are held
            // both see the trigger go down and up.
            v->Shoot(i % 20 < 10);
            v->SetHealth();
            Frames(1, vehicletest::kStep);
        }
        v->Shoot(false);
        for (int i = 0; i < 50; ++i) {
            v->SetMovement(0);
            Frames(1, vehicletest::kStep);
        }
        EXPECT_EQ(v->gameObject()->layer(), engine::LayerMask::NameToLayer("GarageTank"));
        EXPECT_GT(v->CurrentHealth, 0);
    }
    // Warnings are let through; an error from any of the tanks fails the test.
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
