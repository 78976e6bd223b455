// The projectile pool, the per-step walk and the impacts.
#include <algorithm>
#include <cmath>

#include "battle/test_projectile_fixture.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "vehicles/bullet.h"
#include "vehicles/impact.h"
#include "vehicles/projectile_pool.h"

namespace {

using game::BulletDefinition;
using game::BulletType;
using game::Impacts;
using game::ProjectilePool;
using game::Vehicle;
using projtest::Played;

// Builds on the projectile fixture with one armed shooter. Tests place a shot with Fire, advance
// with StepAndWalk or Frames, and then look at health, sounds and the number of free sets.
class PoolTest : public projtest::ProjectileTest {
  protected:
    // A pool of one weapon and a shooter that fires it from (x, y) to the right.
    void Arm(BulletType type, engine::Vector2 at = {0, 5}, float speed = 0) {
        def_.type = type;
        // With no speed by default and no gravity a projectile stays where it was fired, so a test
        // chooses the point of impact by choosing the muzzle position.
        def_.speed = speed;
        def_.bulletGravityScale = 0;
        def_.damageRange = 10;
        def_.explosionDelay = 0.5f;
        pool_ = MakePool();
        // Turns off the pool's own stepping, so the walk happens when a test calls UpdateBullets
        // and at no other time.
        pool_->stepOnFixedUpdate = false;
        pool_->BuildPools({def_}, 3);
        // The shooter sits 30 units below its muzzle so that its own box is out of the way of the
        // shots and blasts.
        shooter_ = MakeUnit("PlayerTank", {at.x - 1, at.y - 30});
        auto* marker = engine::GameObject::Create("Muzzle", shooter_->gameObject());
        marker->transform().SetPosition({at.x, at.y, 0});
        shooter_->turretMarker = marker;
        shooter_->BulletDef = def_;
        shooter_->BulletTypeIndex = 0;
        pool_->playerTank = shooter_;
        // The pool gets the address of the list, so enemies added after Arm are seen as well.
        pool_->enemies = &enemyList_;
    }
    std::shared_ptr<game::Bullet> Fire(engine::Vector2 at) {
        // Only the muzzle moves and the shooter stays put, so the projectile starts right at `at`,
        // usually already overlapping its target.
        shooter_->turretMarker->transform().SetPosition({at.x, at.y, 0});
        engine::GameObject* p = shooter_->ShootCannon();
        EXPECT_NE(p, nullptr);
        return p ? p->GetComponent<game::BulletContainer>()->Bullet : nullptr;
    }
    // One physics step for the contacts, then the walk.
    void StepAndWalk() {
        // The order matters: the walk works with the contacts that the physics step has just
        // found.
        Frames(1, 0.02);
        pool_->UpdateBullets();
    }
    size_t Free() const { return pool_->bulletCache[0].size(); }

    BulletDefinition def_;
    ProjectilePool* pool_ = nullptr;
    Vehicle* shooter_ = nullptr;
};

TEST_F(PoolTest, EmptyPoolGrowsByTenAndKindsWithoutProjectilesGiveNoSet) {
    Arm(BulletType::Cannon);
    pool_->bulletCache[0].clear();
    auto set = pool_->GetBullet(0);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->bullet && set->shootParticles && set->groundHitExplosion &&
                set->tankHitExplosion);
    // The empty pool makes ten sets and hands one out, which leaves nine. The indices 1 and -1 lie
    // outside the single pool and must give no set.
    EXPECT_EQ(Free(), 9u);
    EXPECT_FALSE(pool_->GetBullet(1));
    EXPECT_FALSE(pool_->GetBullet(-1));

    // A flame has no projectiles: its pool stays empty and nothing is fired.
    BulletDefinition flame;
    flame.type = BulletType::Flame;
    // The second entry has no definition at all. It keeps its index and must answer with no set,
    // like the flame.
    pool_->BuildPools({flame, std::nullopt});
    EXPECT_FALSE(pool_->GetBullet(0));
    EXPECT_FALSE(pool_->GetBullet(1));
    EXPECT_TRUE(pool_->bulletCache[0].empty()) << "the pool never holds an empty set";
}

TEST_F(PoolTest, ASetDestroyedWhilePooledIsReplaced) {
    Arm(BulletType::Cannon);
    engine::GameObject::Destroy(pool_->bulletCache[0].front().bullet.get());
    // The frame lets the destruction take effect, so that the pool meets a set whose bullet is
    // really gone.
    Frames(1);
    auto set = pool_->GetBullet(0);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->bullet);
}

// The shooter stands at (-1, -25), so the shots start at x 59 and 59.5, level with it. Only the
// one more than 60 units away is culled.
TEST_F(PoolTest, PlayerProjectilesBeyondSixtyUnitsAreDestroyedNotPooled) {
    Arm(BulletType::Cannon);
    engine::Vector2 player = shooter_->transform().position();
    auto at60 = Fire({player.x + 60, player.y});
    auto beyond = Fire({player.x + 60.5f, player.y});
    pool_->UpdateBullets();
    Frames(2);
    EXPECT_TRUE(at60->transform) << "exactly 60 units flies on";
    EXPECT_FALSE(beyond->transform);
    // An index of -1 means the set belongs to no pool any more, so nothing can put it back.
    EXPECT_EQ(beyond->cacheIndex, -1);
    EXPECT_EQ(pool_->bullets.size(), 1u);
    // Three sets were built and two fired. The one still flying and the culled one are both
    // missing, which leaves one.
    EXPECT_EQ(Free(), 1u) << "the culled set never returns";
}

TEST_F(PoolTest, DirectHitDamagesOnlyTheTargetAndReturnsTheSetOnce) {
    Arm(BulletType::Cannon);
    Vehicle* target = MakeUnit("EnemyTankMain", {10, 5});
    Vehicle* bystander = MakeUnit("EnemyTankMain", {13, 5});
    AsEnemy(target);
    AsEnemy(bystander);
    auto shot = Fire({10, 5});
    EXPECT_FALSE(shot->explodeDelayed) << "a cannon shell blasts at once";
    StepAndWalk();
    // MakeUnit gives the shooter a damage of 10, so a full hit takes 100 to 90. The bystander is 3
    // units away, well inside the blast radius of 10, and still loses nothing.
    EXPECT_FLOAT_EQ(target->CurrentHealth, 90) << "a full hit has no fall-off";
    EXPECT_FLOAT_EQ(bystander->CurrentHealth, 100) << "the blast only pushes";
    EXPECT_EQ(target->LastDamageDealer.get(), shooter_);
    EXPECT_NE(std::find(Played().begin(), Played().end(), "tankHit"), Played().end());
    EXPECT_TRUE(pool_->bullets.empty());
    Frames(20);  // the trail fades first
    EXPECT_EQ(Free(), 3u);
    // Destroys the same shot a second time. If that returned the set again, the pool would count
    // four and could hand one projectile to two shots.
    pool_->DestroyBullet(shot, 0);
    Frames(20);
    EXPECT_EQ(Free(), 3u) << "a set returns to its pool at most once";
}

// A wreck that is still listed stops the shell with the sound of a tank hit. It must not be taken
// for ground just because it is no living target.
TEST_F(PoolTest, DeadListedEnemyIsNoTargetButNoGroundHit) {
    Arm(BulletType::Cannon);
    Vehicle* dead = MakeUnit("EnemyTankMain", {10, 5});
    dead->CurrentHealth = 0;
    AsEnemy(dead);
    Fire({10, 5});
    StepAndWalk();
    EXPECT_NE(std::find(Played().begin(), Played().end(), "tankHit"), Played().end());
    EXPECT_EQ(std::find(Played().begin(), Played().end(), "tankShellHitsGround"), Played().end());
}

// The shell lands beside the enemy, not on it. The enemy's box begins 2 units to the right, so
// part of the 10 damage is lost to distance and the health must end between 90 and 100.
TEST_F(PoolTest, GroundHitBlastDamagesWithFallOff) {
    Arm(BulletType::Cannon);
    MakeGround(0);
    Vehicle* near = MakeUnit("EnemyTankMain", {13, 1});
    AsEnemy(near);
    Fire({10, 0.1f});
    StepAndWalk();
    EXPECT_NE(std::find(Played().begin(), Played().end(), "tankShellHitsGround"), Played().end());
    EXPECT_LT(near->CurrentHealth, 100);
    EXPECT_GT(near->CurrentHealth, 90);
}

TEST_F(PoolTest, ShieldedGrenadeNeverBlastsAndKillZoneDisarms) {
    Arm(BulletType::Grenade);
    Vehicle* target = MakeUnit("EnemyTankMain", {10, 5});
    AsEnemy(target);
    auto shot = Fire({10, 5});
    EXPECT_TRUE(shot->explodeDelayed);
    StepAndWalk();
    EXPECT_TRUE(pool_->bullets.empty()) << "resolved once, blast pending";
    // Clearing the flag while the blast is pending must cancel it. The 40 frames of 0.02 make 0.8
    // seconds, well past the delay of 0.5.
    shot->explodeDelayed = false;  // a shield took it
    Frames(40, 0.02);
    EXPECT_FLOAT_EQ(target->CurrentHealth, 100);

    // The kill zone takes a live grenade off the list at once and disarms it.
    auto falling = Fire({-20, 5});
    auto* zone = engine::GameObject::Create("Kill zone");
    // The trigger handler is called directly with the grenade's collider, so this part does not
    // depend on the physics step reporting the contact.
    zone->AddComponent<game::ClearColliders>()->OnTriggerEnter2D(
        falling->transform->GetComponent<engine::Collider2D>());
    EXPECT_TRUE(pool_->bullets.empty());
    EXPECT_FALSE(falling->explodeDelayed);
}

TEST_F(PoolTest, DelayedBlastGoesOffAfterItsDelay) {
    Arm(BulletType::Grenade);
    Vehicle* target = MakeUnit("EnemyTankMain", {10, 5});
    AsEnemy(target);
    Fire({10, 5});
    StepAndWalk();
    EXPECT_FLOAT_EQ(target->CurrentHealth, 100);
    // 30 frames of 0.02 are 0.6 seconds, just past the delay of 0.5. Before that the health must
    // be untouched, which shows that the impact alone does no harm.
    Frames(30, 0.02);
    EXPECT_LT(target->CurrentHealth, 100) << "the delayed blast has no direct target";
}

TEST_F(PoolTest, ShieldLayersAreLeftToTheShield) {
    Arm(BulletType::Cannon);
    auto* shield = engine::GameObject::Create("Shield");
    shield->SetLayer(projtest::Layer("ForceFieldRight"));
    shield->transform().SetPosition({10, 5, 0});
    shield->AddComponent<engine::BoxCollider2D>()->SetSize({1, 3});
    auto shot = Fire({10, 5});
    StepAndWalk();
    // Touching a shield must leave the shot in the list and unspent, so that the shield can still
    // deal with it.
    EXPECT_EQ(pool_->bullets.size(), 1u) << "not resolved by the walk";
    EXPECT_FALSE(shot->spent);
}

// Each row calls DoDamage with 10 damage from a projectile at the origin and checks the amount it
// returns. The unit's box is 2 wide, so a tank at x 3 begins 2 units away: 10 * (1 - 2 / 10) = 8.
// With a radius of 0 that fall-off is left out and only the distance from startX counts.
TEST_F(PoolTest, DamageTable) {
    Arm(BulletType::Cannon);
    Vehicle* enemyShooter = MakeUnit("EnemyTankMain", {0, 0});
    enemyShooter->Enemy = std::make_shared<game::Enemy>();
    enemyShooter->Enemy->settings.selfDamageScale = 0.5f;
    struct Case {
        const char* name;
        float tankX, range;
        bool full;
        int ownerKind;  // 0 other, 1 player itself, 2 enemy itself
        float expected;
    } cases[] = {
        {"full hit", 3, 10, true, 0, 10},
        {"2 units into the blast", 3, 10, false, 0, 8},
        {"no blast radius: no fall-off", 3, 0, false, 0, 10},
        {"halfway down the range fall-off", 21.5f, 0, false, 0, 3.75f},
        {"beyond the longest distance", 30, 0, false, 0, 0},
        {"the player's own shell", 0, 0, true, 1, 2.5f},
        {"an enemy's own shell", 0, 0, true, 2, 5},
    };
    for (const Case& c : cases) {
        // For the own-shell rows the target is the shooter itself. The player's scale comes from
        // the configuration, 10 * 0.25 = 2.5; an enemy's comes from its own settings, 10 * 0.5 =
        // 5.
        Vehicle* tank = c.ownerKind == 1 ? shooter_ : c.ownerKind == 2 ? enemyShooter : nullptr;
        if (!tank) tank = MakeUnit("EnemyTankMain", {c.tankX, 0});
        tank->transform().SetPosition({c.tankX, 0, 0});
        game::Bullet b;
        auto* proj = engine::GameObject::Create("p");
        b.transform = proj;
        b.owner = c.ownerKind == 2 ? enemyShooter->gameObject() : shooter_->gameObject();
        b.damage = 10;
        b.startX = 0;
        b.definition.damageRange = c.range;
        EXPECT_NEAR(Impacts::DoDamage(pool_, b, tank->gameObject(), c.full), c.expected, 1e-4)
            << c.name;
    }
}

// The limit is exclusive: 10 damage leaves the hat on and 10.01 knocks it off. On a level with the
// Space hat even 50 does not. A fallen hat loses its parent and moves to the Scrap layer.
TEST_F(PoolTest, HatsFallOnHeavyHitsOnly) {
    Arm(BulletType::Cannon);
    struct Case {
        float damage;
        game::HatType level;
        bool falls;
    } cases[] = {{10, game::HatType::Normal, false},
                 {10.01f, game::HatType::Normal, true},
                 {50, game::HatType::Space, false}};
    for (const auto& c : cases) {
        Vehicle* v = MakeUnit("EnemyTankMain", {0, 0});
        auto* hatObj = engine::GameObject::Create("Hat", v->gameObject());
        auto* hatBody = hatObj->AddComponent<engine::Rigidbody2D>();
        v->hat = hatBody;
        pool_->levelHat = c.level;
        Impacts::CheckHatRagdoll(pool_, v, c.damage);
        EXPECT_EQ(hatObj->transform().parent() == nullptr, c.falls) << c.damage;
        if (c.falls) {
            EXPECT_EQ(hatObj->layer(), projtest::Layer("Scrap"));
        }
    }
}

TEST_F(PoolTest, InvinciblePlayerKeepsHealthButLosesHatAndCredit) {
    Arm(BulletType::Cannon);
    Vehicle* enemy = MakeUnit("EnemyTankMain", {-20, 5});
    auto* hatObj = engine::GameObject::Create("Hat", shooter_->gameObject());
    shooter_->hat = hatObj->AddComponent<engine::Rigidbody2D>();
    pool_->playerInvincible = true;
    auto b = std::make_shared<game::Bullet>();
    b->transform = engine::GameObject::Create("p");
    b->owner = enemy->gameObject();
    // 30 is above the limit for losing a hat, so the hat must go even though invincibility keeps
    // the health at 100. The attacker is recorded as well.
    b->damage = 30;
    b->definition.damageRange = 0;
    Impacts::BulletExplosion(*pool_, false, true, false, true, b, shooter_);
    EXPECT_FLOAT_EQ(shooter_->CurrentHealth, 100);
    EXPECT_EQ(shooter_->LastDamageDealer.get(), enemy);
    EXPECT_EQ(hatObj->transform().parent(), nullptr);
}

TEST_F(PoolTest, BlastPushesAVehicleOnceAndHalfInTheArena) {
    float speeds[2];
    for (int pvp = 0; pvp < 2; ++pvp) {
        Arm(BulletType::Cannon);
        pool_->pvpMode = pvp == 1;
        Vehicle* v = MakeUnit("EnemyTankMain", {3, 0});
        // A second collider on the same body: pushing once per collider would double the speed
        // measured below.
        auto* second = v->gameObject()->AddComponent<engine::BoxCollider2D>();
        second->SetSize({1, 1});
        auto b = std::make_shared<game::Bullet>();
        b->transform = engine::GameObject::Create("p");
        b->owner = shooter_->gameObject();
        b->definition.damageRange = 10;
        b->definition.hitForce = 25;
        Impacts::BulletExplosion(*pool_, true, false, true, false, b, nullptr);
        speeds[pvp] = v->GetComponent<engine::Rigidbody2D>()->velocity().Magnitude();
        // The vehicle and the pool are removed, and a frame is run, before the second round, so
        // the next blast does not meet leftovers from the first.
        engine::GameObject::Destroy(v->gameObject());
        engine::GameObject::Destroy(pool_->gameObject());
        Frames(1);
    }
    float mass = 1;
    // The push falls with the square of the distance: 3 units out of 10 leave 1 - 0.09, so 25
    // becomes 22.75. Two pushes would give 45.5, far outside the tolerance.
    EXPECT_NEAR(speeds[0], 25 * (1 - 9.0f / 100) / mass, 0.5f) << "one push for two colliders";
    EXPECT_NEAR(speeds[1], speeds[0] / 2, 1e-3f);
}

TEST_F(PoolTest, AThirdBurningVehicleIsNotListed) {
    Arm(BulletType::Cannon);
    Vehicle* a = MakeUnit("EnemyTankMain", {0, 0});
    Vehicle* b = MakeUnit("EnemyTankMain", {5, 0});
    Vehicle* c = MakeUnit("EnemyTankMain", {10, 0});
    Impacts::SetTankOnFire(*pool_, a, true);
    // Lighting the same vehicle twice must neither list it twice nor repeat the sound, so the
    // three vehicles end with two entries and two sounds.
    Impacts::SetTankOnFire(*pool_, a, true);
    Impacts::SetTankOnFire(*pool_, b, true);
    Impacts::SetTankOnFire(*pool_, c, true);
    EXPECT_EQ(pool_->tanksOnFire.size(), 2u);
    EXPECT_EQ(std::count(Played().begin(), Played().end(), "onFire"), 2);
    Impacts::SetTankOnFire(*pool_, a, false);
    EXPECT_EQ(pool_->tanksOnFire.size(), 1u);
}

TEST_F(PoolTest, HomingTargets) {
    Arm(BulletType::Battery);
    // The farther enemy is listed first, so picking the nearer one shows that distance decides and
    // not the order of the list.
    Vehicle* far = MakeUnit("EnemyTankMain", {20, 5});
    Vehicle* near = MakeUnit("EnemyTankMain", {8, 5});
    AsEnemy(far);
    AsEnemy(near);
    game::Bullet b;
    b.transform = engine::GameObject::Create("p");
    b.transform->transform().SetPosition({0, 5, 0});
    EXPECT_EQ(pool_->ChooseSeekTarget(b), near);
    near->CurrentHealth = 0;
    EXPECT_EQ(pool_->ChooseSeekTarget(b), far);
    far->CurrentHealth = 0;
    // A list holding only dead enemies gives no target. The boss is tried below once the list is
    // empty.
    EXPECT_EQ(pool_->ChooseSeekTarget(b), nullptr);
    enemyList_.clear();
    pool_->boss = std::make_shared<game::Enemy>();
    pool_->boss->vehicleContainer = far;
    EXPECT_EQ(pool_->ChooseSeekTarget(b), far) << "with no enemies the boss, even dead";
}

}  // namespace
