// The booster use routine (what each kind spawns, from the vehicle that used
// it), the battle's entry point for computer tanks, and the shield seams the
// projectiles, blasts and weapons call.
#include <cmath>

#include "battle/battle_template.h"
#include "battle/booster_effects.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "online/tank_analytics.h"
#include "ui/audio_map.h"
#include "vehicles/bullet.h"
#include "vehicles/health_pack.h"
#include "vehicles/impact.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle.h"
#include "vehicles/weapon.h"

namespace game {

using engine::GameObject;
using engine::LayerMask;
using engine::Vector2;
using engine::Vector3;

namespace {

// Each shell of a row appears this far above the row's start point, and the spacings below are
// added once per shell along the row.
constexpr float kRowHeight = 7.5f;
constexpr float kAirstrikeInterval = 0.25f, kAirstrikeSpacing = 2;
constexpr float kNapalmInterval = 0.1f, kNapalmSpacing = 2.5f;
constexpr float kBurningSoundAfter = 2, kBurningFadeAfter = 4;
constexpr float kRepairKitHeight = 10;
constexpr float kEnemyMineHiddenAfter = 2;

// A copy of a battle template, or of what `build` makes when there is none.
GameObject* Spawn(const engine::Ref<GameObject>& templ, GameObject* parent, Vector3 localPosition,
                  GameObject* (*build)(GameObject*)) {
    // Callers that parent to the battle pass the world point minus the battle's position, since
    // the position here is local. A built object gets its place before it is switched on, so it
    // does not become active at the parent's origin first.
    if (templ) return BattleTemplate::Copy(templ.get(), parent, localPosition);
    GameObject* obj = build(parent);
    obj->transform().SetLocalPosition(localPosition);
    obj->SetActive(true);
    return obj;
}

// One shell of a row: its record joins the live list, so the battle flies it
// and resolves its contact like any other.
std::shared_ptr<Bullet> Launch(TankGame& game, Vehicle& v, GameObject* shell, float damage,
                               float hitForce, float impulse) {
    // The record is shared: the pool's live list and the shell's own container hold the same
    // Bullet, so a change made through one is seen through the other. Without a pool the shell
    // still gets its push and its record, but is not in any live list.
    auto record = std::make_shared<Bullet>();
    record->transform = shell;
    record->owner = v.gameObject();
    record->damage = damage;
    record->startX = shell->transform().position().x;
    record->cacheIndex = -1;
    record->hitMask = v.hitMask;
    record->explodeDelayed = false;
    record->definition = BulletDefinition{};
    record->definition.damageRange = 10;
    record->definition.hitForce = hitForce;
    record->definition.bulletGravityScale = 1;
    if (ProjectilePool* pool = game.projectiles.get()) pool->bullets.push_back(record);
    // The push follows the vehicle's axis and not the shell's, because the callers have already
    // turned the shell by 90 degrees.
    if (auto* body = shell->GetComponent<engine::Rigidbody2D>())
        body->AddForce(v.transform().right() * impulse, engine::ForceMode2D::Impulse);
    if (auto* container = shell->GetComponent<BulletContainer>()) container->Bullet = record;
    return record;
}

// Arena allies count only in the two-versus-two mode; in the others just the player's own tank
// does, whatever the ally list holds.
bool IsPlayersSide(const TankGame& game, const Vehicle& v) {
    if (game.playerTankContainer.get() == &v) return true;
    if (PlayerDataManager::SelectedGameMode != GameMode::Arena2v2) return false;
    for (const auto& ally : game.arenaAllies)
        if (ally.get() == &v) return true;
    return false;
}

// The audio source is put on the first camera once and then reused, so a second napalm restarts
// the sound on the same source. With no camera the call quietly does nothing.
void PlayBurning(TankGame& game) {
    if (game.ingameCameras.empty() || !game.ingameCameras[0]) return;
    GameObject* cam = game.ingameCameras[0]->gameObject();
    auto* source = cam->GetComponent<engine::AudioSource>();
    if (!source) source = cam->AddComponent<engine::AudioSource>();
    if (AudioMap* map = AudioMap::instance()) {
        source->SetOutputAudioMixerGroup(map->effectsMixerGroup());
        AudioMap::PlayAndFadeOut((*map)["tankBurning"], source, kBurningFadeAfter);
    }
}

}  // namespace

// Runs one use of a booster from start to end. The vehicle comes in as a weak handle held by the
// coroutine, since the rows suspend between shells: the raw pointer v is good only up to the first
// co_await, and after that the handle has to be asked again.
engine::Routine TankGame::BoosterRoutine(engine::Ref<Vehicle> vehicle) {
    TankGame* game = instance.get();
    Vehicle* v = vehicle.get();
    if (!game || !v) co_return;
    // Taken as a copy, so a row that is still launching keeps its type and value even if the
    // vehicle's Booster changes meanwhile.
    const ::game::Booster booster = v->Booster;
    if (game->playerTankContainer.get() == v) TankAnalytics::BoosterUsed(booster.id);
    const Variables& vars = game->Vars();
    GameObject* battle = game->gameObject();
    const bool left = v->gameObject()->layer() == LayerMask::NameToLayer("PlayerTank");
    // Tanks on the PlayerTank layer build their rows towards +x, all others towards -x. With right
    // at (1, 0), a player tank at x = -6 starts its row at -4, and an opponent at x = 6 starts at
    // 4.
    const float dir = left ? 1.0f : -1.0f;
    const Vector2 right = v->transform().right();
    const Vector3 pos = v->transform().position() + Vector3{right.x, right.y, 0} * (2 * dir);

    switch (booster.type) {
        case BoosterGameplayType::Airstrike: {
            // Missile i hangs 2 * i units further along: for a row starting at x = -4 going right,
            // the missiles appear at -4, -2, 0 and so on, a quarter of a second apart.
            for (int i = 0; i < vars.airstrikeMissileCount; ++i) {
                // A tank removed meanwhile launches no more of its row; those in flight fly on.
                Vehicle* owner = vehicle.get();
                if (!owner || !instance) co_return;
                Vector3 at = pos + Vector3{kAirstrikeSpacing * i * dir, kRowHeight, 0};
                GameObject* missile =
                    Spawn(game->airstrikeMissileTemplate, battle,
                          at - battle->transform().position(), &BuildAirstrikeMissile);
                // Setting the world position again keeps the point exact even if the battle object
                // is scaled or turned, which the local offset given to Spawn does not allow for.
                missile->transform().SetPosition(at);
                missile->transform().SetRotation(90);
                if (auto* body = missile->GetComponent<engine::Rigidbody2D>())
                    body->SetGravityScale(1);
                Launch(*game, *owner, missile, booster.GetValue(), 100, 1);
                co_await engine::WaitForSeconds(kAirstrikeInterval);
            }
            break;
        }
        case BoosterGameplayType::RepairKit: {
            Vector3 at = v->transform().position() + Vector3{0, kRepairKitHeight, 0};
            GameObject* pack = Spawn(game->bossHealthPack, battle,
                                     at - battle->transform().position(), &HealthPack::Build);
            // The share to heal is written to the spawned pack, so the template keeps its own
            // percentage for other uses.
            if (auto* hp = pack ? pack->GetComponent<HealthPack>() : nullptr)
                hp->percentage = booster.GetValue();
            break;
        }
        case BoosterGameplayType::CircleSaw:
            break;
        case BoosterGameplayType::Shockwave: {
            // The wave is a child of the vehicle at zero offset, so it starts at the vehicle and
            // moves along with it.
            GameObject* wave =
                Spawn(game->shockwaveTemplate, v->gameObject(), {}, &Shockwave::Build);
            if (!left) {
                Vector3 p = wave->transform().position();
                wave->transform().SetPosition({p.x, p.y, -0.5f});
                wave->SetLayer(LayerMask::NameToLayer("ShockwaveRight"));
            }
            if (auto* s = wave->GetComponent<Shockwave>()) {
                s->progress = booster.GetValue();
                s->Owner = v;
            }
            break;
        }
        case BoosterGameplayType::Mine: {
            Vector3 at = v->transform().position();
            float x = at.x;
            // Heights count from the ground holder: on the ground wherever that stands.
            float y = game->GroundHolderY(false) - battle->transform().position().y +
                      GetGroundHeight(x, true);
            // The slope comes from the heights one unit to either side, hence the run of 2, and
            // 57.29578 turns radians into degrees. Heights of 1 on the left and 2 on the right
            // give atan2(1, 2), about 26.6 degrees.
            float slope =
                std::atan2(GetGroundHeight(x + 1, true) - GetGroundHeight(x - 1, true), 2) *
                57.29578f;
            GameObject* obj = Spawn(game->mineTemplate, battle, {}, &Mine::Build);
            // The battle's y taken off above is added back here, so it cancels out. With the
            // battle at 3, the holder at -2 and a ground height of 1.5, y is -3.5 and the mine
            // lies at -0.5, which is holder plus height.
            obj->transform().SetPosition({x, battle->transform().position().y + y, at.z});
            obj->transform().SetRotation(slope);
            Mine* mine = obj->GetComponentInChildren<Mine>(true);
            if (!mine) break;
            // Decided now and captured by value, because the vehicle may be gone when the delay
            // runs out. The mine is captured as a weak handle for the same reason. After two
            // seconds an opponent's mine loses its main sprite, while one from the player's side
            // stays visible unless it has detonated.
            const bool ally = IsPlayersSide(*game, *v);
            engine::Ref<Mine> handle(mine);
            game->Delay(kEnemyMineHiddenAfter, [handle, ally] {
                if (Mine* m = handle.get())
                    if (auto* s = m->mainSprite.get()) s->SetEnabled(ally && !m->Detonated);
            });
            mine->IgnoreLayer(v->gameObject());
            mine->Booster = booster;
            break;
        }
        case BoosterGameplayType::ForceField: {
            GameObject* obj =
                Spawn(game->forceFieldTemplate, v->gameObject(), {}, &ForceField::Build);
            obj->transform().SetPosition(v->transform().position());
            if (auto* field = obj->GetComponent<ForceField>()) {
                // The link goes both ways: ActiveForceField lets a hit on the vehicle find its
                // field, and attachedVehicle lets the field recognise its owner's shots. A newer
                // field takes over the vehicle's link from an older one.
                v->ActiveForceField = field;
                field->attachedVehicle = v;
                field->Booster = booster;
            }
            break;
        }
        case BoosterGameplayType::Napalm: {
            for (int i = 0; i < vars.napalmMissileCount; ++i) {
                Vehicle* owner = vehicle.get();
                if (!owner || !instance) co_return;
                Vector3 at = pos + Vector3{kNapalmSpacing * i * dir, kRowHeight, 0};
                // The empty handle makes Spawn build the shell every time, as napalm has no battle
                // template.
                GameObject* shell = Spawn({}, battle, at - battle->transform().position(),
                                          &NapalmBulletBehaviour::Build);
                shell->transform().SetPosition(at);
                shell->transform().SetRotation(90);
                Launch(*game, *owner, shell, booster.GetValue(), BulletDefinition{}.hitForce, 2);
                if (auto* napalm = shell->GetComponent<NapalmBulletBehaviour>()) {
                    napalm->Booster = booster;
                    // Starts at 1, 11, 21 and so on, which leaves each shell ten sorting orders
                    // before the next one's begin.
                    napalm->sortOrderStart = 10 * i + 1;
                    napalm->hitMask = owner->hitMask;
                }
                co_await engine::WaitForSeconds(kNapalmInterval);
            }
            // Counted from the end of the row, whose last shell also waits its interval: four
            // shells give 0.4 + 2 = 2.4 seconds after the first launch. The vehicle is not asked
            // for any more, only the battle, so the sound plays even if the tank has died.
            co_await engine::WaitForSeconds(kBurningSoundAfter);
            if (TankGame* g = instance.get()) PlayBurning(*g);
            break;
        }
        default:
            break;
    }
}

void TankGame::DoBooster(Vehicle* v) {
    TankGame* game = instance.get();
    if (!game || !v || v->Booster.type == BoosterGameplayType::None) return;
    // Started on the game and not on the vehicle, so the vehicle's removal does not by itself stop
    // the routine.
    game->StartCoroutine(v->UseBooster());
}

// Fills the static hooks through which vehicles, impacts and weapons reach the boosters, so it has
// to run before they are called. The lambdas capture nothing, and a repeated call merely sets them
// again.
void TankGame::InstallBoosters() {
    Vehicle::MakeBoosterRoutine = [](Vehicle& v) {
        return BoosterRoutine(engine::Ref<Vehicle>(&v));
    };
    Impacts::AbsorbOnShield = [](Vehicle* v, Vector2 point, float damage) {
        if (ForceField* field = v ? v->ActiveForceField.get() : nullptr)
            field->Absorb(point, damage);
    };
    Weapon::ShieldHit = [](GameObject* node, Vehicle* shooter, Vector2 point, float damage) {
        ForceField* field = node ? node->GetComponent<ForceField>() : nullptr;
        // Answers true only when the node itself carries a field that is not the shooter's, and
        // then the field has taken the damage. False leaves the shot unabsorbed, which is how a
        // tank fires out through its own shield.
        if (!field || field->attachedVehicle.get() == shooter) return false;
        field->Absorb(point, damage);
        return true;
    };
}

}  // namespace game
