// The projectile walk of one physics step with a busy battle, one ballistic
// shot prediction over its whole step budget, and a frame of each held weapon
// firing into the line of enemies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/shot_prediction.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "vehicles/enemy.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"
#include "vehicles/weapon_effects.h"

namespace {

using engine::GameObject;
using engine::LayerMask;

game::Vehicle* Unit(const char* layer, float x) {
    auto* root = GameObject::Create("Unit", nullptr, false);
    root->SetLayer(LayerMask::NameToLayer(layer));
    root->transform().SetPosition({x, 0.5f, 0});
    root->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0);
    auto* box = root->AddComponent<engine::BoxCollider2D>();
    box->SetSize({2, 1});
    auto* v = root->AddComponent<game::Vehicle>();
    game::TankProgression::Stats stats;
    stats.health = 100;
    v->SetStats(stats);
    v->collider2Ds.emplace_back(box);
    root->SetActive(true);
    return v;
}

void Ground() {
    auto* ground = GameObject::Create("Ground");
    ground->SetLayer(LayerMask::NameToLayer("Ground"));
    ground->AddComponent<engine::PolygonCollider2D>(
        std::vector<engine::Vector2>{{-80, 0}, {80, 0}, {80, -20}, {-80, -20}});
}

struct Battle {
    engine::Engine eng;
    game::ProjectilePool* pool = nullptr;
    std::vector<std::shared_ptr<game::Enemy>> enemies;
    game::Vehicle* player = nullptr;

    Battle() {
        engine::Physics2D::SetGravity({0, -6.93f});
        Ground();
        player = Unit("PlayerTank", 0);
        for (int i = 0; i < 5; ++i) {
            auto e = std::make_shared<game::Enemy>();
            e->vehicleContainer = Unit("EnemyTankMain", 8.0f + 6 * i);
            enemies.push_back(e);
        }
        pool = GameObject::Create("Battle")->AddComponent<game::ProjectilePool>();
        pool->stepOnFixedUpdate = false;
        pool->playerTank = player;
        pool->enemies = &enemies;
        game::BulletDefinition def;
        def.type = game::BulletType::Missile;
        def.bulletGravityScale = 0;
        pool->BuildPools({def}, 60);
    }
};

void BM_UpdateBullets(benchmark::State& state) {
    Battle battle;
    // 60 projectiles in the air above the six vehicles, none touching yet.
    for (int i = 0; i < 60; ++i) {
        auto set = battle.pool->GetBullet(0);
        GameObject* p = set->bullet.get();
        p->transform().SetPosition({-10.0f + i * 0.8f, 6.0f + (i % 5), 0});
        p->SetActive(true);
        auto* body = p->GetComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        body->SetVelocity({1, 0});
        auto record = std::make_shared<game::Bullet>();
        record->transform = p;
        record->owner = i % 2 ? battle.player->gameObject()
                              : battle.enemies[i % 5]->vehicleContainer->gameObject();
        record->bulletObject = *set;
        record->definition.type = game::BulletType::Missile;
        p->GetComponent<game::BulletContainer>()->Bullet = record;
        battle.pool->bullets.push_back(record);
    }
    battle.eng.Frame(0.02);
    for (auto _ : state) battle.pool->UpdateBullets();
    state.counters["live"] = static_cast<double>(battle.pool->bullets.size());
}
BENCHMARK(BM_UpdateBullets)->Unit(benchmark::kMicrosecond);

void BM_PredictTrajectory(benchmark::State& state) {
    Battle battle;
    battle.eng.Frame(0.02);
    game::BulletDefinition shell;
    shell.speed = 30;
    // Straight up: every one of the 100 steps runs its point test.
    for (auto _ : state)
        benchmark::DoNotOptimize(game::ShotPrediction::PredictTrajectory(
            shell, {0, 2, 0}, {0, 1, 0}, -1, battle.player, false));
}
BENCHMARK(BM_PredictTrajectory)->Unit(benchmark::kMicrosecond);

// One second of the player holding the fire of the kind given as the
// argument (the flame, the small gun, the lightning) and one second released,
// in battle frames: the start, the burst, the stop and the cooling.
void BM_WeaponHeldFire(benchmark::State& state) {
    Battle battle;
    game::Vehicle* v = battle.player;
    auto* muzzle = GameObject::Create("Muzzle", v->gameObject());
    muzzle->transform().SetLocalPosition({1.5f, 0, 0});
    v->turretMarker = muzzle;
    v->bulletShootTransforms.emplace_back(muzzle);
    v->flamethrower = muzzle;
    v->electricity = muzzle->AddComponent<game::Electricity>();
    v->BulletDef.type = static_cast<game::BulletType>(state.range(0));
    auto cycle = [&] {
        for (int frame = 0; frame < 50; ++frame) {
            v->Shoot(true);
            battle.eng.Frame(0.02);
        }
        v->Shoot(false);
        for (int frame = 0; frame < 50; ++frame) battle.eng.Frame(0.02);
    };
    cycle();  // the first burst loads its sounds
    for (auto _ : state) cycle();
}
BENCHMARK(BM_WeaponHeldFire)
    ->Arg(static_cast<int>(game::BulletType::Flame))
    ->Arg(static_cast<int>(game::BulletType::Small))
    ->Arg(static_cast<int>(game::BulletType::Lightning))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
