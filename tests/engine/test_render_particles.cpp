// The particle system: emission, life, modules and drawing.
#include "engine/random.h"
#include "engine/render/particle_system.h"
#include "render_fixture.h"

using namespace engine;
using testsupport::Near;
using testsupport::Rgba;

namespace {

const Rgba kBlack{0, 0, 0, 255};

class Particles : public testsupport::RenderTest {
  protected:
    // A still system: particles stay where they are born.
    ParticleSystem* MakeSystem(Vector3 at, bool active = true) {
        auto* o = GameObject::Create("fx", nullptr, false);
        o->transform().SetPosition(at);
        auto* ps = o->AddComponent<ParticleSystem>();
        auto& m = ps->main();
        m.startSpeed = 0;
        m.startLifetime = 1;
        m.startSize = 0.8f;
        m.loop = false;
        m.duration = 0.5f;
        ps->emission().rateOverTime = 0;
        ps->shape().radius = 0;
        if (active) o->SetActive(true);
        return ps;
    }
};

TEST_F(Particles, BurstShowsThenDiesAndTheSystemStops) {
    Random::InitState(7);
    auto* ps = MakeSystem({2, 1, 0}, false);
    ps->main().startColor = Color::red();
    ps->emission().bursts = {{0, 30, 1, 0}};
    ps->gameObject()->SetActive(true);  // plays on awake
    EXPECT_TRUE(ps->isPlaying());
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    Rgba at = WorldPixel(2, 1);
    EXPECT_GT(at.r, 200);
    EXPECT_LT(at.g, 30);
    EXPECT_TRUE(Near(WorldPixel(-2, 1), kBlack));
    EXPECT_TRUE(Near(WorldPixel(3, 1), kBlack));

    Frames(30);  // 0.5 s: emission over, particles still alive
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    Frames(35);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(Near(WorldPixel(2, 1), kBlack));
}

TEST_F(Particles, RateOverTimeRespectsTheMaximumAndLoops) {
    auto* ps = MakeSystem({0, 0, 0});
    ps->main().loop = true;
    ps->main().startLifetime = 10;
    ps->emission().rateOverTime = 60;
    ps->emission().bursts = {{0.1f, 5, 2, 0.1f}};  // twice per cycle
    Frames(30);                                    // 0.5 s = one cycle
    EXPECT_NEAR(ps->particleCount(), 30 + 10, 1);
    Frames(30);
    EXPECT_NEAR(ps->particleCount(), 80, 2);  // the bursts fire again in the next cycle
    ps->main().maxParticles = 90;
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 90);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, EmitStopClearAndPlayWithChildren) {
    auto* ps = MakeSystem({0, 0, 0});
    auto* child = GameObject::Create("sparks", ps->gameObject())->AddComponent<ParticleSystem>();
    child->main().playOnAwake = false;
    child->emission().rateOverTime = 0;
    ps->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->isPlaying());

    ps->Emit(12);  // emitting by hand works while stopped
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_FALSE(ps->isPlaying());
    ps->Emit(5000);
    EXPECT_EQ(ps->particleCount(), ps->main().maxParticles);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    EXPECT_TRUE(child->isPlaying());
    ps->Emit(3);
    ps->Stop();  // stop emitting: the living particles finish their lives
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(child->isPlaying());  // it had none
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, CullingBoundsAreThoseTheLastLivelyStepLeft) {
    // One still particle of size 0.8 at the object's origin.
    auto* ps = MakeSystem({2, 1, 0});
    ps->main().startLifetime = 1;
    Transform& t = ps->transform();
    auto boundsX = [&] {
        Rect r;
        return ps->WorldBounds(r) ? r.x : -99.0f;
    };
    ps->Emit(1);
    ps->Simulate(0.1f);
    // Measured with the transform of the step, not of the question.
    t.SetPosition({6, 1, 0});
    EXPECT_NEAR(boundsX(), 2 - 0.8f, 1e-5f);
    ps->Simulate(0.1f);  // at 6, not asked for
    // A step that ends every life keeps the last bounds for what is emitted
    // by hand before the next step; a step with survivors measures anew.
    t.SetPosition({9, 1, 0});
    ps->Simulate(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(boundsX(), -99.0f);
    ps->main().startSize = 2;
    ps->Emit(1);
    EXPECT_NEAR(boundsX(), 6 - 0.8f, 1e-5f);
    ps->Simulate(0.1f);
    t.SetPosition({12, 1, 0});
    ps->Simulate(0.1f);
    // Clearing and emitting again between steps, likewise.
    ps->Clear();
    ps->main().startSize = 0.8f;
    ps->Emit(2);
    EXPECT_NEAR(boundsX(), 12 - 2.0f, 1e-5f);
}

TEST_F(Particles, ColourOverLifetimeAndWorldOrLocalSpace) {
    auto* local = MakeSystem({-3, 0, 0});
    local->main().startLifetime = 2;
    local->colorOverLifetime().enabled = true;
    local->colorOverLifetime().color = Gradient::Between(Color::red(), Color::blue());
    auto* world = MakeSystem({3, 0, 0});
    world->main().startLifetime = 2;
    world->main().simulationSpace = ParticleSimulationSpace::World;
    world->main().startColor = Color::green();
    local->Emit(1);
    world->Emit(1);
    Frames(1);
    EXPECT_GT(WorldPixel(-3, 0).r, 200);
    Frames(59);  // halfway through life: between red and blue
    Rgba mid = WorldPixel(-3, 0);
    EXPECT_NEAR(mid.r, 128, 25);
    EXPECT_NEAR(mid.b, 128, 25);

    // Moving the objects carries local particles along, not world ones.
    local->transform().SetPosition({-3, 3, 0});
    world->transform().SetPosition({3, 3, 0});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(-3, 0), kBlack));
    EXPECT_GT(WorldPixel(-3, 3).b, 100);
    EXPECT_GT(WorldPixel(3, 0).g, 200);
    EXPECT_TRUE(Near(WorldPixel(3, 3), kBlack));
}

TEST_F(Particles, SpeedGravityAndExtraVelocityMoveParticles) {
    auto* ps = MakeSystem({0, 0, 0});
    ps->main().startSpeed = 2;  // straight up (no spread)
    ps->shape().angle = 0;
    ps->Emit(1);
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_NEAR(ps->particles()[0].position.y, 1.0f, 1e-4);
    ps->main().gravityModifier = 1;
    ps->velocityOverLifetime().enabled = true;
    ps->velocityOverLifetime().linear = {4, 0};
    ps->Simulate(0.1f);
    EXPECT_NEAR(ps->particles()[0].position.x, 0.4f, 1e-4);
    EXPECT_LT(ps->particles()[0].velocity.y, 2.0f);
}

TEST_F(Particles, CollisionsAskTheGameAndShortenLives) {
    auto* ps = MakeSystem({0, 0, 0});
    ps->main().startSpeed = 10;
    ps->main().startLifetime = 10;
    ps->shape().angle = 0;
    // A wall at y = 1, world space.
    int asked = 0;
    ps->collision().enabled = true;
    ps->collision().lifetimeLoss = 1;
    ps->collision().hits = [&](Vector2 from, Vector2 to) {
        ++asked;
        return from.y < 1 && to.y >= 1;
    };
    ps->Emit(5);
    ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Simulate(0.1f);  // crosses the wall: gone
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(asked, 10);

    ps->collision().lifetimeLoss = 0.25f;  // flame licks on: a hit only ages it
    ps->Emit(1);
    ps->Simulate(0.15f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_NEAR(ps->particles()[0].age, 2.65f, 1e-3);
    EXPECT_LT(ps->particles()[0].position.y, 1.0f);
}

}  // namespace
