/*
 * Runs a battle from its set-up to the mode's end. Start launches the match routine, which waits
 * for the menu, prepares level, ground, cameras, pools and player, then hands over to the selected
 * mode's introduction and play. Meanwhile the per-frame and physics callbacks advance units,
 * bullets, camera and environment with whatever the routine has set up so far, which is why they
 * test for a player or boss first. Helpers such as AddScrap and SetTheme reach the battle through
 * the instance that Awake sets, and do nothing without one. The shared Running flag holds the
 * routine back until play may begin.
 */
#include "battle/tank_game.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/battle_links.h"
#include "battle/modes/match_mode.h"
#include "battle/parallax_layer.h"
#include "battle/theme.h"
#include "core/game_mode_traits.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "vehicles/base_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/rigidbody_rotation_constraint.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle_builder.h"

namespace game {

using engine::Log;
using engine::Vector3;

namespace {

TankGame::Binder& BinderSlot() {
    // A local static is built on first use, so the slot is ready however early a binder is set.
    static TankGame::Binder binder;
    return binder;
}

}  // namespace

// ---------------------------------------------------------------- events and seams

void TankGame::Events::RemoveListener(const void* key) {
    // One key may be registered with several events, so it is removed from each in turn. An event
    // added to the struct needs a line here and a term in ListenerCount.
    OnSetHighscore.RemoveKey(key);
    OnPlayerHealth.RemoveKey(key);
    OnArenaIntro.RemoveKey(key);
    OnGameBegin.RemoveKey(key);
    OnGameEnd.RemoveKey(key);
    OnBossIntro.RemoveKey(key);
    OnScoreAdded.RemoveKey(key);
    OnSetStageProgress.RemoveKey(key);
    OnPlayerShot.RemoveKey(key);
    OnBoosterUsed.RemoveKey(key);
    OnSetBossHealth.RemoveKey(key);
    OnGameTime.RemoveKey(key);
    OnSuddenDeath.RemoveKey(key);
}

size_t TankGame::Events::ListenerCount() const {
    return OnSetHighscore.Count() + OnPlayerHealth.Count() + OnArenaIntro.Count() +
           OnGameBegin.Count() + OnGameEnd.Count() + OnBossIntro.Count() + OnScoreAdded.Count() +
           OnSetStageProgress.Count() + OnPlayerShot.Count() + OnBoosterUsed.Count() +
           OnSetBossHealth.Count() + OnGameTime.Count() + OnSuddenDeath.Count();
}

void TankGame::SetBinder(Binder binder) {
    BinderSlot() = std::move(binder);
}

const TankGame::Binder& TankGame::CurrentBinder() {
    return BinderSlot();
}

void TankGame::ResetForTests() {
    // These values are shared by the whole process and would otherwise carry over from one test to
    // the next.
    instance.Reset();
    Running = false;
    SelectedLevel = 0;
    BinderSlot() = nullptr;
}

const MatchMode& TankGame::Mode() const {
    return MatchMode::Of(PlayerDataManager::SelectedGameMode);
}

// ---------------------------------------------------------------- life cycle

void TankGame::Awake() {
    // The instance is set first and the binder runs last, so the binder finds the variables chosen
    // and the battle links connected, and can already reach the battle through the instance.
    instance = this;
    if (!variables) variables = Variables::instance();
    // The source reads SelectedLevel at each call, so a later level change is seen without
    // registering again.
    Variables::SetSelectedLevelSource([] { return TankGame::SelectedLevel; });
    ConnectBattleLinks();
    if (const Binder& binder = BinderSlot()) binder(*this);
}

void TankGame::Start() {
    matchRoutine_ = StartCoroutine(MatchRoutine(this));
}

void TankGame::OnDisable() {
    // Scene names count from 1 while SelectedLevel counts from 0: level 0 is unloaded as "Level
    // 1".
    const std::string level = "Level " + std::to_string(SelectedLevel + 1);
    if (engine::Scene* scene = engine::SceneManager::GetSceneByName(level))
        if (scene->isLoaded()) engine::SceneManager::UnloadSceneAsync(level);
    RemovePlayerControllers();
}

void TankGame::OnDestroy() {
    // Another battle may have taken the instance before this one is destroyed; the test keeps its
    // entry from being wiped.
    if (instance.get() == this) instance.Reset();
}

// Acts on return from the background, not on leaving. The time away is measured from the moment
// AdsManager recorded, and other modes or a short absence leave the match running.
void TankGame::OnApplicationPause(bool paused) {
    if (paused || !Running) return;
    const double away = (engine::DateTime::Now() - AdsManager::ApplicationPausedAt).TotalSeconds();
    if (!(away > AbandonAfterSeconds) || !PlayerDataManager::IsSelectedGameModePvP()) return;
    // An arena match left in the background is lost to the opponent's AI.
    Running = false;
    if (screens.hideGameMenu) screens.hideGameMenu();
    PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    // The reload ends this battle; its seams go on in the finishing action.
    LoadingScreen::ReloadGame(
        [showMenu = screens.showMainMenuAfterAbandon, crossFade = screens.crossFadeToMenu] {
            if (showMenu) showMenu();
            if (crossFade) crossFade(3, true);
        });
}

const Variables& TankGame::Vars() const {
    // Being static, the empty set outlives the call, so the returned reference stays valid even
    // when no variables are loaded.
    static const Variables empty;
    if (variables) return *variables;
    if (const Variables* v = Variables::instance()) return *v;
    return empty;
}

bool TankGame::PlayerAlive() const {
    TankContainer* p = playerTankContainer.get();
    return p && p->CurrentHealth > 0;
}

engine::Rigidbody2D* TankGame::PlayerBody() const {
    TankContainer* p = playerTankContainer.get();
    return p ? p->Rigidbody.get() : nullptr;
}

// ---------------------------------------------------------------- small operations

bool TankGame::BossIsOn() {
    TankGame* game = instance.get();
    return game && game->boss;
}

int TankGame::ArenaAlliesAliveCount() const {
    return static_cast<int>(std::count_if(arenaAllies.begin(), arenaAllies.end(),
                                          [](const auto& t) { return t && t->CurrentHealth > 0; }));
}

int TankGame::ArenaEnemiesAliveCount() const {
    return static_cast<int>(std::count_if(arenaEnemies.begin(), arenaEnemies.end(),
                                          [](const auto& t) { return t && t->CurrentHealth > 0; }));
}

void TankGame::AddScrap(int count) {
    TankGame* game = instance.get();
    if (!game) return;
    // scrapCount() takes the same mutex, so a reader on another thread cannot catch the sum half
    // way through an update.
    std::lock_guard<std::mutex> lock(game->scrapCountLock);
    game->scrapCount_ += count;
}

int TankGame::scrapCount() const {
    std::lock_guard<std::mutex> lock(scrapCountLock);
    return scrapCount_;
}

std::string TankGame::GameModeToString(GameMode mode) {
    // Find is used because it can answer null for a mode without rules, which is then reported as
    // "unknown".
    const MatchMode* m = MatchMode::Find(mode);
    return m ? m->ReportName() : "unknown";
}

void TankGame::SetLayerRecursive(engine::Transform& t, int layer) {
    t.gameObject()->SetLayer(layer);
    for (int i = 0; i < t.childCount(); ++i) SetLayerRecursive(*t.GetChild(i), layer);
}

void TankGame::AddCoins(int coins, bool sync, bool cloudSync) {
    // The battle keeps its own tally of coins earned, apart from the balance that the player data
    // holds.
    coinsGotten += coins;
    PlayerDataManager::AddCoins(coins, sync, cloudSync);
}

// The action is taken by value, so the waiting coroutine owns it and the caller's copy may go away
// meanwhile.
engine::Routine TankGame::DelayRoutine(float t, std::function<void()> action) {
    co_await engine::WaitForSeconds(t);
    if (action) action();
}

engine::Coroutine TankGame::Delay(float t, std::function<void()> action) {
    return StartCoroutine(DelayRoutine(t, std::move(action)));
}

void TankGame::SetLevel(int level, bool loadingScreen, std::function<void()> callback) {
    // The callback is handed to the loading routine when the level changes; for the level already
    // selected it runs at once, before this call returns.
    if (level != SelectedLevel)
        StartCoroutine(SetLevelRoutine(this, level, loadingScreen, std::move(callback)));
    else if (callback)
        callback();
}

void TankGame::SetTheme(Theme* t) {
    // MatchRoutine loads a level itself only while the theme is still unset when it gets that far.
    if (TankGame* game = instance.get()) game->theme = t;
}

void TankGame::DestroyTanks() {
    TankGame* game = instance.get();
    if (!game) return;
    if (TankContainer* p = game->playerTankContainer.get())
        engine::GameObject::Destroy(p->gameObject());
    if (!game->arenaEnemies.empty() && game->arenaEnemies.front())
        engine::GameObject::Destroy(game->arenaEnemies.front()->gameObject());
    for (auto& e : game->enemies)
        if (e && e->vehicleContainer)
            engine::GameObject::Destroy(e->vehicleContainer->gameObject());
    game->enemies.clear();
}

void TankGame::FlipTank(TankContainer* tank) {
    if (tank) tank->Flip();
}

// ---------------------------------------------------------------- controllers

void TankGame::AddPlayerController(BaseController* controller) {
    // A controller may arrive before the player's tank exists. It then waits in the list, and
    // SpawnLocalPlayer registers it with the tank. Adding one twice leaves a single list entry.
    TankGame* game = instance.get();
    if (!game || !controller) return;
    if (!game->playerControllers) game->playerControllers.emplace();
    auto& list = *game->playerControllers;
    if (std::none_of(list.begin(), list.end(), [&](const auto& c) { return c == controller; }))
        list.emplace_back(controller);
    if (TankContainer* p = game->playerTankContainer.get()) p->RegisterController(controller);
}

// Lets go of the tank: the controllers are unregistered first, then fire and speed are cleared so
// the last input does not linger. The list itself is kept. Update calls this on each frame without
// a living player, so it must stay harmless when repeated.
void TankGame::RemovePlayerControllers() {
    if (playerControllers)
        for (auto& c : *playerControllers)
            if (c) c->Unregister();
    if (TankContainer* p = playerTankContainer.get()) {
        p->Shoot(false);
        p->SetSpeed(0, 0);
    }
}

void TankGame::SetPlayerBooster() {
    TankContainer* p = playerTankContainer.get();
    if (!p || !playerTank) return;
    p->Booster = PlayerDataManager::GetSelectedBooster(*playerTank);
    p->SetTankBooster(p->Booster);
}

// ---------------------------------------------------------------- spawning

TankContainer* TankGame::SpawnPlayer(Vector3 spawnPos, const Tank& tank, int skin, int level,
                                     const Driver::Uniform* uniform) {
    Vehicle* v = VehicleBuilder::Instantiate(tank.vehicleTemplate, gameObject(), spawnPos);
    auto* t = dynamic_cast<TankContainer*>(v);
    // A template may build some other kind of vehicle; the cast then fails and the object is
    // destroyed, so that no stray vehicle stays in the battle.
    if (!t) {
        Log::Errorf("the tank \"{}\" has no usable template \"{}\"", tank.id, tank.vehicleTemplate);
        if (v) engine::GameObject::Destroy(v->gameObject());
        return nullptr;
    }
    t->transform().SetRotation(0);
    // Only a body moved by the physics gets the constraint; a kinematic one is left without it.
    if (t->Rigidbody && !t->Rigidbody->isKinematic())
        t->gameObject()->AddComponent<RigidbodyRotationConstraint>();

    const Variables& vars = Vars();
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size())) {
        t->SetHat(vars.levels[SelectedLevel].hat);
        t->SetDustColors(vars.levels[SelectedLevel].dustColors);
    }
    t->BulletTypeIndex = vars.GetTankIndex(tank.id);
    t->BulletDef = tank.bullet;
    // Opponent records and old profiles may name a skin the tank lacks.
    if (!tank.tankSkins.empty())
        t->SetSkin(
            tank.tankSkins[std::clamp(skin, 0, static_cast<int>(tank.tankSkins.size()) - 1)]);
    t->BlinkHealth = true;

    TankProgression::Stats stats = tank.progression.GetStep(level, MaxTankLevel);
    // The health factor has to be applied before SetStats hands the numbers to the tank. It holds
    // for whichever tank is spawned here during an arena match, not just the player's.
    if (PlayerDataManager::IsSelectedGameModePvP()) stats.health *= PvpHealthFactor;
    t->SetStats(stats);

    if (uniform)
        if (auto* driver = t->GetComponentInChildren<Driver>(true)) driver->SetUniform(*uniform);
    return t;
}

TankContainer* TankGame::SpawnLocalPlayer(Vector3 spawnPos) {
    if (!playerTank) return nullptr;
    // The uniform lives on this stack frame; SpawnPlayer uses the pointer only during the call.
    const Driver::Uniform uniform = Driver::Uniform::FromNames(Vars().vipUniform);
    TankContainer* t =
        SpawnPlayer(spawnPos, *playerTank, PlayerDataManager::GetSelectedSkin(*playerTank),
                    PlayerDataManager::GetTankUpgradeLevel(*playerTank), &uniform);
    if (!t) return nullptr;
    if (auto* group = t->GetComponent<engine::SortingGroup>())
        group->SetSortingOrder(group->sortingOrder() + 100);
    // Picks up the controllers that were added before there was a tank to register them with.
    if (playerControllers)
        for (auto& c : *playerControllers)
            if (c) t->RegisterController(c.get());
    return t;
}

// ---------------------------------------------------------------- the match

void TankGame::ConfigureGround() {
    const Variables& vars = Vars();
    // The hills are copied because the configuration is read-only here; the copy is then moved
    // into the ground. A level outside the list gets no hills.
    std::vector<Variables::Hill> hills;
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
        hills = vars.levels[SelectedLevel].hills;
    ground.Configure(std::move(hills),
                     vars.GetGroundGenerationSettings(PlayerDataManager::SelectedGameMode));
    ground.AllocateBuffers();
    // Set last, once the ground is configured and its buffers are allocated.
    groundReady_ = true;
}

// Prepares and runs one match, in an order that matters: ground before the spawn height is read,
// pools before the projectiles are briefed, player before the mode sets it up. Each await lets
// frames pass, so Update also runs against a half-prepared battle.
engine::Routine TankGame::MatchRoutine(TankGame* self) {
    // 1
    Log::Info("zyq log3 TankGame start 000");
    while (!self->screens.menuControllerReady || !self->screens.menuControllerReady())
        co_await engine::NextFrame();

    // 2
    if (self->screens.hideMainMenu) self->screens.hideMainMenu();
    if (self->screens.showGameMenu) self->screens.showGameMenu();
    if (!self->variables) self->variables = Variables::instance();
    const Variables& vars = self->Vars();
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    // The rules are fetched once and serve this routine to its end, whereas Update asks for the
    // current mode's rules on each frame.
    const MatchMode& rules = MatchMode::Of(mode);
    self->ConfigureGround();
    self->destroyedVehicles.clear();

    // 3
    if (!self->theme) {
        int level = rules.Level();
        const int count = static_cast<int>(vars.levels.size());
        // A level the configuration lacks is replaced by the first, so the match still gets a
        // scene. The message adds 1 to match the scene names.
        if (level < 0 || level >= count) {
            Log::Warningf("the selected level {} does not exist; playing level 1", level + 1);
            level = 0;
        }
        co_await SetLevelRoutine(self, level, false, nullptr);
        co_await engine::WaitForSeconds(0.5f);
    }

    // 4
    self->stagesCleared = rules.FirstStage();
    // The multiplier grows by one addition per stage, starting with the first: at an addition of
    // 0.1, no cleared stages give 1.1 and four give 1.5.
    self->stageDifficultyMultiplier =
        vars.stageDifficultyAddition * static_cast<float>(self->stagesCleared + 1) + 1;
    self->SetNextBossKillCount();

    // 5
    if (LoadingScreen* loading = LoadingScreen::instance()) {
        loading->overlay.shown = false;
        loading->overlay.alpha = 0;
    }

    // 6
    const float aspectHeight = static_cast<float>(engine::Screen::height()) /
                               static_cast<float>(std::max(1, engine::Screen::width()));
    // The orthographic size is half the visible height, so scaling by height over width keeps the
    // visible width the same on different screens. At 1920 x 1080 the ratio is 0.5625, and a
    // screenWidth of 20 gives a size of 11.25.
    for (auto& cam : self->ingameCameras)
        if (cam) cam->SetOrthographicSize(vars.screenWidth * aspectHeight);
    if (!self->ingameCameras.empty() && self->ingameCameras.front())
        self->lastCameraPos = self->ingameCameras.front()->transform().position();

    // 7
    const int selected = PlayerDataManager::GetSelectedTank();
    if (selected >= 0 && selected < static_cast<int>(vars.tanks.size()) &&
        selected < static_cast<int>(vars.tankOrder.size())) {
        // The pointer leads into the configuration's own list, so that list must not be rebuilt
        // while the match uses it.
        self->playerTank = &vars.GetTank(selected);
    } else if (!vars.tanks.empty()) {
        Log::Warningf("the selected tank {} does not exist; driving the first", selected);
        self->playerTank = &vars.tanks.front();
    }
    // One counter per enemy type, indexed by typeIndex; Update lowers it when it drops an enemy
    // whose vehicle is gone.
    self->enemyCountByType.assign(vars.enemies.size(), 0);
    if (self->frontBlockerContainer) self->frontBlockerContainer->SetActive(IsPvp(mode));

    // 8
    self->coinParent = engine::GameObject::Create("Coins", self->gameObject());
    self->bulletCacheParent = engine::GameObject::Create("Bullet Cache", self->gameObject());

    // 9
    if (ProjectilePool* pool = self->projectiles.get()) {
        // The pool gets its parent object before it builds anything, so the parent is already
        // known during the build.
        pool->bulletCacheParent = self->bulletCacheParent;
        pool->BuildPools(ProjectilePool::DefinitionsOf(vars));
    }

    // 10
    while (!Running) co_await engine::NextFrame();
    // Reached once Running turns true. Until then the ground, cameras and pools are ready but no
    // player has been spawned.
    Log::Info("zyq log3 TankGame start 111");
    if (self->screens.crossFadeToGame) self->screens.crossFadeToGame(3, true);

    // 11
    const Vector3 spawn{0, GetGroundHeight(0, true) + self->GroundHolderY(false) + 2, -0.5f};
    // The tank starts 2 units above the ground at x 0. The result is null when the tank has no
    // usable template, hence the player checks in the steps below.
    self->playerTankContainer = self->SpawnLocalPlayer(spawn);
    TankContainer* player = self->playerTankContainer.get();

    self->BriefProjectiles();

    // 12
    if (player) rules.SetUpPlayer(*self, *player);

    // 13
    self->SetPlayerBooster();
    // Without a follow point of its own, the tank object itself is what the camera follows.
    if (player)
        self->cameraFollowTransform = player->cameraFollowTransform
                                          ? player->cameraFollowTransform.get()
                                          : player->gameObject();

    // 14
    if (player) self->UpdateGroundMesh(player->transform().localPosition().x + 20);
    // The first spawn position gets 10 more units than the random offset for stage 0.
    self->nextSpawnPosition = vars.GetRandomEnemySpawnOffset(0) + 10;

    // 15
    rules.SetUpScore(*self);

    // 16
    if (self->screens.setMusicTo) self->screens.setMusicTo(0);
    // Taken before the introduction, so time counted from here includes it.
    self->playStartTime = engine::Time::time();
    if (self->screens.playClipAt && player)
        self->screens.playClipAt("levelStart", player->transform().position(), 0);

    // 17
    co_await rules.Introduce(self);

    // 18
    Log::Info("zyq log3 TankGame start   777");
    // With no listener the event answers an empty routine, which counts as finished.
    co_await self->events.OnGameBegin(self, mode);

    // 19
    co_await rules.Play(self);
}

// ---------------------------------------------------------------- the loop

void TankGame::Update() {
    const Variables& vars = Vars();
    const MatchMode& rules = Mode();

    // 1
    UpdateGroundHeightCache();

    // 2
    for (size_t i = 0; i < enemies.size();) {
        // Erasing moves the later entries down by one, so the index advances only when an entry is
        // kept: after entry 1 of three is erased, the old entry 2 is looked at next, again at
        // index 1.
        Enemy* e = enemies[i].get();
        if (!e || !e->vehicleContainer) {
            // The type count can be lowered only while the enemy object still exists to tell its
            // type; the range test protects the index.
            if (e && e->typeIndex >= 0 && e->typeIndex < static_cast<int>(enemyCountByType.size()))
                --enemyCountByType[e->typeIndex];
            enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        e->vehicleContainer->SetHealth();
        ++i;
    }

    // 3
    rules.TickUnits(*this);

    // 4
    if (TankContainer* player = playerTankContainer.get(); player && player->CurrentHealth > 0) {
        // Gravity is set again on each frame with a living player, from the same level value that
        // the shot prediction reads.
        if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
            engine::Physics2D::SetGravity({0, vars.levels[SelectedLevel].gravity});
        if (player->Rigidbody && !player->Rigidbody->isKinematic() && playerTank)
            player->Rigidbody->SetMass(playerTank->tankMass);
        if (boss && boss->vehicleContainer) boss->vehicleContainer->SetHealth();
        UpdateMovement();
        player->SetHealth();
        CheckWheels(player);
        CheckBlockerWheels(player);
    } else {
        RemovePlayerControllers();
    }

    // 5
    while (!destroyedVehicles.empty()) {
        // The reference is copied out before the pop, which destroys the queue's own. Vehicles
        // already gone are skipped, and any queued during the loop are handled in the same pass.
        engine::Ref<Vehicle> v = destroyedVehicles.front();
        destroyedVehicles.pop_front();
        if (v) StartCoroutine(FadeVehicleOut(this, v));
    }

    // 6
    UpdateEnvironment();

    // 7, 8
    rules.Tick(*this);

    // 9
    if (PlayerAlive()) SampleFrameRate(engine::Time::unscaledDeltaTime());
}

// Measures the frame rate in blocks of frames and judges the device from a sliding window of
// blocks. No verdict falls until one block more than the window holds has been collected; from
// then on each new block pushes out the oldest and the verdict is renewed, so it can change either
// way.
void TankGame::SampleFrameRate(float realDelta) {
    frameCountLast += 1;
    frameTimefromLast += realDelta;
    // The elapsed time must be above zero because it is the divisor below; 60 frames in 2 s make a
    // sample of 30.
    if (!(frameTimefromLast > 0) || frameCountLast < FrameSampleFrames) return;
    frameTimeHistory.push_back(frameCountLast / frameTimefromLast);
    frameCountLast = 0;
    frameTimefromLast = 0;
    if (frameTimeHistory.size() <= FrameSamplesKept) return;
    frameTimeHistory.pop_front();

    // Starting at 100 means that a window of faster samples still reports 100 as its minimum.
    float sum = 0, minimum = 100;
    for (float fps : frameTimeHistory) {
        sum += fps;
        minimum = std::min(minimum, fps);
    }
    const float average = sum / static_cast<float>(frameTimeHistory.size());
    // Either sign is enough: a low average, or one bad block in an otherwise fast window.
    IsLowEndDevice = average < LowEndAverageFps || minimum < LowEndMinimumFps;
    if (IsLowEndDevice) Log::Infof("fps: {} LOW END DEVICE!", average);

    if (!theme || backgrounds.empty()) return;
    // From 30 frames per second upwards the full particle budget applies. At 15, t is 0.5, so
    // limits of 10 and 50 give 30 particles.
    const float t = std::clamp(average / 30.0f, 0.0f, 1.0f);
    for (auto& tiles : backgrounds)
        for (auto& tile : tiles) {
            if (!tile) continue;
            auto* layer = tile->GetComponent<ParallaxLayer>();
            if (!layer || layer->particleCountLimits.max == 0) continue;
            const auto& limits = layer->particleCountLimits;
            const int budget = static_cast<int>(std::nearbyint(
                static_cast<float>(limits.min) + static_cast<float>(limits.max - limits.min) * t));
            for (auto* ps : tile->GetComponentsInChildren<engine::ParticleSystem>(true))
                ps->main().maxParticles = budget;
        }
}

// The camera moves here when the player's body is driven by the physics, in step with the body. A
// tank without a body is treated the same way.
void TankGame::FixedUpdate() {
    UpdateBullets();
    if (playerTankContainer) {
        engine::Rigidbody2D* body = PlayerBody();
        if (!body || !body->isKinematic()) UpdateCamera();
    }
}

// A kinematic player is followed here instead, after the frame's Update. The two conditions
// exclude each other, so the camera is not moved from both places for the same body.
void TankGame::LateUpdate() {
    if (playerTankContainer) {
        engine::Rigidbody2D* body = PlayerBody();
        if (body && body->isKinematic()) UpdateCamera();
    }
}

}  // namespace game
