/*
 * Gives each test an empty world that it fills by itself with MakeGround, MakeUnit and MakePool.
 * SetUp points the global configuration at a member of the fixture and replaces the weapon sound
 * player with a recorder, so tests can ask Played() which sounds were asked for. TearDown takes
 * both globals back. AsEnemy only adds to the fixture's list; a test has to hand that list to its
 * pool itself.
 */
#pragma once
// Projectile and weapon tests: a fresh engine with a small configuration whose
// curves are straight lines, plain box vehicles on chosen layers, flat ground
// and a projectile pool standing in for the battle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/variables.h"
#include "engine/animation_curve.h"
#include "engine/object.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/time.h"
#include "support/engine_fixture.h"
#include "vehicles/enemy.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/vehicle.h"
#include "vehicles/weapon_sound.h"

namespace projtest {

// A static inside an inline function is one object for the whole program, so the recorder and the
// tests see the same list even from different source files.
inline std::vector<std::string>& Played() {
    static std::vector<std::string> played;
    return played;
}

inline engine::AudioSource* Record(std::string_view name, engine::Vector3) {
    // Stored as a string of its own, since the view may not outlast the call.
    Played().emplace_back(name);
    return nullptr;
}

inline int Layer(const char* name) {
    return engine::LayerMask::NameToLayer(name);
}

class ProjectileTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The arguments are start time, start value, end time, end value. This curve falls from 1
        // to 0, so a fifth of the way out leaves 0.8, which keeps expected damage easy to work out
        // by hand.
        vars_.damageRangeCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
        vars_.cameraShakeExplosionCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
        vars_.damageRangeSpriteGrowCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        vars_.damageRangeSpriteAlphaCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
        vars_.damageRangeSpriteTime = 0.2f;
        vars_.selfDamageScale = 0.25f;
        vars_.cameraShakeExplosionRange = 20;
        vars_.cameraRecoil = 1;
        vars_.cameraShakeExplosion = 1;
        game::Variables::Level level;
        // The same gravity goes into the level record and into the physics engine below, so code
        // reading either one gets the same value.
        level.gravity = -6.93f;
        vars_.levels.push_back(level);
        game::Variables::SetInstance(&vars_);
        engine::Physics2D::SetGravity({0, -6.93f});
        engine::Time::SetFixedDeltaTime(0.02f);
        Played().clear();
        game::WeaponSound::Player = &Record;
    }
    void TearDown() override {
        game::WeaponSound::Player = nullptr;
        EngineTest::TearDown();
        // Comes after the engine's teardown, so the configuration is still there while objects go
        // away, and before vars_ itself dies with the fixture.
        game::Variables::SetInstance(nullptr);
    }

    // A box unit on `layer` with its own body.
    game::Vehicle* MakeUnit(const char* layer, engine::Vector2 at, float health = 100,
                            engine::Vector2 size = {2, 1}) {
        // Created inactive and switched on only when body, box, stats and collider list are
        // complete, so that the vehicle does not come alive half built.
        auto* root = engine::GameObject::Create(std::string("Unit ") + layer, nullptr, false);
        root->SetLayer(Layer(layer));
        root->transform().SetPosition({at.x, at.y, 0});
        auto* body = root->AddComponent<engine::Rigidbody2D>();
        // Without gravity the unit stays where the test placed it, which distances and expected
        // damage depend on.
        body->SetGravityScale(0);
        auto* box = root->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        auto* v = root->AddComponent<game::Vehicle>();
        game::TankProgression::Stats stats;
        stats.health = health;
        stats.damage = 10;
        stats.reloadTime = 1;
        v->SetStats(stats);
        v->collider2Ds.emplace_back(box);
        root->SetActive(true);
        v->UpdateHitMask();
        return v;
    }
    engine::GameObject* MakeGround(float y = 0, float halfWidth = 80) {
        auto* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(Layer("Ground"));
        // The surface is the top edge at `y`, with 20 units of solid ground below it. The defaults
        // give a block from (-80, 0) to (80, -20).
        std::vector<engine::Vector2> path = {
            {-halfWidth, y}, {halfWidth, y}, {halfWidth, y - 20}, {-halfWidth, y - 20}};
        ground->AddComponent<engine::PolygonCollider2D>(path, engine::Collider2DDef{});
        return ground;
    }
    game::ProjectilePool* MakePool() {
        auto* obj = engine::GameObject::Create("Battle");
        return obj->AddComponent<game::ProjectilePool>();
    }
    // A PvE enemy record around `v`.
    std::shared_ptr<game::Enemy> AsEnemy(game::Vehicle* v) {
        auto e = std::make_shared<game::Enemy>();
        e->vehicleContainer = v;
        enemyList_.push_back(e);
        return e;
    }

    game::Variables vars_;
    std::vector<std::shared_ptr<game::Enemy>> enemyList_;
};

}  // namespace projtest
