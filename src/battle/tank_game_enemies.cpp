// The spawn director of the PvE modes: it reaps dead enemies, fills the road
// ahead of the player with groups of enemies or now and then a row of coins,
// and when the stage's kills are in and the field is clear brings on the
// boss. Each enemy runs its own routine: drive toward its preferred distance
// from the player, then aim and fire by its type's shot list.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle/modes/match_mode.h"
#include "battle/shot_prediction.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/time.h"
#include "online/tank_analytics.h"
#include "ui/music_manager.h"
#include "vehicles/enemy.h"
#include "vehicles/helicopter.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle_builder.h"
#include "vehicles/weapon_sound.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

// A group spawns its enemies in routine groups 0 to 7; a slow machine lets
// one group in eight think per frame.
constexpr int kRoutineGroups = 8;
constexpr float kBossDelay = 0.5f;
constexpr float kBossAhead = 40;
constexpr float kBossValleyReach = 10;
constexpr float kEnemyAboveGround = 2;
constexpr float kBossAboveGround = 1;
constexpr float kHelicopterAboveGround = 3;
constexpr float kCoinAboveGround = 0.5f;
// The band around distanceTarget in which a weapon of the held kinds fires.
constexpr float kHoldBand = 5;
constexpr int kAimSamples = 4;

void CountType(std::vector<int>& counts, int type, int delta) {
    if (type >= 0 && type < static_cast<int>(counts.size())) counts[type] += delta;
}

bool AimsByPrediction(BulletType type) {
    return type == BulletType::Cannon || type == BulletType::Grenade;
}

// Both alive: the enemy's vehicle and the player's tank.
struct Sides {
    Vehicle* enemy = nullptr;
    TankContainer* player = nullptr;
};

Sides SidesOf(const engine::Ref<TankGame>& game, const std::shared_ptr<Enemy>& enemy) {
    Sides s;
    if (!game || !enemy) return s;
    s.enemy = enemy->vehicleContainer.get();
    s.player = game->playerTankContainer.get();
    return s;
}

// Aim by predicting where a shot at each of four turret angles would land,
// turn the turret to the best over half the aim time, and fire only when that
// shot would land within reach of the player.
engine::Routine PredictedAttack(engine::Ref<TankGame> game, std::shared_ptr<Enemy> enemy, float m) {
    Sides s = SidesOf(game, enemy);
    if (!s.enemy || !s.player) co_return;
    const Variables::EnemyTank& type = enemy->settings;
    Vehicle* v = s.enemy;
    if (!(Vector2::Distance(v->transform().position(), s.player->transform().position()) <
          type.maxAimDistance))
        co_return;

    v->SetSpeed(m * type.speedWhileAttacking, m * std::min(1.0f, type.speedWhileAttacking));
    engine::Ref<engine::AudioSource> aimSound = v->audioSourceAimSound;
    if (aimSound) aimSound->Play();

    // A unit without a turret aims from its body and fires the way its gun points.
    engine::Ref<engine::GameObject> turret = v->turret;
    const Vector3 origin = turret ? turret->transform().position() : v->transform().position();
    const float start = turret ? turret->transform().rotation() : 0;
    const float body = v->transform().rotation();
    const float from = body - type.minAngle, to = body - type.maxAngle;
    float best = ShotPrediction::kNoHit, bestAngle = from;
    for (int k = 0; k < kAimSamples; ++k) {
        const float angle = Mathf::LerpAngle(from, to, static_cast<float>(k) / kAimSamples);
        // Enemies face left: the barrel runs along the turret's left axis.
        const float r = angle * Mathf::Deg2Rad;
        const Vector3 direction{-std::cos(r), -std::sin(r), 0};
        const float miss = ShotPrediction::PredictTrajectory(type.bullet, origin, direction, ~0);
        if (std::fabs(miss) < std::fabs(best)) {
            best = miss;
            bestAngle = angle;
        }
    }

    if (type.maxAngle != type.minAngle) {
        const float half = enemy->GetAimDuration() * 0.5f;
        if (turret) {
            for (float elapsed = 0; elapsed < half; elapsed += engine::Time::deltaTime()) {
                turret->transform().SetRotation(Mathf::LerpAngle(start, bestAngle, elapsed / half));
                co_await engine::NextFrame();
                if (!turret || !enemy->vehicleContainer) co_return;
            }
            // Fire along the angle that was judged.
            turret->transform().SetRotation(bestAngle);
        } else {
            co_await engine::WaitForSeconds(half);
        }
        co_await engine::WaitForSeconds(half);
        if (!enemy->vehicleContainer) co_return;
    }

    if (aimSound) aimSound->Stop();
    if (type.maxAimDistance > std::fabs(best)) {
        v->Shoot(true);
        co_await engine::WaitForSeconds(enemy->GetShootDuration());
        enemy->NextShot();
    }
}

// The held weapons (guns, flames, rockets, beams): come within the band
// around the preferred distance, warm up for the aim time, fire, and wait
// while the weapon runs.
engine::Routine HeldAttack(engine::Ref<TankGame> game, std::shared_ptr<Enemy> enemy) {
    Sides s = SidesOf(game, enemy);
    if (!s.enemy || !s.player) co_return;
    const Variables::EnemyTank& type = enemy->settings;
    Vehicle* v = s.enemy;
    if (v->BulletRoutine.IsRunning() || s.player->CurrentHealth <= 0) {
        co_await engine::NextFrame();
        co_return;
    }
    const float d = v->transform().position().x - s.player->transform().position().x;
    if (!(d > type.distanceTarget - kHoldBand && d < type.distanceTarget + kHoldBand)) {
        co_await engine::WaitForEndOfFrame();
        co_return;
    }
    const float m = Mathf::Sign(d);
    if (type.speedWhileAttacking != 0)
        v->SetSpeed(m * type.speedWhileAttacking, m);
    else
        v->SetSpeed(0, 0);
    if (!type.bullet.shootStartAudioName.empty())
        WeaponSound::PlayAt(type.bullet.shootStartAudioName, v->transform().position());

    co_await engine::WaitForSeconds(enemy->GetAimDuration());
    if (!enemy->vehicleContainer) co_return;
    v->Shoot(true);
    while (enemy->vehicleContainer && v->BulletRoutine.IsRunning())
        co_await engine::WaitForEndOfFrame();
}

}  // namespace

// ---------------------------------------------------------------- quota

int TankGame::GetBossKillCount(int stage) const {
    if (stage < 0) return 0;
    return Mode().BossKillCount(stage);
}

void TankGame::SetNextBossKillCount() {
    nextBossKillCount = GetBossKillCount(stagesCleared);
}

// ---------------------------------------------------------------- per frame

bool TankGame::SpawnLevelReady() {
    const Variables& vars = Vars();
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size())) return true;
    if (!spawnLevelWarned_) {
        spawnLevelWarned_ = true;
        Log::Errorf("the level {} is not configured; no enemies spawn", SelectedLevel + 1);
    }
    return false;
}

bool TankGame::FellOutOfWorld(const Vehicle* v) const {
    const engine::Vector3 p = v->transform().position();
    const float local = p.x - gameObject()->transform().position().x;
    return p.y < GroundHolderY(false) + GetGroundHeight(local, true) - kFallOutDepth;
}

void TankGame::UpdateEnemies() {
    const Variables& vars = Vars();

    // Reaping, from the last enemy to the first.
    for (int i = static_cast<int>(enemies.size()) - 1; i >= 0; --i) {
        const std::shared_ptr<Enemy> enemy = enemies[i];
        Vehicle* v = enemy ? enemy->vehicleContainer.get() : nullptr;
        if (v && v->CurrentHealth > 0 && FellOutOfWorld(v)) {
            // The ground is built only around the camera; a unit that drove
            // or was thrown off it falls for ever and would hold its place in
            // the stage's quota, so the stage could never end. It goes, and
            // the per-frame update drops it like any vanished unit.
            // Expected for a unit left far behind, so not a warning.
            engine::Log::Info("enemy \"" + enemy->settings.name +
                              "\" fell out of the world; removed");
            engine::GameObject::Destroy(v->gameObject());
            continue;
        }
        if (!v || v->CurrentHealth > 0) continue;
        DestroyVehicle(v, vars.EvaluateDeathForceFactor(v->CurrentHealth), true);
        // Ends its behaviour loop and whatever else the living unit ran.
        v->StopAllCoroutines();
        ++enemiesKilled;
        CountType(enemyCountByType, enemy->typeIndex, -1);
        enemies.erase(enemies.begin() + i);
    }

    TankContainer* player = playerTankContainer.get();
    if (!Running || !player) return;
    // Ordinary spawning: groups, or now and then a row of coins.
    if (Mode().SpawnsGroups() && (enemiesKilled < nextBossKillCount || boss) && SpawnLevelReady()) {
        const int free = vars.enemiesAliveMaxCount - static_cast<int>(enemies.size());
        if (vars.enemiesAliveMaxCount < 1 && !noEnemiesWarned_) {
            noEnemiesWarned_ = true;
            Log::Error("no enemy may be alive at once (enemiesAliveMaxCount); none spawn");
        }
        if (free >= 1 &&
            player->transform().localPosition().x > nextSpawnPosition - vars.spawnRadius()) {
            const float p = vars.GetRandomEnemySpawnOffset(nextSpawnPosition);
            nextSpawnPosition = p;
            ++spawnCount;
            // Killed plus living enemies stay within the quota.
            const int g = vars.GetRandomGroupSize(
                p, nextBossKillCount - enemiesKilled - static_cast<int>(enemies.size()));
            if (!JustSpawnedCoins && engine::Random::value() < vars.coinsInsteadOfEnemiesChance) {
                JustSpawnedCoins = true;
                SpawnCoins(p);
            } else {
                StartCoroutine(SpawnEnemies(this, std::min(g, free), p));
            }
        }
    }

    // The boss comes once the quota is in and the field is clear.
    if (enemiesKilled >= nextBossKillCount && !boss && enemies.empty()) TriggerBoss();
}

void TankGame::SpawnCoins(float pos) {
    const Variables& vars = Vars();
    if (!coinTemplate) {
        if (!coinTemplateWarned_) {
            coinTemplateWarned_ = true;
            Log::Error("the battle has no coin template; coin rows stay empty");
        }
        return;
    }
    for (int i = 0; i < vars.coinGroupSize; ++i) {
        const float x = pos + vars.coinExtraSpacing * static_cast<float>(i);
        const Vector3 at{x, GetGroundHeight(x, true) + GroundHolderY(true) + kCoinAboveGround, 0};
        CopyTemplate(coinTemplate.get(), coinParent.get(), at);
    }
}

// ---------------------------------------------------------------- spawning

Vehicle* TankGame::MakeEnemyVehicle(const std::shared_ptr<Enemy>& enemy, Vector3 localPosition) {
    const Variables& vars = Vars();
    const Variables::EnemyTank& type = enemy->settings;
    Vehicle* v = VehicleBuilder::Instantiate(type.vehicleTemplate, gameObject(),
                                             transform().TransformPoint(localPosition));
    if (!v) {
        Log::Errorf("the enemy \"{}\" has no usable template \"{}\"", type.name,
                    type.vehicleTemplate);
        return nullptr;
    }
    v->transform().SetLocalPosition(localPosition);
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
        v->SetHat(vars.levels[SelectedLevel].hat);
    v->BulletDef = type.bullet;
    v->BulletTypeIndex = enemy->typeIndex + static_cast<int>(vars.tanks.size());
    v->Enemy = enemy;
    if (SelectedLevel >= 0 && SelectedLevel < static_cast<int>(vars.levels.size()))
        v->SetDustColors(vars.levels[SelectedLevel].dustColors);
    enemy->vehicleContainer = v;
    // The strength of the stage it was born in.
    TankProgression::Stats stats = type.stats;
    stats.damage *= stageDifficultyMultiplier;
    stats.health *= stageDifficultyMultiplier;
    v->SetStats(stats);
    return v;
}

engine::Routine TankGame::SpawnEnemies(TankGame* selfRaw, int enemyCount, float pos) {
    engine::Ref<TankGame> self = selfRaw;
    for (int i = 0; i < enemyCount && self; ++i) {
        self->JustSpawnedCoins = false;
        self->enemyCounter %= kRoutineGroups;
        const int group = self->enemyCounter;
        const Variables& vars = self->Vars();
        if (vars.enemies.empty() || !self->SpawnLevelReady() ||
            vars.levels[SelectedLevel].spawnRegions.empty()) {
            if (!self->noEnemiesWarned_) {
                self->noEnemiesWarned_ = true;
                Log::Errorf("level {} has no enemy types to spawn", SelectedLevel + 1);
            }
            co_return;
        }

        auto enemy = std::make_shared<Enemy>();
        const auto [type, index] =
            vars.GetRandomEnemy(self->enemiesSpawned, self->enemyCountByType);
        enemy->settings = *type;
        enemy->typeIndex = index;
        CountType(self->enemyCountByType, index, 1);

        const float x = pos + vars.extraTankSpacing() * static_cast<float>(i);
        const Vector3 at{
            x, GetGroundHeight(x, true) + self->GroundHolderY(true) + kEnemyAboveGround, 0};
        if (Vehicle* v = self->MakeEnemyVehicle(enemy, at)) {
            v->LogicRoutine = v->StartCoroutine(EnemyLogic(self.get(), enemy, group));
            self->enemies.push_back(enemy);
            ++self->enemiesSpawned;
            self->Mode().EnemySpawned(*self);
        } else {
            CountType(self->enemyCountByType, index, -1);
        }

        co_await engine::NextFrame();
        if (!self) co_return;
        ++self->enemyCounter;
    }
}

// ---------------------------------------------------------------- the boss

void TankGame::TriggerBoss() {
    auto record = std::make_shared<Enemy>();
    boss = record;
    if (screens.showOtherThanBoss) screens.showOtherThanBoss(false);
    float x = 0;
    if (TankContainer* player = playerTankContainer.get()) {
        player->SetSpeed(0, 0);
        player->Shoot(false);
        x = player->transform().localPosition().x;
    }
    StartCoroutine(SpawnBossRoutine(this, record, x));
}

engine::Routine TankGame::SpawnBossRoutine(TankGame* selfRaw, std::shared_ptr<Enemy> record,
                                           float fallbackX) {
    engine::Ref<TankGame> self = selfRaw;
    co_await engine::WaitForSeconds(kBossDelay);
    // A new match or stage may have taken the record's place meanwhile.
    if (self && self->boss == record) self->SpawnBoss(record, fallbackX);
}

int TankGame::FallbackBossType() const {
    const Variables& vars = Vars();
    const int t = vars.firstLevelBossIndex;
    return t >= 0 && t < static_cast<int>(vars.enemies.size()) ? t : 0;
}

int TankGame::NextBossType() {
    if (Vars().enemies.empty()) return -1;
    return Mode().NextBossType(*this);
}

int TankGame::LevelBossType() {
    const Variables& vars = Vars();
    const int fallback = FallbackBossType();
    int type = fallback;
    if (PlayerDataManager::IsFirstTimeUser) {
        TankAnalytics::FirstLevelBossStarted();
    } else if (!SpawnLevelReady() || vars.levels[SelectedLevel].bosses.empty()) {
        Log::Warningf("level {} has no bosses; sending boss {}", SelectedLevel + 1, fallback);
    } else {
        try {
            type = vars.GetRandomBoss(lastBoss).second;
        } catch (const std::out_of_range&) {
            Log::Warningf("level {} names a boss that does not exist; sending boss {}",
                          SelectedLevel + 1, fallback);
        }
    }
    MusicManager::SetToBossMusic();
    return type;
}

void TankGame::SpawnBoss(const std::shared_ptr<Enemy>& record, float fallbackX) {
    const Variables& vars = Vars();
    TankContainer* player = playerTankContainer.get();
    float x = (player ? player->transform().localPosition().x : fallbackX) + kBossAhead;
    // Into the deepest valley close by, where it cannot be shot from above at once.
    const Vector2* valley = nullptr;
    for (const Vector2& m : aiSamplePointMinima())
        if (std::fabs(m.x - x) <= kBossValleyReach && (!valley || m.y < valley->y)) valley = &m;
    if (valley && std::fabs(valley->x - x) < kBossValleyReach) x = valley->x;

    const int type = NextBossType();
    if (type < 0) {
        Log::Error("there are no enemy types; no boss comes");
        return;
    }
    record->settings = vars.enemies[type];
    record->typeIndex = type;
    lastBoss = type;
    CountType(enemyCountByType, type, 1);

    const float ground = GetGroundHeight(x, false) + GroundHolderY(true);
    Vehicle* v = MakeEnemyVehicle(record, {x, ground + kBossAboveGround, 0});
    if (!v) {
        CountType(enemyCountByType, type, -1);
        return;
    }
    if (dynamic_cast<Helicopter*>(v))
        v->transform().SetLocalPosition({x, ground + kHelicopterAboveGround, 0});
    v->LogicRoutine = v->StartCoroutine(EnemyLogic(this, record, 0));
    StartCoroutine(events.OnBossIntro(this, record.get()));
}

// ---------------------------------------------------------------- behaviour

float TankGame::EnemyDriveMovement(const Variables::EnemyTank& type, float enemyX, float playerX) {
    if (!(type.distanceTarget > 0)) return 1;
    if (playerX > enemyX) return type.getBackToPlayerAfterPassing ? -1.0f : 1.0f;
    const float gap = enemyX - playerX;
    if (gap < type.distanceTarget - 1) return -1;
    if (gap < type.distanceTarget + 1) return type.speedWhileAttacking > 0 ? -1.0f : 0.0f;
    return 1;
}

engine::Routine TankGame::EnemyLogic(TankGame* selfRaw, std::shared_ptr<Enemy> enemy, int group) {
    engine::Ref<TankGame> self = selfRaw;
    if (!enemy) co_return;
    while (self && enemy->vehicleContainer) {
        Vehicle* v = enemy->vehicleContainer.get();
        TankContainer* player = self->playerTankContainer.get();
        // Nothing to fight: keep the last movement.
        if (!player || player->CurrentHealth <= 0) {
            co_await engine::NextFrame();
            continue;
        }
        if (self->IsLowEndDevice && self->boss != enemy &&
            engine::Time::frameCount() % kRoutineGroups != group) {
            co_await engine::NextFrame();
            continue;
        }

        const Variables::EnemyTank& type = enemy->settings;
        const float m = EnemyDriveMovement(type, v->transform().localPosition().x,
                                           player->transform().localPosition().x);
        v->SetSpeed(v->Stats().acceleration * m, m);

        if (type.hasToBeSeenBeforeAttacks && !enemy->hasBeenInView) {
            const Variables& vars = self->Vars();
            if (std::fabs(v->transform().position().x - player->transform().position().x) <
                vars.screenWidth + vars.cameraOffset)
                enemy->hasBeenInView = true;
            co_await engine::NextFrame();
            continue;
        }
        co_await engine::WaitForSeconds(enemy->GetMoveDuration());
        if (!self || !enemy->vehicleContainer) co_return;

        if (AimsByPrediction(type.bullet.type)) {
            co_await PredictedAttack(self, enemy, m);
            co_await engine::NextFrame();
        } else {
            co_await HeldAttack(self, enemy);
        }
    }
}

}  // namespace game
