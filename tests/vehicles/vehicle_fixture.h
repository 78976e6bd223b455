#pragma once
// Vehicle tests: a fresh engine with the shipped configuration in place, and
// helpers for ground, a battle and the shipped vehicles.
#include <gtest/gtest.h>
#include "engine/files.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/variables.h"
#include "engine/object.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "support/engine_fixture.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle_builder.h"

namespace vehicletest {

inline const game::Variables& Shipped() {
    static const game::ConfigLoadResult result =
        game::ConfigLoader::Load(engine::Paths::SourceDir() / "assets" / "config");
    if (!result.ok())
        for (const auto& e : result.errors) ADD_FAILURE() << e.ToString();
    return *result.variables;
}

class VehicleTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::Variables::SetInstance(&Shipped());
        game::TankGame::Running = false;
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::Variables::SetInstance(nullptr);
    }

    // A solid ground strip on the "Ground" layer through `surface` (x ascending).
    engine::GameObject* MakeGround(const std::vector<engine::Vector2>& surface) {
        std::vector<engine::Vector2> path = surface;
        path.push_back({surface.back().x, -30});
        path.push_back({surface.front().x, -30});
        auto* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        engine::Collider2DDef def;
        def.friction = 0.8f;
        ground->AddComponent<engine::PolygonCollider2D>(path, def);
        return ground;
    }
    engine::GameObject* MakeFlatGround(float y = 0, float halfWidth = 60) {
        return MakeGround({{-halfWidth, y}, {halfWidth, y}});
    }
    // A battle controller, so walkers walk and helicopters find the player.
    game::TankGame* MakeBattle() {
        auto* battle = engine::GameObject::Create("Battle");
        return battle->AddComponent<game::TankGame>();
    }

    static void SetTestGravity() { engine::Physics2D::SetGravity({0, -6.93f}); }
};

// The physics step and the frame at 50 steps per second.
inline constexpr double kStep = 0.02;

}  // namespace vehicletest
