// Cost of the physics layer against Box2D on its own, on one battle-sized
// world: 4 tanks of one body and six wheel joints, a 400-vertex ground loop,
// 60 projectiles in flight and 80 loose pieces. The wrapped step (structure,
// transform sync both ways, contact bookkeeping and callbacks) should cost at
// most 1.15 times the bare step; a circle cast on this world at most 5 us.
// On the shared development machine (Release, heavily loaded) the medians were
// bare 311-334 us, wrapped 335-349 us per step (1.05-1.09 times); a shot's
// circle cast 2.3-2.7 us and a flame's 4.0-4.3 us.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/object.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kEpisode = 150;  // steps before the world is built afresh

void UseTempDataDir() {
    static bool done = false;
    if (done) return;
    done = true;
    Paths::SetDataDir(std::filesystem::temp_directory_path() / "treadfire-bench");
}

float Hill(float x) {
    return 2.0f * std::sin(x * 0.157f) + 0.5f * std::sin(x * 0.61f);
}

// Everything both worlds are made of, drawn once from a fixed seed.
struct Scenario {
    std::vector<Vector2> ground;  // counter-clockwise loop
    std::vector<float> tankX;
    std::vector<float> wheelX{-1.25f, -0.75f, -0.25f, 0.25f, 0.75f, 1.25f};
    struct Shot {
        Vector2 p, v;
    };
    std::vector<Shot> shots;
    std::vector<Vector2> pieces;

    Scenario() {
        ground = {{-60, -10}, {60, -10}};
        for (int i = 0; i < 398; ++i) {
            float x = 60 - 120.0f * i / 397;
            ground.push_back({x, Hill(x)});
        }
        tankX = {-30, -10, 10, 30};
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0, 1);
        for (int i = 0; i < 60; ++i)
            shots.push_back(
                {{-45 + 90 * u(rng), 6 + 10 * u(rng)}, {-15 + 30 * u(rng), 2 + 8 * u(rng)}});
        for (int i = 0; i < 80; ++i) pieces.push_back({-45 + 90 * u(rng), 3 + 6 * u(rng)});
    }
};

const Scenario& Scene() {
    static const Scenario s;
    return s;
}

// ------------------------------------------------------------ wrapped world

struct WrappedWorld {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody2D*> chassis;

    WrappedWorld() {
        const Scenario& s = Scene();
        const int groundLayer = LayerMask::NameToLayer("Ground");
        const int tankLayer = LayerMask::NameToLayer("PlayerTank");
        const int shotLayer = LayerMask::NameToLayer("EnemyBullet");
        const int scrapLayer = LayerMask::NameToLayer("Scrap");
        physics = &engine->GetSystem<PhysicsWorld>();

        auto* ground = GameObject::Create("ground");
        ground->SetLayer(groundLayer);
        ground->AddComponent<ChainCollider2D>(s.ground, true);

        for (float x : s.tankX) {
            auto* root = GameObject::Create("tank", nullptr, false);
            root->SetLayer(tankLayer);
            root->transform().SetLocalPosition({x, Hill(x) + 1.3f, 0});
            auto* rb = root->AddComponent<Rigidbody2D>();
            root->AddComponent<BoxCollider2D>(Vector2{3, 0.6f});
            for (float wx : s.wheelX) {
                auto* w = GameObject::Create("wheel", root);
                w->SetLayer(tankLayer);
                w->transform().SetLocalPosition({wx, -0.5f, 0});
                auto* wrb = w->AddComponent<Rigidbody2D>();
                w->AddComponent<CircleCollider2D>(0.25f);
                root->AddComponent<WheelJoint2D>(wrb, Vector2{wx, -0.5f},
                                                 JointSuspension2D{0.7f, 4, 90},
                                                 JointMotor2D{300, 200}, true);
            }
            root->SetActive(true);
            rb->SetMass(10);
            chassis.push_back(rb);
        }
        for (const auto& shot : s.shots) {
            auto* o = GameObject::Create("shell");
            o->SetLayer(shotLayer);
            o->transform().SetLocalPosition({shot.p.x, shot.p.y, 0});
            Rigidbody2DDef def;
            def.collisionDetection = CollisionDetectionMode2D::Continuous;
            def.velocity = shot.v;
            o->AddComponent<Rigidbody2D>(def);
            o->AddComponent<CircleCollider2D>(0.1f);
        }
        for (auto p : s.pieces) {
            auto* o = GameObject::Create("piece");
            o->SetLayer(scrapLayer);
            o->transform().SetLocalPosition({p.x, p.y, 0});
            o->AddComponent<Rigidbody2D>();
            o->AddComponent<BoxCollider2D>(Vector2{0.3f, 0.2f});
        }
    }
    void Step() { physics->OnPhysicsStep(kStep); }
};

// --------------------------------------------------------------- bare world

struct BareWorld {
    b2World world{b2Vec2(0, -9.81f)};

    static b2Filter Filter(uint16 category, uint16 mask) {
        b2Filter f;
        f.categoryBits = category;
        f.maskBits = mask;
        return f;
    }

    BareWorld() {
        // Same pairs as the layer table: ground meets all; tanks meet ground
        // and shells; shells meet ground and tanks; pieces meet ground and pieces.
        enum : uint16 { kGround = 1, kTank = 2, kShot = 4, kPiece = 8 };
        const Scenario& s = Scene();
        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        std::vector<b2Vec2> loop;
        for (auto p : s.ground) loop.push_back({p.x, p.y});
        b2ChainShape chain;
        chain.CreateLoop(loop.data(), static_cast<int>(loop.size()));
        b2FixtureDef fd;
        fd.shape = &chain;
        fd.friction = 0.4f;
        fd.filter = Filter(kGround, kTank | kShot | kPiece);
        ground->CreateFixture(&fd);

        for (float x : s.tankX) {
            b2PolygonShape hull;
            hull.SetAsBox(1.5f, 0.3f);
            b2Body* body = AddBody({x, Hill(x) + 1.3f}, {0, 0}, hull, 10,
                                   Filter(kTank, kGround | kShot), false);
            for (float wx : s.wheelX) {
                b2CircleShape c;
                c.m_radius = 0.25f;
                b2Body* wheel = AddBody({x + wx, Hill(x) + 0.8f}, {0, 0}, c, 1,
                                        Filter(kTank, kGround | kShot), false);
                b2WheelJointDef jd;
                jd.bodyA = body;
                jd.bodyB = wheel;
                jd.localAnchorA.Set(wx, -0.5f);
                jd.localAxisA.Set(0, 1);
                jd.enableMotor = true;
                jd.motorSpeed = 300 * 0.0174533f;
                jd.maxMotorTorque = 200;
                b2LinearStiffness(jd.stiffness, jd.damping, 4, 0.7f, body, wheel);
                world.CreateJoint(&jd);
            }
        }
        for (const auto& shot : s.shots) {
            b2CircleShape c;
            c.m_radius = 0.1f;
            AddBody({shot.p.x, shot.p.y}, {shot.v.x, shot.v.y}, c, 1,
                    Filter(kShot, kGround | kTank), true);
        }
        for (auto p : s.pieces) {
            b2PolygonShape box;
            box.SetAsBox(0.15f, 0.1f);
            AddBody({p.x, p.y}, {0, 0}, box, 1, Filter(kPiece, kGround | kPiece), false);
        }
    }

    // A dynamic body of one shape with the engine's defaults (friction 0.4,
    // angular damping 0.05) and the given mass, inertia scaled to match.
    b2Body* AddBody(b2Vec2 position, b2Vec2 velocity, const b2Shape& shape, float mass,
                    b2Filter filter, bool bullet) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.bullet = bullet;
        bd.position = position;
        bd.linearVelocity = velocity;
        bd.angularDamping = 0.05f;
        b2Body* body = world.CreateBody(&bd);
        b2FixtureDef f;
        f.shape = &shape;
        f.density = 1;
        f.friction = 0.4f;
        f.filter = filter;
        body->CreateFixture(&f);
        b2MassData m;
        body->GetMassData(&m);
        m.I *= mass / m.mass;
        m.mass = mass;
        body->SetMassData(&m);
        return body;
    }
    void Step() { world.Step(kStep, 8, 3); }
};

template <class World>
void RunSteps(benchmark::State& state) {
    UseTempDataDir();
    std::unique_ptr<World> world;
    int step = kEpisode;
    for (auto _ : state) {
        if (step == kEpisode) {
            state.PauseTiming();
            world.reset();
            world = std::make_unique<World>();
            step = 0;
            state.ResumeTiming();
        }
        world->Step();
        ++step;
    }
}

void BM_PhysicsStepWrapped(benchmark::State& state) {
    RunSteps<WrappedWorld>(state);
}
BENCHMARK(BM_PhysicsStepWrapped)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepBare(benchmark::State& state) {
    RunSteps<BareWorld>(state);
}
BENCHMARK(BM_PhysicsStepBare)->Unit(benchmark::kMicrosecond);

// A shot's sweep (radius 0.25 over 40 m) and a flame's (radius 1.5 over 10 m)
// from a tank's muzzle, through the settled battle, every layer in the mask.
void BM_CircleCastAll(benchmark::State& state) {
    UseTempDataDir();
    WrappedWorld world;
    for (int i = 0; i < 60; ++i) world.Step();
    const float radius = static_cast<float>(state.range(0)) / 100;
    const float distance = static_cast<float>(state.range(1));
    std::vector<RaycastHit2D> hits;
    size_t found = 0;
    for (auto _ : state) {
        Vector2 muzzle = world.chassis[1]->position() + Vector2{-1.8f, 0.5f};
        Physics2D::CircleCastAll(muzzle, radius, {-1, 0.05f}, distance, Physics2D::AllLayers, hits);
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CircleCastAll)->Args({25, 40})->Args({150, 10})->Unit(benchmark::kMicrosecond);

}  // namespace
