// What the battle does when a vehicle dies and when a PvE match ends: the
// score, coins and experience of a kill, the wreck and its fade-out, the end
// of a life or a stage with the one revive of a match, the results, and the
// healing and invincibility routines.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "battle/battle_template.h"
#include "battle/modes/match_mode.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "online/platform_manager.h"
#include "online/tank_analytics.h"
#include "sdk/tarvok_analytics_manager.h"
#include "ui/audio_map.h"
#include "ui/play_on_collision.h"
#include "vehicles/booster_behaviour.h"
#include "vehicles/chain.h"
#include "vehicles/enemy.h"
#include "vehicles/scrap.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

// Live wreck pieces up to which a wreck breaks up fully, and up to which its
// pieces fade at their first touch; beyond, they fade at once.
constexpr int kFullScrapBelow = 24;
constexpr int kFadeOnCollisionBelow = 42;
// Black smoke only while the field is not crowded.
constexpr size_t kSmokeBelowEnemies = 6;
// Seconds between the explosion and the vehicle's own death sound.
constexpr float kDeathSoundDelay = 0.3f;
// Added to the boss's position on a revive, so that the player does not come back right beside it.
const Vector3 kBossMoveOnRevive{40, 15, 0};
// The revived tank appears this far ahead of where the old one fell, and kRespawnAbove higher, so
// that it drops onto the ground.
constexpr float kRespawnAhead = 5;
constexpr float kRespawnAbove = 2;
constexpr float kSparklesBelow = 2;
constexpr float kAfterBossSeconds = 1.5f;

// Without an AudioMap there is no mixer group to pass, and the null map is handed on to
// PlayClipAt.
void PlayEffect(std::string_view name, Vector3 position, float delay = 0) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(map, name, position, map ? map->effectsMixerGroup() : nullptr, delay);
}

}  // namespace

// A level index outside the list gives an empty name instead of reading past the end.
std::string TankGame::LevelName() const {
    const Variables& vars = Vars();
    const int level = SelectedLevel;
    return level >= 0 && level < static_cast<int>(vars.levels.size()) ? vars.levels[level].name
                                                                      : std::string();
}

engine::GameObject* TankGame::CopyTemplate(engine::GameObject* templ, engine::GameObject* parent,
                                           Vector3 localPosition) {
    return BattleTemplate::Copy(templ, parent, localPosition);
}

// ---------------------------------------------------------------- score

void TankGame::AddScore(Vehicle* vehicle) {
    // Vehicles with no Enemy attached, such as the player's own tank, earn nothing, which lets
    // DestroyVehicle call this for whatever dies.
    if (!vehicle || !vehicle->Enemy) return;
    // The match mode turns the enemy's score reward into coins and score. An empty result means
    // that this kill pays nothing, but the save is still requested.
    const auto reward = Mode().RewardFor(*this, vehicle->Enemy->settings.scoreReward);
    if (!reward) {
        TankPrefs::SaveAtEndOfFrame();
        return;
    }
    const int coins = reward->coins, gain = reward->score;
    if (screens.animateGameCoins) screens.animateGameCoins(coins, &vehicle->transform());
    AddCoins(coins, false, false);
    score += gain;
    events.OnScoreAdded(gain);
    // Score and experience grow by the same gain. ExitLevel builds on this when it subtracts the
    // score from the experience: 1200 less a score of 200 hands the end screen 1000.
    PlayerDataManager::AddXP(gain);
    TankPrefs::SaveAtEndOfFrame();
}

// ---------------------------------------------------------------- wrecks

void TankGame::DestroyVehicle(Vehicle* vehicle, float forceFactor, bool fadeAway) {
    // Turns a vehicle into a wreck but leaves its object in place. With fadeAway the wreck joins
    // destroyedVehicles; without it the caller has to remove it, as PlayerDied does before it
    // spawns the new tank.
    if (!vehicle) return;
    const Variables& vars = Vars();

    // 1
    AddScore(vehicle);

    // 2
    vehicle->PreDestroy();
    // Firing, flames and the aiming sound are stopped first, so that the wreck does not go on
    // shooting while it is taken apart.
    if (vehicle->BulletRoutine.IsRunning()) vehicle->StopCoroutine(vehicle->BulletRoutine);
    if (vehicle->FlameRoutine.IsRunning()) vehicle->StopCoroutine(vehicle->FlameRoutine);
    if (engine::AudioSource* aim = vehicle->audioSourceAimSound.get()) aim->Stop();
    vehicle->DisableAliveStuff();

    // 3
    if (vehicle->torso) vehicle->torso->SetActive(false);
    if (engine::GameObject* ragdoll = vehicle->driverRagdoll.get()) {
        // The camera follows the driver of the player's tank, so the view stays with the thrown
        // body and not with the wreck.
        if (vehicle == playerTankContainer.get()) {
            cameraFollowTransform = ragdoll;
            ragdoll->AddComponent<PlayOnCollision>("bodyThud");
        }
        // Moved under the battle object, keeping its place in the world, so that the body no
        // longer moves with the wreck or goes away with it. Whoever removes the vehicle must
        // therefore destroy the ragdoll separately.
        ragdoll->SetParent(gameObject(), true);
        ragdoll->SetActive(true);
        if (engine::Rigidbody2D* body = vehicle->ragdollRigidbody.get())
            body->AddForce(
                Vector2{static_cast<float>(engine::Random::Range(-50, 50)), 100} * forceFactor,
                engine::ForceMode2D::Impulse);
    }

    // 4
    for (auto& joint : vehicle->topJoints)
        if (joint) engine::GameObject::Destroy(joint.get());
    for (auto& joint : vehicle->wheelJoints)
        if (joint) engine::GameObject::Destroy(joint.get());

    // 5
    for (auto& ref : vehicle->rigidbodies) {
        engine::Rigidbody2D* body = ref.get();
        // Bodies that are not simulated are passed over, since a push has no effect on them.
        if (!body || !body->simulated()) continue;
        const float r1 = engine::Random::value(), r2 = engine::Random::value();
        const float r3 = engine::Random::value(), r4 = engine::Random::value();
        // Sideways the factor runs from -0.7 to 0.3, so pieces fly mostly to the left. Upwards it
        // runs from 0.25 to 0.75, so the y part keeps the sign of tankDeathForce.y.
        const Vector2 force = Vector2{(r1 - 0.7f) * vars.tankDeathForce.x,
                                      (r2 + 0.5f) * 0.5f * vars.tankDeathForce.y} *
                              forceFactor;
        // The push acts at a random point around the body, up to tankDeathForceOffset away, so the
        // pieces spin as well as fly.
        const float theta = r4 * 2 * std::numbers::pi_v<float>;
        const Vector2 at = body->position() + Vector2{std::cos(theta), std::sin(theta)} *
                                                  (r3 * vars.tankDeathForceOffset);
        body->AddForceAtPosition(force, at);
    }

    // 6
    for (auto& c : vehicle->playOnCollisions)
        if (c) c->SetEnabled(true);
    // Colliders and sprites both move to "Scrap", one for physics and the other for drawing order,
    // so the wreck no longer counts as a vehicle in either.
    const int scrapLayer = engine::LayerMask::NameToLayer("Scrap");
    for (auto& c : vehicle->collider2Ds)
        if (c) c->gameObject()->SetLayer(scrapLayer);
    for (auto& s : vehicle->spriteRenderers)
        if (s) s->SetSortingLayerName("Scrap");
    if (vehicle->healthBarBase) vehicle->healthBarBase->SetActive(false);

    // 7
    if (enemies.size() < kSmokeBelowEnemies)
        for (auto& smoke : vehicle->blackSmoke)
            if (smoke) smoke->Play();

    // 8
    const Vector3 position = vehicle->transform().position();
    PlayEffect("tankDestroyed", position);
    PlayEffect("tankExplodes", position);
    for (auto& p : vehicle->explosionParticles)
        if (p) p->Play();
    // The sound plays after a delay, by which time the wreck may be gone. The Ref is checked then,
    // where a plain pointer could dangle.
    engine::Ref<Vehicle> later(vehicle);
    Delay(kDeathSoundDelay, [later] {
        if (Vehicle* v = later.get()) PlayEffect(v->deathSound, v->transform().position());
    });

    // 9
    if (AudioMap* map = AudioMap::instance())
        if (const auto* burning = map->GetList("tankBurning"); burning && !burning->empty())
            if (auto* source = vehicle->GetComponentInChildren<engine::AudioSource>())
                AudioMap::PlayClip(burning->front(), source);

    // 10
    for (auto& chain : vehicle->chains)
        if (chain) engine::GameObject::Destroy(chain->gameObject());

    // 11
    ScrapMode mode;
    // Low-end devices take the middle mode whatever the count. Elsewhere 23 live pieces still give
    // Normal, 24 to 41 FadeOnCollision, and 42 or more FadeImmediate.
    if (IsLowEndDevice)
        mode = ScrapMode::FadeOnCollision;
    else if (scrapCount_ < kFullScrapBelow)
        mode = ScrapMode::Normal;
    else if (scrapCount_ < kFadeOnCollisionBelow)
        mode = ScrapMode::FadeOnCollision;
    else
        mode = ScrapMode::FadeImmediate;
    vehicle->DetachScraps(vehicle->gameObject(), forceFactor, mode);

    // 12: a wreck cuts no more.
    if (auto* saw = vehicle->gameObject()->GetComponentInChildren<CircleSaw>(true))
        engine::GameObject::Destroy(saw->gameObject());

    // 13
    if (fadeAway) destroyedVehicles.emplace_back(vehicle);
}

// Waits, fades the wreck and removes it. The vehicle may be destroyed during any wait, for
// instance by a level change, so the Ref is tested again after each one.
engine::Routine TankGame::FadeVehicleOut(TankGame* self, engine::Ref<Vehicle> vehicle) {
    if (!vehicle) co_return;
    const Variables& vars = self->Vars();
    // One tint over the whole wreck, crew included, on top of each part's own.
    struct Part {
        engine::Ref<engine::SpriteRenderer> sprite;
        // The colour before fading. The tint is multiplied with this and not with the current
        // colour, otherwise the fade would compound from frame to frame.
        engine::Color own;
    };
    std::vector<Part> parts;
    // Collected before the first wait, ragdoll included, so the same sprites are faded from start
    // to end.
    for (auto* list : {&vehicle->spriteRenderers, &vehicle->ragdollRenderers})
        for (auto& s : *list)
            if (s) parts.push_back({s, s->color()});

    co_await engine::WaitForSeconds(vars.enemyScrapDuration);
    if (!vehicle) co_return;
    for (auto& smoke : vehicle->blackSmoke)
        if (smoke) smoke->Stop();
    const float length = vars.enemyScrapFadeOutTime;
    // At half of the fade time the tint lies halfway between white and Transparent. A length of
    // zero skips the loop, so t / length never divides by zero, and the wreck is removed at once.
    for (float t = 0; t < length; t += engine::Time::deltaTime()) {
        const engine::Color tint =
            engine::Color::Lerp(engine::Color::white(), Variables::Transparent, t / length);
        for (auto& p : parts)
            if (p.sprite) p.sprite->SetColor(p.own * tint);
        co_await engine::NextFrame();
        if (!vehicle) co_return;
    }
    // The smoke lingers a little beyond the wreck.
    for (auto& smoke : vehicle->blackSmoke) {
        engine::ParticleSystem* ps = smoke.get();
        if (!ps) continue;
        engine::GameObject* obj = ps->gameObject();
        // Taken off the wreck so that it survives the destruction below. With a smoke duration of
        // 5 and a fade of 2 it has 3 seconds left; a shorter smoke is clamped to 0.
        obj->SetParent(self->gameObject(), true);
        obj->transform().SetLocalScale({1, 1, 1});
        engine::GameObject::Destroy(obj, std::max(0.0f, ps->main().duration - length));
    }
    // The ragdoll no longer hangs under the vehicle, so it needs its own Destroy.
    if (vehicle->driverRagdoll) engine::GameObject::Destroy(vehicle->driverRagdoll.get());
    engine::GameObject::Destroy(vehicle->gameObject());
}

// ---------------------------------------------------------------- end of a level

engine::Routine TankGame::EndLevel(TankGame* self) {
    // Cleared before either ending is handled; a revive in PlayerDied sets it again.
    Running = false;
    // A tank destroyed outright (a kill zone) counts as fallen.
    TankContainer* player = self->playerTankContainer.get();
    // The player's fall is tested first, so if tank and boss die together the match goes the way
    // of a death and BossDied does not run.
    if (!player || player->CurrentHealth <= 0) {
        co_await self->Mode().PlayerDied(self);
        co_return;
    }
    if (self->boss && self->boss->vehicleContainer &&
        self->boss->vehicleContainer->CurrentHealth <= 0)
        co_await BossDied(self);
}

// Wrecks the tank, waits for the game-end event, then either leaves the level or revives the
// player. The respawn point is worked out before the wait, while the fallen tank can still be
// asked for its position.
engine::Routine TankGame::PlayerDied(TankGame* self) {
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    const Variables& vars = self->Vars();

    // 1
    self->RemovePlayerControllers();
    Vector3 respawn;
    if (TankContainer* dead = self->playerTankContainer.get()) {
        respawn = dead->transform().position() + Vector3{kRespawnAhead, 0, 0};
        self->DestroyVehicle(dead, vars.EvaluateDeathForceFactor(dead->CurrentHealth), false);
    } else {
        // Nothing left of the tank: come back on the ground where the camera is.
        const float x = self->cameraContainer ? self->cameraContainer->transform().position().x : 0;
        // With the tank gone, the height comes from the approximate ground height plus the ground
        // holder's world height, so the new tank does not start below the surface.
        respawn = {x, GetGroundHeight(x, true) + self->GroundHolderY(false), -0.5f};
    }
    if (PlayerDataManager::IsFirstTimeUser) TankAnalytics::FirstLevelDied();

    // 2
    co_await self->events.OnGameEnd(self, mode);

    // 3
    if (!self->ReviveUsed || self->AllLivesUsed) {
        // Both flags are read after OnGameEnd has finished. AllLivesUsed is set on the first
        // revive below, so a second death ends here whatever ReviveUsed says.
        TankAnalytics::ReviveDeclined();
        self->ExitLevel(false);
        co_return;
    }

    // 4
    if (PlayerDataManager::IsFirstTimeUser) TankAnalytics::FirstLevelRevived();
    Running = true;
    self->AllLivesUsed = true;
    // Between a boss's trigger and its arrival there is a boss without a vehicle.
    if (self->boss && self->boss->vehicleContainer) {
        // A boss at (100, 0) moves to (140, 15).
        engine::Transform& t = self->boss->vehicleContainer->transform();
        t.SetPosition(t.position() + kBossMoveOnRevive);
    }
    for (auto& e : self->enemies) {
        if (!e) continue;
        if (e->vehicleContainer) engine::GameObject::Destroy(e->vehicleContainer->gameObject());
        // The cleared enemies no longer count against their type's spawn limit.
        if (e->typeIndex >= 0 && e->typeIndex < static_cast<int>(self->enemyCountByType.size()))
            --self->enemyCountByType[e->typeIndex];
    }
    // Emptied after the loop, because the loop still needs the entries for their vehicles and type
    // counters.
    self->enemies.clear();
    if (TankContainer* dead = self->playerTankContainer.get())
        engine::GameObject::Destroy(dead->gameObject());

    // 5
    self->playerTankContainer = self->SpawnLocalPlayer(respawn + Vector3{0, kRespawnAbove, 0});
    TankContainer* fresh = self->playerTankContainer.get();
    self->SetPlayerBooster();
    if (!fresh) co_return;
    fresh->BlinkHealth = true;

    // 6
    const float full = fresh->Stats().health;
    // Starts at a hundredth of the restored health and lets the routine add the rest. With 200
    // full health and a restore of 0.5 that is 1 at once and 99 over about a second. The start
    // must be above zero, because GiveHealthToPlayer gives up on a tank with no health.
    fresh->CurrentHealth = full * 0.01f * vars.reviveHealthRestore;
    self->StartCoroutine(
        GiveHealthToPlayer(self, fresh, full * vars.reviveHealthRestore - fresh->CurrentHealth));
    // One second, about as long as the healing takes, so the tank is not shot while it has almost
    // no health.
    self->StartCoroutine(PlayerInvincible(self, 1));

    // 7
    const Vector3 at = fresh->transform().position();
    PlayEffect("revive", at);
    PlayEffect("levelStart", at);
    self->PlaySparkles(fresh);
    // Brings the camera back from the old ragdoll, using the tank's own follow point if it has
    // one.
    self->cameraFollowTransform =
        fresh->cameraFollowTransform ? fresh->cameraFollowTransform.get() : fresh->gameObject();
}

// Expects a boss with a vehicle, which EndLevel checks before calling. The mode's hooks run around
// the wrecking in a fixed order: BossKilled before it, BossWrecked after it, BossGone once the
// boss is cleared, and AfterBoss after the pause.
engine::Routine TankGame::BossDied(TankGame* self) {
    const MatchMode& rules = self->Mode();
    const Variables& vars = self->Vars();
    // A shared copy keeps the boss's data alive after self->boss is cleared below.
    std::shared_ptr<Enemy> info = self->boss;
    engine::Ref<Vehicle> vehicle = info->vehicleContainer;

    // 1, 2
    rules.BossKilled(*self, *info);

    // 3
    self->cameraFollowTransform = vehicle->gameObject();
    if (vehicle->LogicRoutine) vehicle->StopCoroutine(vehicle->LogicRoutine);
    PlatformManager::ReportAchievement(info->settings.achievement);
    vehicle->SetHealthBar(nullptr, nullptr, false);
    // Read before the vehicle is wrecked and pushed about, so BossWrecked gets the place where the
    // boss fell.
    const Vector3 diedAt = vehicle->transform().localPosition();
    self->DestroyVehicle(vehicle.get(), vars.EvaluateDeathForceFactor(vehicle->CurrentHealth),
                         true);
    vehicle->StopAllCoroutines();
    // Frees the boss's place in the count of its type, as PlayerDied does for cleared enemies.
    if (info->typeIndex >= 0 && info->typeIndex < static_cast<int>(self->enemyCountByType.size()))
        --self->enemyCountByType[info->typeIndex];

    // 4
    rules.BossWrecked(*self, diedAt);

    // 5
    self->boss = nullptr;
    if (self->screens.showBossPanel) self->screens.showBossPanel(false);
    rules.BossGone(*self);

    // 6
    co_await engine::WaitForSeconds(kAfterBossSeconds);
    co_await rules.AfterBoss(self);
}

// Closes the level for both outcomes: reports the session, records the score and opens the end
// screen.
void TankGame::ExitLevel(bool bossDefeated) {
    const MatchMode& rules = Mode();

    // 1
    if (rules.TimesLevel()) TarvokAnalyticsManager::LogEventLevelTime();
    TankAnalytics::ReportGameSessionLength(engine::Time::time() - playStartTime);

    // 2
    TankContainer* player = playerTankContainer.get();
    // The same test for a fallen player as in EndLevel. A tank that is gone altogether is reported
    // with an empty killer name.
    if (!player || player->CurrentHealth <= 0) {
        Vehicle* killer = player ? player->LastDamageDealer.get() : nullptr;
        TankAnalytics::PlayerGotKilled(killer ? killer->gameObject()->name() : std::string(),
                                       playerTank ? playerTank->name : std::string(), LevelName(),
                                       stagesCleared, score, coinsGotten);
        if (!ingameCameras.empty() && ingameCameras.front())
            PlayEffect("ownTankDestroyed", ingameCameras.front()->transform().position());
    }

    // 3
    const int xp = PlayerDataManager::GetXP();
    if (screens.hideGameMenu) screens.hideGameMenu();

    // 4
    int highscore = 0;
    if (const auto id = rules.BestScoreId()) {
        // The stored score must be read before the new one is set, otherwise the end screen would
        // get this match's score as the old highscore.
        highscore = PlayerDataManager::GetLeaderboardScore(*id);
        PlayerDataManager::SetLeaderboardScore(*id, score);
    }

    // 5
    if (screens.showGameEndPvE)
        screens.showGameEndPvE(highscore, xp - score, score, coinsGotten, bossDefeated);

    // 6
    if (PlayerDataManager::IsFirstTimeUser) {
        if (bossDefeated) TankAnalytics::FirstLevelBossDefeated();
        TankAnalytics::FirstLevelFinished();
    }
}

// ---------------------------------------------------------------- healing

void TankGame::GivePlayerHealth(TankContainer* player, float percentage) {
    // Works through the battle instance, so it does nothing when no battle exists.
    TankGame* game = instance.get();
    if (!player || !game) return;
    // Despite its name, percentage is a fraction: 0.5 on a tank with 200 full health heals 100.
    // The routine runs on the battle and holds the tank by Ref, so losing the tank ends it
    // cleanly.
    game->StartCoroutine(GiveHealthToPlayer(game, player, player->Stats().health * percentage));
    PlayEffect("revive", player->transform().position());
    game->PlaySparkles(player);
}

// Spreads the healing over about one second of physics steps. At a step of 0.02, healing 100 adds
// 2 per step for 50 steps.
engine::Routine TankGame::GiveHealthToPlayer(TankGame*, engine::Ref<TankContainer> player,
                                             float health) {
    // Never more than `health` in all, however the steps add up.
    float t = 0, given = 0;
    while (t < 1 && given < health) {
        co_await engine::WaitForFixedUpdate();
        TankContainer* p = player.get();
        // A tank gone or dead again is not healed back to life.
        if (!p || p->CurrentHealth <= 0) co_return;
        const float step = engine::Time::fixedDeltaTime();
        // The last portion is cut to what is still owed, so a step that does not divide one second
        // evenly cannot overpay.
        const float add = std::min(health * step, health - given);
        given += add;
        // Capped at full health. The part cut off still counts as given, so a nearly full tank
        // loses the surplus.
        p->CurrentHealth = std::min(p->CurrentHealth + add, p->Stats().health);
        t += step;
        // Float steps may fall a hair short of 1.
        if (1 - t < 1e-4f) break;
    }
}

// The flag reaches the projectiles through BriefProjectiles, which copies it into the pool.
engine::Routine TankGame::PlayerInvincible(TankGame* self, float seconds) {
    self->playerInvincible = true;
    co_await engine::WaitForSeconds(seconds);
    self->playerInvincible = false;
}

void TankGame::PlaySparkles(Vehicle* tank) {
    if (!tank) return;
    // Hung under the tank, two units below its origin, so the sparkles travel with it.
    engine::GameObject* sparkles =
        CopyTemplate(sparkleTemplate.get(), tank->gameObject(), {0, -kSparklesBelow, 0});
    if (!sparkles) return;
    float duration = 0;
    for (auto* ps : sparkles->GetComponentsInChildren<engine::ParticleSystem>()) {
        ps->Play(false);
        // The longest of the systems decides when the copy is destroyed, so none is cut off before
        // its duration is over.
        duration = std::max(duration, ps->main().duration);
    }
    engine::GameObject::Destroy(sparkles, duration);
}

}  // namespace game
