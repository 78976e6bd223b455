// The firing routines of each weapon kind.
#include <algorithm>
#include <cmath>
#include <typeindex>

#include "battle/test_projectile_fixture.h"
#include "engine/log.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "vehicles/bullet.h"
#include "vehicles/enemy.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/weapon.h"
#include "vehicles/weapon_battery.h"
#include "vehicles/weapon_cannon.h"
#include "vehicles/weapon_effects.h"
#include "vehicles/weapon_flame.h"
#include "vehicles/weapon_lightning.h"
#include "vehicles/weapon_missile.h"
#include "vehicles/weapon_small_gun.h"

namespace {

using game::BulletDefinition;
using game::BulletType;
using game::ProjectilePool;
using game::Vehicle;
using projtest::Played;
using S = game::SmallGun::SmallBulletState;

// Fires each kind of weapon from a player-side unit and checks what comes out: projectiles in the
// pool, damage to targets, sounds, tracers and the state of the firing routine. The unit's bullet
// record selects the weapon class, the pool supplies the projectiles, and the routine advances as
// frames run. Shoot(true) starts or holds the fire and does its first step at once, so some
// results are checked before a frame passes. Shoot(false) lets the routine wind down over further
// frames.
game::SmallGun& Gun(Vehicle* v) {
    // Casting to a reference throws std::bad_cast if the unit is armed with another kind, so a
    // wrong weapon fails the test instead of being read as a small gun.
    return dynamic_cast<game::SmallGun&>(v->Arm());
}

class WeaponTest : public projtest::ProjectileTest {
  protected:
    // A player-side shooter at the origin facing +x with its weapon's pool.
    Vehicle* Shooter(BulletDefinition def) {
        pool_ = MakePool();
        // The pool does not step its bullets by itself, which leaves them to the tests.
        pool_->stepOnFixedUpdate = false;
        // One definition makes one set, at index 0, which is why BulletTypeIndex is 0 below. The
        // set is built from this copy of the definition; later changes to v->BulletDef affect the
        // weapon choice.
        pool_->BuildPools({def}, 5);
        pool_->enemies = &enemyList_;
        Vehicle* v = MakeUnit("PlayerTank", {0, 0});
        auto* muzzle = engine::GameObject::Create("Muzzle", v->gameObject());
        // The muzzle sits 1.5 in front of the unit, clear of its centre, and serves both as turret
        // marker and as the single shoot point.
        muzzle->transform().SetLocalPosition({1.5f, 0, 0});
        v->turretMarker = muzzle;
        v->bulletShootTransforms.emplace_back(muzzle);
        v->BulletDef = def;
        v->BulletTypeIndex = 0;
        pool_->playerTank = v;
        return v;
    }
    void Step(int n = 1) { Frames(n, 0.02); }

    ProjectilePool* pool_ = nullptr;
};

// Each kind fires with the class made for it, and a unit re-arms when its
// weapon record names another kind.
TEST_F(WeaponTest, EveryKindIsArmedWithItsOwnClass) {
    // type_index is used because type_info itself cannot be copied into a table.
    struct Case {
        BulletType type;
        std::type_index kind;
    };
    const Case cases[] = {
        {BulletType::Cannon, typeid(game::CannonWeapon)},
        {BulletType::Flame, typeid(game::FlameWeapon)},
        {BulletType::Small, typeid(game::SmallGun)},
        {BulletType::Grenade, typeid(game::CannonWeapon)},
        {BulletType::Missile, typeid(game::MissileWeapon)},
        {BulletType::Lightning, typeid(game::LightningWeapon)},
        {BulletType::Laser, typeid(game::MissileWeapon)},
        {BulletType::Battery, typeid(game::BatteryWeapon)},
    };
    Vehicle* v = Shooter(BulletDefinition{});
    for (const Case& c : cases) {
        v->BulletDef.type = c.type;
        game::Weapon& w = v->Arm();
        // Some kinds share a class, such as Cannon and Grenade, so the class alone would not show
        // that the weapon was re-armed for the new kind.
        EXPECT_EQ(w.type(), c.type) << static_cast<int>(c.type);
        EXPECT_EQ(std::type_index(typeid(w)), c.kind) << static_cast<int>(c.type);
        // Asking again must return the same object, since a weapon holds running state such as the
        // small gun's phase, which a new one would lose.
        EXPECT_EQ(&v->Arm(), &w) << "kept while the kind stays";
    }
}

TEST_F(WeaponTest, CannonFiresOncePerReloadHoweverOftenAsked) {
    BulletDefinition def;
    // Slow shells without gravity stay close to the muzzle, and the last expectations need one
    // that is still in the pool's list.
    def.speed = 1;
    def.bulletGravityScale = 0;
    Vehicle* v = Shooter(def);
    int fired = 0;
    for (int frame = 0; frame < 120; ++frame) {  // 2.4 s
        if (v->Shoot(true)) ++fired;
        Frames(1, 0.02);
    }
    // The reload time of 1.15 s allows a fourth shot only at 3.45 s, after the 2.4 s of the loop.
    // The unit is asked to fire on every frame, so the reload alone limits the count.
    EXPECT_EQ(fired, 3) << "at 0, 1.15 and 2.3 s";
    ASSERT_FALSE(pool_->bullets.empty());
    EXPECT_FALSE(pool_->bullets.front()->explodeDelayed);
}

TEST_F(WeaponTest, DelayedKindsAreArmed) {
    for (BulletType type : {BulletType::Grenade, BulletType::Missile, BulletType::Laser}) {
        BulletDefinition def;
        def.type = type;
        Vehicle* v = Shooter(def);
        // ShootCannon is called directly, so a single projectile is made without the firing
        // routine or its timing.
        engine::GameObject* p = v->ShootCannon();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->GetComponent<game::BulletContainer>()->Bullet->explodeDelayed);
        // Each round builds a new pool, so the old one is removed and given a frame to go.
        engine::GameObject::Destroy(pool_->gameObject());
        Frames(1);
    }
}

TEST_F(WeaponTest, NoShootPointOrNoSetFiresNothing) {
    BulletDefinition def;
    Vehicle* v = Shooter(def);
    v->turretMarker = nullptr;
    EXPECT_EQ(v->ShootCannon(), nullptr);
    // The marker is restored so that the second failure can come from the missing set alone.
    v->turretMarker = v->bulletShootTransforms.front();
    v->BulletTypeIndex = 7;  // no such pool
    EXPECT_EQ(v->ShootCannon(), nullptr);
    EXPECT_TRUE(pool_->bullets.empty());
    EXPECT_TRUE(Played().empty()) << "no launch sound for a shot not fired";
}

TEST_F(WeaponTest, MissileBurstSpreadsAndHeatsUp) {
    BulletDefinition def;
    def.type = BulletType::Missile;
    def.speed = 5;
    def.bulletGravityScale = 0;
    def.angleRandomization = 15;
    def.perMissileTime = 0.1f;
    Vehicle* v = Shooter(def);
    v->Shoot(true);
    // Ten steps are 0.2 s, which gives room for at least two missiles at 0.1 s apart.
    Step(10);
    ASSERT_GE(pool_->bullets.size(), 2u);
    for (const auto& b : pool_->bullets) {
        // Rotation can be reported as 0 to 360, so a missile turned 10 degrees down reads as 350.
        // Bringing it to -10 lets one check cover both sides of the spread.
        float a = b->transform->transform().rotation();
        while (a > 180) a -= 360;
        EXPECT_LE(std::abs(a), 15.001f);
    }
    // ReloadTime rises here as heat while the burst goes on, rather than counting down after a
    // single shot.
    EXPECT_GT(v->ReloadTime, 0);
    v->Shoot(false);
    // Five steps are 0.1 s, one missile interval, so the routine gets to notice the release and
    // end.
    Step(5);
    EXPECT_FALSE(v->BulletRoutine.IsRunning());
}

TEST_F(WeaponTest, BatteryFiresHomingRocketsFromItsRack) {
    BulletDefinition def;
    def.type = BulletType::Battery;
    def.speed = 5;
    def.bulletGravityScale = 0;
    Vehicle* v = Shooter(def);
    v->SetStats([] {
        game::TankProgression::Stats s;
        s.health = 100;
        s.damage = 10;
        // The reload time comes from the unit's stats. At 0.1 s, the 0.24 s below leave time for
        // at least two rockets.
        s.reloadTime = 0.1f;
        return s;
    }());
    v->Shoot(true);
    Step(12);
    ASSERT_GE(pool_->bullets.size(), 2u);
    EXPECT_TRUE(pool_->bullets.front()->guidedMissile);
    // A guidance component alone is not enough: it also needs the bullet definition it steers by.
    EXPECT_TRUE(pool_->bullets.front()->guidedMissile->hasDefinition());
}

TEST_F(WeaponTest, SmallGunStateMachine) {
    BulletDefinition def;
    def.type = BulletType::Small;
    def.maxTime = 0.2f;
    def.warmupTime = 0;
    Vehicle* v = Shooter(def);
    v->Shoot(true);
    EXPECT_EQ(Gun(v).state(), S::Shooting) << "no warm-up: shooting at the first step";
    // Fifteen steps are 0.3 s, past the limit of 0.2 s set in maxTime. The state is read after
    // exact step counts because one more step already brings the gun back to shooting.
    Step(15);
    EXPECT_EQ(Gun(v).state(), S::Cooldown) << "held beyond its heat limit";
    Step(1);
    EXPECT_EQ(Gun(v).state(), S::Shooting) << "again once the warm-up timer ran down";

    // With no warm-up a release still cools down.
    v->Shoot(false);
    Step(1);
    EXPECT_EQ(Gun(v).state(), S::Cooldown);
    EXPECT_FALSE(Gun(v).muzzlesOn());
    Step(20);
    EXPECT_FALSE(v->BulletRoutine.IsRunning()) << "ends when cooled";
    // The heat must end at exactly zero, so that the next burst starts with the full firing time.
    EXPECT_EQ(v->ShootTimeTotal, 0);
}

TEST_F(WeaponTest, SmallGunWarmsUpFirst) {
    BulletDefinition def;
    def.type = BulletType::Small;
    def.warmupTime = 0.1f;
    def.shootStartAudioName = "minigunFiringStart";
    Vehicle* v = Shooter(def);
    v->Shoot(true);
    EXPECT_EQ(Gun(v).state(), S::Starting);
    // The warm-up of 0.1 s takes five steps, so seven are safely past it.
    Step(7);
    EXPECT_EQ(Gun(v).state(), S::Shooting);
    // A release passes through Starting for one step, then cools down.
    v->Shoot(false);
    Step(1);
    EXPECT_EQ(Gun(v).state(), S::Starting);
    Step(1);
    EXPECT_EQ(Gun(v).state(), S::Cooldown);
    // Exactly one start sound is expected over the whole run, so the first warm-up must not have
    // played it as well.
    EXPECT_EQ(std::count(Played().begin(), Played().end(), "minigunFiringStart"), 1)
        << "the release's pass through Starting";
}

TEST_F(WeaponTest, SmallShotsHitTheFirstUnitAndShowTracers) {
    BulletDefinition def;
    def.type = BulletType::Small;
    // With no variance the shot goes straight along +x, so the miss and the later hit do not
    // depend on chance.
    def.targetVarianceMin = def.targetVarianceMax = 0;
    def.shootAudioName = "machineGunTankFiring";
    Vehicle* v = Shooter(def);
    // A shot into the empty sky: no tracer, no sound.
    auto* lineObj = engine::GameObject::Create("Line", v->gameObject());
    v->bulletLines.emplace_back(lineObj->AddComponent<engine::LineRenderer>());
    v->bulletLines.front()->SetEnabled(false);
    Gun(v).Shot(*v);
    EXPECT_FALSE(v->bulletLines.front()->enabled());
    EXPECT_TRUE(Played().empty());

    Vehicle* target = MakeUnit("PlayerTankRight", {10, 0});
    // A step is run so that physics knows the new target before the shot looks for it.
    Step();
    Gun(v).Shot(*v);
    // Damage is given per second and a shot carries its share for one shot interval: the unit's 10
    // times shootTime, taken from 100 health.
    EXPECT_FLOAT_EQ(target->CurrentHealth, 100 - 10 * def.shootTime);
    EXPECT_EQ(target->LastDamageDealer.get(), v);
    EXPECT_TRUE(v->bulletLines.front()->enabled());
    EXPECT_NE(std::find(Played().begin(), Played().end(), "machineGunTankFiring"), Played().end());
}

TEST_F(WeaponTest, SixShownTracersLeaveTheSeventhShotWithout) {
    Vehicle* v = Shooter(BulletDefinition{});
    for (int i = 0; i < 6; ++i) {
        auto* obj = engine::GameObject::Create("Line", v->gameObject());
        auto* line = obj->AddComponent<engine::LineRenderer>();
        line->SetEnabled(false);
        v->bulletLines.emplace_back(line);
    }
    // Each shot takes a free line and ends at its own height from 0 to 5. The seventh aims at 9,
    // which matches none of them, so a line taken over would show in the comparison.
    for (int i = 0; i < 6; ++i) v->SpawnBullet({0, 0, 0}, {5, float(i), 0}, false);
    for (auto& line : v->bulletLines) EXPECT_TRUE(line->enabled());
    std::vector<engine::Vector3> ends;
    for (auto& line : v->bulletLines) ends.push_back(line->GetPosition(1));
    v->SpawnBullet({0, 0, 0}, {9, 9, 0}, false);
    for (size_t i = 0; i < ends.size(); ++i)
        EXPECT_EQ(v->bulletLines[i]->GetPosition(1).y, ends[i].y) << "no line was taken over";
    Frames(20);
    for (auto& line : v->bulletLines) EXPECT_FALSE(line->enabled()) << "tracers fade out";
}

TEST_F(WeaponTest, LightningChainsWithFallingShares) {
    BulletDefinition def;
    def.type = BulletType::Lightning;
    Vehicle* v = Shooter(def);
    auto* emitter = engine::GameObject::Create("Electricity", v->gameObject());
    // The emitter marks where the beam starts. The targets stand in a row at 8, 14 and 18, so the
    // beam can pass from each to the next.
    emitter->transform().SetLocalPosition({1.5f, 0, 0});
    v->electricity = emitter->AddComponent<game::Electricity>();
    Vehicle* first = MakeUnit("EnemyTankMain", {8, 0});
    Vehicle* second = MakeUnit("EnemyTankMain", {14, 0});
    Vehicle* third = MakeUnit("EnemyTankMain", {18, 0});
    Step();
    v->Shoot(true);
    // One step of damage is 10 * 0.02 = 0.2. The shares are the whole, a half and a third, which
    // leaves about 99.8, 99.9 and 99.933 health.
    float step = 10 * 0.02f;
    EXPECT_NEAR(first->CurrentHealth, 100 - step, 1e-4f);
    EXPECT_NEAR(second->CurrentHealth, 100 - step / 2, 1e-4f);
    EXPECT_NEAR(third->CurrentHealth, 100 - step / 3, 1e-4f);
    // The path has at least the emitter and one point for each of the three units.
    EXPECT_GE(v->electricity->path().size(), 4u);
    for (Vehicle* hit : {first, second, third})
        EXPECT_FALSE(hit->LastDamageDealer) << "the beam gives no kill credit";

    // Stopping the weapon stops the routine, its path and its sound.
    v->StopShooting();
    EXPECT_FALSE(v->LightningRoutine.IsRunning());
    EXPECT_FALSE(v->Arm().shootSound());
    EXPECT_EQ(v->electricity->path().size(), 1u);
    // The health is read after the stop and compared after more steps, which shows that the damage
    // ended and not merely the visible beam.
    float left = first->CurrentHealth;
    Step(5);
    EXPECT_FLOAT_EQ(first->CurrentHealth, left);
}

TEST_F(WeaponTest, FlameBurnsProjectilesAndTheUnitBehind) {
    BulletDefinition def;
    def.type = BulletType::Flame;
    Vehicle* v = Shooter(def);
    auto* nozzle = engine::GameObject::Create("Flamer", v->gameObject());
    nozzle->transform().SetLocalPosition({1.5f, 0, 0});
    v->flamethrower = nozzle;
    Vehicle* behind = MakeUnit("EnemyTankMain", {5, 0});
    AsEnemy(behind);

    // A projectile in the flame's way, on a layer the flame reaches.
    BulletDefinition shellDef;
    // The shell is built by hand instead of being fired, so it can be placed at 3, between the
    // nozzle at 1.5 and the unit at 5. Without gravity it stays there.
    auto set = ProjectilePool::NewBullet(&shellDef, nullptr);
    ASSERT_TRUE(set);
    engine::GameObject* shell = set->bullet.get();
    shell->SetLayer(projtest::Layer("Flying"));
    shell->transform().SetPosition({3, 0, 0});
    shell->SetActive(true);
    shell->GetComponent<engine::Rigidbody2D>()->SetGravityScale(0);
    // The record is linked in both directions, to the object and from its container, and listed in
    // the pool. Burning has to clear the pool's entry and the record's link, so all of these must
    // be in place first.
    auto record = std::make_shared<game::Bullet>();
    record->transform = shell;
    // Set to true so that the check for false below proves the flame disarmed it.
    record->explodeDelayed = true;
    shell->GetComponent<game::BulletContainer>()->Bullet = record;
    pool_->bullets.push_back(record);
    Step();

    v->Shoot(true);
    Step(30);
    // The test's own shared pointer keeps the record alive, so it can still be read after the
    // shell object is gone.
    EXPECT_FALSE(record->transform) << "burnt";
    EXPECT_FALSE(record->explodeDelayed);
    EXPECT_TRUE(pool_->bullets.empty());
    EXPECT_LT(behind->CurrentHealth, 100);
    EXPECT_EQ(behind->LastDamageDealer.get(), v);
    v->Shoot(false);
    // Four seconds let the flame die down and its heat fall to exactly zero, after which the
    // routine ends by itself.
    Step(200);
    EXPECT_FALSE(v->FlameRoutine.IsRunning());
    EXPECT_EQ(v->ReloadTime, 0);
}

}  // namespace

namespace {

TEST_F(WeaponTest, EnemyWithoutShotsKeepsShotZeroAndSaysSoOnce) {
    engine::LogCapture log;
    game::Enemy enemy;
    enemy.settings.name = "Shotless";
    // With an empty shot list there is no next index to move to, so it must stay at 0. The second
    // call checks that the message is not repeated.
    enemy.NextShot();
    enemy.NextShot();
    EXPECT_EQ(enemy.currentShot, 0);
    EXPECT_EQ(log.Count("has no shots"), 1);
}

TEST_F(WeaponTest, HomingRocketWavesAndTurnsOnlyWithinItsSeekRadius) {
    // The launch is normally left to the rocket; this hook fixes it so that both runs are alike.
    // The phase puts the wave a quarter turn in: frequency * pi / (2 * frequency) = pi / 2, where
    // a sine is at its peak.
    game::GuidedMissileBehaviour::ChooseLaunch = [](const BulletDefinition& def) {
        game::GuidedMissileBehaviour::Launch l;
        l.phase = 3.14159265f / (def.frequency * 2);
        return l;
    };
    float headings[2];
    int k = 0;
    // The first target is outside the seek radius and the second inside it. The rest is the same,
    // so the first run shows the turning caused by the wave alone.
    for (float distance : {6.0f, 4.0f}) {
        // The rocket is created inactive so that its definition and target are set before it first
        // runs.
        auto* obj = engine::GameObject::Create("Rocket", nullptr, false);
        auto* body = obj->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        auto* guide = obj->AddComponent<game::GuidedMissileBehaviour>();
        BulletDefinition def;
        def.type = BulletType::Battery;
        guide->SetBulletDefinition(def);
        Vehicle* target = MakeUnit("EnemyTankMain", {0, distance});
        guide->seekTarget = target;
        obj->SetActive(true);
        body->SetVelocity({5, 0});
        // The wave shows up with the first physics step, which need not fall in the first frame.
        // Stopping there catches the speed while it is still at the crest.
        for (int i = 0; i < 10 && body->velocity().y == 0; ++i) Frames(1, 0.02);
        EXPECT_NEAR(body->velocity().y, def.amplitude, 0.3f) << "the wave starts at a crest";
        Frames(5, 0.02);
        headings[k++] = obj->transform().rotation();
        engine::GameObject::Destroy(obj);
        engine::GameObject::Destroy(target->gameObject());
        Frames(1);
    }
    // Subtracting the run without seeking removes the wave's own turn. The target is straight
    // above, so turning toward it raises the angle. The plain difference holds as long as neither
    // heading wraps past 360.
    float turned = headings[1] - headings[0];
    EXPECT_GT(turned, 1.0f) << "within the seek radius it turns toward the target";
    EXPECT_LE(turned, 2.0f * 7) << "by at most maxSeekAngle per step";
    // The hook is static, so it is cleared here to keep it from steering rockets in later tests.
    // The checks above do not stop the test on failure, so this line is still reached.
    game::GuidedMissileBehaviour::ChooseLaunch = nullptr;
}

}  // namespace
