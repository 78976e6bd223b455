#pragma once
// The controller of one match, on the root of the battle scene "Game". On its
// first frame it starts the match routine: it loads the level scene, spawns
// the player's tank, raises the in-battle screen's events and then watches
// the match (PvE) or runs the arena clock (PvP). Every frame it keeps the
// battle in order (ground cache, enemy list, the player's gravity, mass,
// walls and wheels, wreck fades, terrain and background, the mode's tick,
// the stage progress, frame-rate sampling); every physics step it moves the
// projectiles and, while the player's body is dynamic, the camera; after the
// frame it moves the camera while that body is kinematic, so the camera moves
// exactly once per step or once per frame.
//
// It also owns the terrain (heights, cache, ground mesh and collider, walls,
// wheel checks, AI samples; tank_game_terrain.cpp), the level scene and its
// background layers (tank_game_level.cpp) and the camera (tank_game_camera.cpp).
//
// Class-wide state (instance, Running, SelectedLevel and the binder) outlives
// the battle scene; the thirteen events and the screens' seams belong to the
// battle and go with it. With no battle every static answers as if there were
// none: no scrap is counted and the ground lies at 0.
//
// Where the game modes differ, the battle asks the selected mode's controller
// (Mode(), battle/modes/).
//
// Battle coordinates: the battle object stands at the origin; the back wall
// lies at smaller x than the front wall; the player starts at x 0 near the
// back wall; ground heights are relative to the y of the theme's ground holder.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "battle/ground_generator.h"
#include "core/challenge.h"
#include "core/game_types.h"
#include "core/loading_screen.h"
#include "core/match_result.h"
#include "core/tank.h"
#include "engine/event.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "vehicles/bullet.h"
#include "vehicles/driver.h"

namespace engine {
class Camera;
class Rigidbody2D;
}  // namespace engine

namespace game {

class AIController;
class AITankData;
class BaseController;
class MatchMode;
class Enemy;
class ProjectilePool;
class TankContainer;
class Theme;
class Variables;
class Vehicle;

class TankGame : public engine::Component {
  public:
    // ---- the thirteen events (the in-battle screen is their one listener) ----
    using SetHighscoreDelegate = void(int score);
    using PlayerHealthDelegate = void();
    using ArenaIntroDelegate = engine::Routine(TankGame* game);
    using GameBeginDelegate = engine::Routine(TankGame* game, GameMode mode);
    using GameEndDelegate = engine::Routine(TankGame* game, GameMode mode);
    using BossIntroDelegate = engine::Routine(TankGame* game, Enemy* bossInfo);
    using ScoreAddedDelegate = void(int score);
    using SetStageProgressDelegate = void(float p);
    using PlayerShotDelegate = void(const BulletDefinition& bulletDef);
    using BoosterUsedDelegate = void();
    using SetBossHealthDelegate = void(float v);
    using GameTimeDelegate = engine::Routine(TankGame* game, GameMode mode, float time);
    using SuddenDeathDelegate = engine::Routine(TankGame* game, GameMode mode);

    // One player of an arena match as its panel shows it (slot 0: the player).
    struct ArenaSlot {
        std::string name;  // through the name filter
        int rating = 0;
        std::string profileId;
        std::string countryCode;
        bool isVip = false;
    };
    // What the results screen shows of an arena match.
    struct ArenaOutcome {
        GameMode mode = GameMode::Arena;
        MatchResult result = MatchResult::Tie;
        int ratingBefore = 0, ratingAfter = 0;
        int winStreak = 0, winStreakBonus = 0;
        bool showWinStreak = false;
    };

    struct Events {
        // Raised once at set-up in Adventure, Classic and BossRush with the mode's best score.
        engine::Event<SetHighscoreDelegate> OnSetHighscore;
        // At the arena set-up of Arena and Event, after each health bar moved to the screen.
        engine::Event<PlayerHealthDelegate> OnPlayerHealth;
        // Once at arena set-up; the match waits for the routine.
        engine::Event<ArenaIntroDelegate> OnArenaIntro;
        // At the end of set-up (waited for) and after a Classic boss kill.
        engine::Event<GameBeginDelegate> OnGameBegin;
        // After the player's death and an Adventure boss kill (waited for).
        engine::Event<GameEndDelegate> OnGameEnd;
        // When a boss spawns; the routine runs beside the battle.
        engine::Event<BossIntroDelegate> OnBossIntro;
        // For every score gain.
        engine::Event<ScoreAddedDelegate> OnScoreAdded;
        // Every frame in the PvE modes: kills over the stage's quota.
        engine::Event<SetStageProgressDelegate> OnSetStageProgress;
        // Never raised.
        engine::Event<PlayerShotDelegate> OnPlayerShot;
        engine::Event<BoosterUsedDelegate> OnBoosterUsed;
        engine::Event<SetBossHealthDelegate> OnSetBossHealth;
        engine::Event<GameTimeDelegate> OnGameTime;
        engine::Event<SuddenDeathDelegate> OnSuddenDeath;

        // Drops every handler added under `key` (a listener leaving).
        void RemoveListener(const void* key);
        // Handlers over all thirteen.
        size_t ListenerCount() const;
    };
    // The events of this battle: made with it and gone with it, so a new
    // battle starts with no listener left from the last.
    Events events;

    // What the match asks of the screen stack, the music and the sound map.
    // An unset entry does nothing, except menuControllerReady: the match
    // waits, frame by frame, until it answers true.
    struct Screens {
        std::function<bool()> menuControllerReady;  // the screen stack's controller exists
        std::function<void()> hideMainMenu;
        std::function<void()> showGameMenu;  // it registers its touch controller
        std::function<void()> hideGameMenu;
        // The part of the screen (pixels from the bottom-left) the in-battle
        // screen's HUD leaves free; none while that screen is down.
        std::function<std::optional<engine::Rect>()> freeScreenRect;
        // After an abandoned arena match: the main menu with its play panel refreshed.
        std::function<void()> showMainMenuAfterAbandon;
        // GameMenu.arenaPlayerHealthbar[i] and arenaPlayerHealthbarBase[i].
        std::function<std::pair<engine::GameObject*, engine::GameObject*>(int index)>
            arenaHealthBar;
        std::function<void(float time, bool stop)> crossFadeToGame;
        std::function<void(float time, bool stop)> crossFadeToMenu;
        std::function<void(float decibels)> setMusicTo;
        // The sound map's PlayClipAt on the effects group.
        std::function<void(const std::string& name, engine::Vector3 position, float delay)>
            playClipAt;
        // The in-battle screen's touch controls, handed to the battle as a
        // player controller (after a Classic stage, at a boss rush's first boss).
        std::function<BaseController*()> touchScreenController;
        // GameMenu.otherThanBossContainer and GameMenu.bossContainer.
        std::function<void(bool shown)> showOtherThanBoss;
        std::function<void(bool shown)> showBossPanel;
        // Flies `count` coins from `from` to the in-battle coin counter.
        std::function<void(int count, engine::Transform* from)> animateGameCoins;
        // GameMenu.ToggleStageClearedText, started on the battle's controller.
        std::function<engine::Routine()> toggleStageClearedText;
        // Shows the end-of-match screen over the battle and fills its PvE results.
        std::function<void(int highscore, int oldXp, int score, int coins, bool bossDefeated)>
            showGameEndPvE;
        // The main menu's stars for a mode, shown when the player is back.
        std::function<void(GameMode mode, int count)> addStarsFromGameMode;

        // ---- the arena
        // Fills the arena panels (1v1 or 2v2 by the mode) from the slots.
        std::function<void(GameMode mode, const std::vector<ArenaSlot>& slots)> showArenaSlots;
        // The 2v2 panel of slot `id` marks its tank destroyed.
        std::function<void(int id)> showArenaKilled;
        // The clock: whole seconds left, red after sudden death.
        std::function<void(int seconds, bool red)> setArenaClock;
        // The sudden-death banner on real time (the game stands still meanwhile).
        std::function<engine::Routine()> suddenDeathBanner;
        std::function<void()> showSurrenderButton;
        // Shows the end-of-match screen's arena form over the battle.
        std::function<void(const ArenaOutcome& outcome)> showGameEndArena;
        // The end of an event match (the weekly event's screens).
        std::function<void(MatchResult result)> eventMatchEnded;
    };
    // This battle's seams, filled by the binder when the battle wakes.
    Screens screens;

    // The one binder: the screens that live beside the battle (the menu
    // scene) fill a waking battle's seams and start listening to its events.
    // Called from Awake, before the battle's first frame.
    using Binder = std::function<void(TankGame& battle)>;
    static void SetBinder(Binder binder);
    static const Binder& CurrentBinder();

    // ---- class-wide state ----
    // The controller of the running battle scene; empty outside a battle.
    static inline engine::Ref<TankGame> instance;
    // A match is running (set before the battle scene loads, cleared at its
    // end). The loading screen below the battle owns the flag.
    static inline bool& Running = LoadingScreen::BattleRunning;
    // Index of the loaded level in the configuration's levels.
    static inline int SelectedLevel = 0;
    // The class-wide state back to a fresh run's (no battle, no binder).
    static void ResetForTests();

    // The controller of the selected mode.
    const MatchMode& Mode() const;

    static constexpr int MaxTankLevel = 14;
    static constexpr int CacheShiftInterval = GroundGenerator::CacheShiftInterval;
    static constexpr float PvpHealthFactor = 0.25f;
    static constexpr float LowEndAverageFps = 24;
    static constexpr float LowEndMinimumFps = 10;
    static constexpr int FrameSampleFrames = 30;
    static constexpr size_t FrameSamplesKept = 5;
    static constexpr double AbandonAfterSeconds = 10;

    // ---- scene references (filled by the battle scene's builder) ----
    engine::Ref<engine::GameObject> cameraContainer;
    engine::Ref<engine::GameObject> backBlockerContainer;    // the back wall, at smaller x
    engine::Ref<engine::GameObject> frontBlockerContainer;   // the front wall (PvP only)
    const Variables* variables = nullptr;                    // Variables::instance() when empty
    engine::Ref<Theme> theme;                                // set by the level loader
    std::vector<engine::Ref<engine::Camera>> ingameCameras;  // the first drives the background
    engine::Ref<engine::Camera> backgroundCamera;            // parent of every background tile
    // The projectile pool on the battle object: it holds the pools, the
    // definitions per pool index and the live projectile list (`bullets`),
    // and the camera kicks that weapons and blasts add up. The battle steps
    // it from its own physics step and tells it who is who.
    engine::Ref<ProjectilePool> projectiles;
    bool arenaTanksShouldCollide = false;

    // ---- per-match state ----
    const Tank* playerTank = nullptr;
    engine::Ref<TankContainer> playerTankContainer;
    std::optional<std::vector<engine::Ref<BaseController>>> playerControllers;
    std::deque<engine::Ref<Vehicle>> destroyedVehicles;  // waiting for their fade-out
    std::vector<std::shared_ptr<Enemy>> enemies;
    std::vector<int> enemyCountByType;
    std::shared_ptr<Enemy> boss;
    std::vector<engine::Ref<TankContainer>> arenaAllies, arenaEnemies;
    int stagesCleared = 0;
    float stageDifficultyMultiplier = 1;
    int enemiesKilled = 0, score = 0, coinsGotten = 0;
    int lastBoss = -1;
    int nextBossKillCount = 0;
    float nextSpawnPosition = 0;
    float playStartTime = 0;
    engine::Ref<engine::GameObject> bulletCacheParent, coinParent;
    float frameCountLast = 0, frameTimefromLast = 0;
    std::deque<float> frameTimeHistory;
    bool arenaIntroDone = false;

    // ---- the arena match (tank_game_arena.cpp, battle/modes/pvp_mode.cpp) ----
    // Living tanks of the player's side, the player included, and of the other.
    int arenaAlliesAliveCount = 1, arenaEnemiesAliveCount = 0;
    // Serialises arena deaths.
    std::recursive_mutex deathLock;
    std::shared_ptr<AIController> aiController;
    // The player's AI record (id 0) once the AI knows the tanks.
    std::shared_ptr<AITankData> arenaPlayerRecord;
    std::vector<ArenaSlot> arenaSlots;
    // The clock: seconds run of `arenaTime`; phase 1 after sudden death.
    float arenaClock = 0, arenaTime = 60;
    int arenaPhase = 0;
    bool arenaClockDone = false;  // the clock stopped by itself, not from outside
    std::optional<MatchResult> arenaResult;
    static constexpr float ArenaTime = 60;
    // The result of the counters when the clock stops.
    static MatchResult ArenaResultOf(int alliesAlive, int enemiesAlive, bool surrendered);
    // The tank and its parts collide with the other side, or pass through it.
    void SetArenaPlayerCollision(Vehicle* tank, bool value);
    // An arena tank's death: its side's count, the AI's charge, the wreck.
    void ArenaPlayerDied(AITankData& tank);
    // One opponent record's tank at its place, or none; `ally` on the player's side.
    TankContainer* SpawnArenaTank(const Challenge& record, int index, bool ally);
    // Sudden death: every living tank is one hit from its end.
    void StartSuddenDeath();

    bool BossKilled = false, ReviveTried = false, ReviveUsed = false, AllLivesUsed = false,
         JustSpawnedCoins = false, PlayerSurrendered = false, IsLowEndDevice = false;
    const std::shared_ptr<Enemy>& Boss() const { return boss; }
    static bool BossIsOn();
    int ArenaAlliesAliveCount() const;
    int ArenaEnemiesAliveCount() const;

    // ---- camera ----
    engine::Ref<engine::GameObject> cameraFollowTransform;
    engine::Vector2 cameraShake;   // other parts add; the update decays it
    engine::Vector2 cameraOffset;  // other parts add; the update decays it
    bool arenaIntroCamera = false;
    // Moves the camera container toward its target with the spring, adds the
    // displacement and the shake, then decays both.
    void UpdateCamera();
    // The cameras' orthographic size for a screen of `width` x `height`
    // pixels of which the HUD leaves `freeHeight` free.
    static float FramingSize(float screenWidthUnits, float width, float height, float freeHeight);
    // Sizes the cameras for the screen and its free part; `shiftY` is how far
    // (world units) the camera sits below its target to centre the free part.
    void FrameCameras(float& shiftY);

    // ---- terrain ----
    GroundGenerator ground;
    // Ground height at x relative to the ground holder. In a PvP match the
    // ground is level from 20 before the front wall to 50 beyond it. Before
    // the battle has taken its ground settings (a battle object that runs no
    // match, such as the vehicles' sandbox) the height is the top of the
    // "Ground" colliders under x. 0 without a battle.
    static float GetGroundHeight(float x, bool approximate);
    void UpdateGroundHeightCache();
    // Rebuilds both meshes and the collider path around x; nothing without a theme.
    void UpdateGroundMesh(float offset);
    void InitAiSamplePoints();
    void CheckWheels(Vehicle* v);
    void CheckBlockerWheels(Vehicle* v);
    void UpdateMovement();
    float themeOffset() const { return ground.themeOffset; }
    const std::vector<engine::Vector2>& aiSamplePoints() const { return ground.aiSamplePoints; }
    const std::vector<float>& aiSampleDerivatives() const { return ground.aiSampleDerivatives; }
    const std::vector<engine::Vector2>& aiSamplePointMaxima() const {
        return ground.aiSamplePointMaxima;
    }
    const std::vector<engine::Vector2>& aiSamplePointMinima() const {
        return ground.aiSamplePointMinima;
    }
    const std::vector<engine::Vector3>& aiSamplePointMaximaDerivatives() const {
        return ground.aiSamplePointMaximaDerivatives;
    }
    const std::vector<engine::Vector3>& aiSamplePointMinimaDerivatives() const {
        return ground.aiSamplePointMinimaDerivatives;
    }
    const Variables::GroundGenerationSettings& groundGenerationSettings() const {
        return ground.settings();
    }

    // ---- level scene and background ----
    bool levelLoading = false;
    std::vector<std::array<engine::Ref<engine::GameObject>, 3>> backgrounds;
    std::vector<int> currentBackgroundIndex;
    engine::Vector3 lastCameraPos;
    // Unloads the previous level scene, loads "Level " + (level + 1), prepares
    // terrain and background and clears what earlier play left. A second call
    // while one runs ends at once without running its callback.
    static engine::Routine SetLevelRoutine(TankGame* self, int level, bool loadingScreen,
                                           std::function<void()> callback);
    // Scrolls and wraps the background tiles, then rebuilds the ground mesh
    // when its centre moved far enough.
    void UpdateEnvironment();

    // ---- operations ----
    // Spawns one tank (the player or an arena opponent) under the battle.
    TankContainer* SpawnPlayer(engine::Vector3 spawnPos, const Tank& tank, int skin, int level,
                               const Driver::Uniform* uniform);
    // The player's own tank with the registered controllers bound.
    TankContainer* SpawnLocalPlayer(engine::Vector3 spawnPos);
    static void AddPlayerController(BaseController* controller);
    void RemovePlayerControllers();
    void SetPlayerBooster();
    // ---- boosters (booster_use.cpp) ----
    // Starts `v`'s booster on the battle when it has one (the arena AI's way in).
    static void DoBooster(Vehicle* v);
    // What `v`'s booster does when used, as a routine not yet started.
    static engine::Routine BoosterRoutine(engine::Ref<Vehicle> v);
    // Fills the vehicles' booster and shield seams with the battle's effects.
    static void InstallBoosters();
    void FlipTank(TankContainer* tank);
    static void SetLayerRecursive(engine::Transform& t, int layer);
    void AddCoins(int coins, bool sync, bool cloudSync);
    // Runs `action` after `t` seconds of game time, on the controller.
    engine::Coroutine Delay(float t, std::function<void()> action);
    static engine::Routine DelayRoutine(float t, std::function<void()> action);
    void SetLevel(int level, bool loadingScreen, std::function<void()> callback);
    static void SetTheme(Theme* theme);
    static void DestroyTanks();
    static std::string GameModeToString(GameMode mode);
    // Waits for the wreck to sit, fades it out and destroys it.
    static engine::Routine FadeVehicleOut(TankGame* self, engine::Ref<Vehicle> vehicle);

    // ---- spawn director (tank_game_enemies.cpp) ----
    int enemiesSpawned = 0;
    int spawnCount = 0;
    int bossRushCounter = 0;
    bool bossRushStarted = false;
    int enemyCounter = 0;
    int GetBossKillCount(int stage) const;
    void SetNextBossKillCount();
    // A unit this far below the ground at its x has fallen out of the world.
    static constexpr float kFallOutDepth = 30;
    bool FellOutOfWorld(const Vehicle* v) const;
    // Spawns a group, one enemy per frame.
    static engine::Routine SpawnEnemies(TankGame* self, int enemyCount, float pos);
    // One enemy's behaviour loop, run on its own vehicle.
    static engine::Routine EnemyLogic(TankGame* self, std::shared_ptr<Enemy> enemy, int group);
    // The drive input an enemy of `type` at local x `enemyX` gives itself with
    // the player at `playerX`: +1 toward the player's side, -1 back, 0 stop.
    static float EnemyDriveMovement(const Variables::EnemyTank& type, float enemyX, float playerX);
    // A row of coins from local x `pos` instead of a group.
    void SpawnCoins(float pos);
    // The quota is met and the field is clear: the player stops and the boss
    // comes half a second later.
    void TriggerBoss();
    static engine::Routine SpawnBossRoutine(TankGame* self, std::shared_ptr<Enemy> record,
                                            float fallbackX);
    void SpawnBoss(const std::shared_ptr<Enemy>& record, float fallbackX);
    // The enemy type of the next boss; -1 when there is none to spawn.
    int NextBossType();
    // A random boss of the loaded level (a boss of any level for a first-time player).
    int LevelBossType();
    // The boss sent when the configured one does not exist.
    int FallbackBossType() const;
    // The record's vehicle under the battle at `localPosition`, at the
    // stage's strength; none (logged) when its template cannot be built.
    Vehicle* MakeEnemyVehicle(const std::shared_ptr<Enemy>& enemy, engine::Vector3 localPosition);
    // The selected level exists, so its spawn tables can be read (logged once).
    bool SpawnLevelReady();
    bool spawnLevelWarned_ = false, noEnemiesWarned_ = false, coinTemplateWarned_ = false;

    // ---- score, wrecks, end of level, revive (tank_game_score.cpp) ----
    bool playerInvincible = false;
    // Template objects of the battle scene, kept inactive under the battle:
    // the coin of the coin rows (placed under coinParent), the sparkles of a
    // heal and the health pack a Classic boss leaves. CopyTemplate makes one
    // more, since every template carries the builder it was made with.
    engine::Ref<engine::GameObject> coinTemplate, sparkleTemplate, bossHealthPack;
    // The boosters' templates (an empty one: the effect's own builder).
    engine::Ref<engine::GameObject> airstrikeMissileTemplate, shockwaveTemplate, mineTemplate,
        forceFieldTemplate;
    // An active copy of `templ` under `parent` at `localPosition`; null
    // without a template.
    static engine::GameObject* CopyTemplate(engine::GameObject* templ, engine::GameObject* parent,
                                            engine::Vector3 localPosition);
    // Score, coins and experience for a killed PvE enemy or boss.
    void AddScore(Vehicle* vehicle);
    // Turns a dead vehicle into a wreck; `fadeAway` queues it for the fade-out.
    void DestroyVehicle(Vehicle* vehicle, float forceFactor, bool fadeAway);
    // Ends a PvE match: analytics, best score, the end-of-match screen.
    void ExitLevel(bool bossDefeated);
    static void GivePlayerHealth(TankContainer* player, float percentage);
    static engine::Routine GiveHealthToPlayer(TankGame* self, engine::Ref<TankContainer> player,
                                              float health);
    static engine::Routine PlayerInvincible(TankGame* self, float seconds);

    // ---- wreck pieces ----
    // Adds `count` (may be negative) to the live wreck-piece count under the
    // battle's lock. Without a battle nothing happens.
    static void AddScrap(int count);
    int scrapCount() const;

    // ---- the match ----
    static engine::Routine MatchRoutine(TankGame* self);
    // The end of a PvE level, once the watch loop saw the player or the boss
    // fall: the mode's end of a life, or the boss's death.
    static engine::Routine EndLevel(TankGame* self);
    // The end of a life with the one revive of a match, or the results.
    static engine::Routine PlayerDied(TankGame* self);
    // The PvE spawn director's tick (tank_game_enemies.cpp).
    void UpdateEnemies();
    // The arena AI's tick, once the introduction is over, while the match runs
    // and the player's tank exists (tank_game_pending.cpp).
    void UpdateArena();
    const Variables& Vars() const;
    // The name of the loaded level; empty when it is not configured.
    std::string LevelName() const;
    // Samples the frame rate (every 30 frames while the player lives) and
    // judges the last five samples; `realDelta` is the frame's real time.
    void SampleFrameRate(float realDelta);

    // Engine hooks.
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    void UpdateBullets();
    // Tells the projectile pool the player's tank, the enemies and the mode.
    void BriefProjectiles();
    // The boss's death: its wreck, then the mode's next stage or results.
    static engine::Routine BossDied(TankGame* self);
    // Sparkles under `tank`, 2 below its origin, gone after their duration.
    void PlaySparkles(Vehicle* tank);

    void ConfigureGround();
    bool PlayerAlive() const;
    engine::Rigidbody2D* PlayerBody() const;
    float GroundHeight(float x, bool approximate);

  public:
    float GroundHolderY(bool local) const;

  private:
    mutable std::mutex scrapCountLock;
    int scrapCount_ = 0;
    bool groundReady_ = false;  // heights come from the level's hills
    engine::Coroutine matchRoutine_;
};

}  // namespace game
