/*
 * Registers the scene builders by name and builds the match scene in code. BuildGame creates an
 * inactive root, hangs the match controller, projectile pool, cameras, walls and booster templates
 * under it, wires them into TankGame's fields and only then activates the whole tree. Level scenes
 * are thin: each looks up its blueprint by number when it is built.
 */
#include "battle/battle_scenes.h"

#include <algorithm>
#include <string>

#include "battle/battle_template.h"
#include "battle/booster_effects.h"
#include "battle/coin.h"
#include "battle/level_blueprint.h"
#include "battle/scripted_input.h"
#include "battle/tank_game.h"
#include "core/variables.h"
#include "engine/command_line.h"
#include "engine/object.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/art.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/scene.h"
#include "vehicles/health_pack.h"
#include "vehicles/projectile_pool.h"

namespace game {

namespace {

// Walls of a match, relative to the player's start at x 0: the back wall a
// little behind it, the front wall (arena matches only) a screen and a half
// ahead, so opponents start in view.
constexpr float kBackWallX = -10;
constexpr float kFrontWallX = 38;
// The background camera shows the height the battle camera shows on a 16:9 screen.
constexpr float kReferenceAspect = 9.0f / 16.0f;
constexpr float kCameraZ = -10;

// A short golden burst around a healed tank.
engine::GameObject* BuildSparkles(engine::GameObject* parent) {
    // Built inactive and with playOnAwake off, so a copy shows nothing until something plays it.
    auto* obj = engine::GameObject::Create("Sparkles", parent, false);
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    ps->SetSprite(engine::Art::GetSprite("sparkle"));
    auto& main = ps->main();
    main.duration = 1.2f;
    main.loop = false;
    main.playOnAwake = false;
    main.startLifetime = {0.5f, 0.9f};
    main.startSpeed = {0.5f, 2.0f};
    main.startSize = {0.15f, 0.35f};
    main.startRotation = {0, 360};
    main.gravityModifier = -0.05f;
    ps->emission().rateOverTime = 0;
    ps->emission().bursts = {{0, 24, 1, 0.01f}};
    ps->shape().shapeType = engine::ParticleShapeType::Circle;
    ps->shape().radius = 1;
    ps->SetSortingOrder(200);
    return obj;
}

void BuildGame(engine::Scene&) {
    const Variables* vars = Variables::instance();
    const int background = engine::LayerMask::NameToLayer("Background");
    // A missing layer gives a negative index, and shifting by that would be undefined, so the bit
    // falls back to 0: the main camera then shows every layer and the background camera none.
    const uint32_t backgroundBit = background >= 0 ? 1u << background : 0u;

    // Inactive until the last line, so no component wakes before TankGame's references are filled
    // in.
    auto* root = engine::GameObject::Create("Game", nullptr, false);
    auto* game = root->AddComponent<TankGame>();
    auto* pool = root->AddComponent<ProjectilePool>();
    pool->stepOnFixedUpdate = false;  // the battle steps it, before the camera
    game->projectiles = pool;

    auto* container = engine::GameObject::Create("Camera Container", root);
    auto* cameraObject = engine::GameObject::Create("Main Camera", container);
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetLocalPosition({0, 0, kCameraZ});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetCullingMask(~backgroundBit);
    // Nothing is cleared here because the background camera, at depth -1, draws first and supplies
    // the picture underneath.
    camera->SetClearFlags(engine::CameraClearFlags::Nothing);

    auto* backgroundObject = engine::GameObject::Create("Background Camera", root);
    backgroundObject->transform().SetLocalPosition({0, 0, kCameraZ});
    auto* backgroundCamera = backgroundObject->AddComponent<engine::Camera>();
    backgroundCamera->SetDepth(-1);
    backgroundCamera->SetCullingMask(backgroundBit);
    backgroundCamera->SetBackgroundColor(engine::Color::black());
    // screenWidth is used as a half width, with 12 as the fallback when it is absent or not
    // positive. Orthographic size is half the height, so 12 * 9 / 16 gives 6.75, a view 24 wide
    // and 13.5 high on a 16:9 screen.
    const float halfWidth = vars && vars->screenWidth > 0 ? vars->screenWidth : 12.0f;
    backgroundCamera->SetOrthographicSize(halfWidth * kReferenceAspect);
    camera->SetOrthographicSize(halfWidth * kReferenceAspect);

    auto* back = engine::GameObject::Create("Back Blocker", root);
    back->transform().SetLocalPosition({kBackWallX, 0, 0});
    auto* front = engine::GameObject::Create("Front Blocker", root);
    front->transform().SetLocalPosition({kFrontWallX, 0, 0});

    game->cameraContainer = container;
    game->ingameCameras = {camera};
    game->backgroundCamera = backgroundCamera;
    game->backBlockerContainer = back;
    game->frontBlockerContainer = front;
    // Each template keeps its builder and stays inactive under the root, so it goes away together
    // with the match scene.
    game->coinTemplate = BattleTemplate::Make("Coin Template", root, Coin::Build);
    game->sparkleTemplate = BattleTemplate::Make("Sparkle Template", root, BuildSparkles);
    game->bossHealthPack = BattleTemplate::Make("Health Pack Template", root, HealthPack::Build);
    game->airstrikeMissileTemplate =
        BattleTemplate::Make("Airstrike Missile Template", root, BuildAirstrikeMissile);
    game->shockwaveTemplate = BattleTemplate::Make("Shockwave Template", root, Shockwave::Build);
    game->mineTemplate = BattleTemplate::Make("Mine Template", root, Mine::Build);
    game->forceFieldTemplate =
        BattleTemplate::Make("Force Field Template", root, ForceField::Build);
    // --autoplay: a script holds the player's buttons.
    if (engine::CommandLine::Current().autoplay) root->AddComponent<ScriptedInput>();
    root->SetActive(true);
}

void RegisterLevelScenes() {
    const Variables* variables = Variables::instance();
    int count = variables ? static_cast<int>(variables->levels.size()) : 0;
    // The larger count wins, so a shipped level stays reachable when the variables are missing or
    // list fewer. With 10 configured and 12 shipped, Level 1 to Level 12 are registered.
    count = std::max(count, LevelBlueprint::ShippedCount());
    // The number is captured by value; the loop variable is gone by the time a scene is built.
    for (int number = 1; number <= count; ++number)
        engine::SceneManager::Register("Level " + std::to_string(number), [number](engine::Scene&) {
            LevelBlueprint::ForLevel(number).Build();
        });
}

}  // namespace

void RegisterBattleScenes() {
    TankGame::InstallBoosters();
    engine::SceneManager::Register("Game", BuildGame);
    RegisterLevelScenes();
}

}  // namespace game
