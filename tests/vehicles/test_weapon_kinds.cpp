// Every weapon kind, held on a target standing on flat ground, hits it.
#include "battle/test_projectile_fixture.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/weapon_effects.h"

namespace {

using game::BulletDefinition;
using game::BulletType;

class WeaponKindTest : public projtest::ProjectileTest,
                       public ::testing::WithParamInterface<BulletType> {};

TEST_P(WeaponKindTest, HeldFireHitsATargetOnFlatGround) {
    MakeGround(0);
    BulletDefinition def;
    def.type = GetParam();
    def.speed = 20;
    def.bulletGravityScale = 0.3f;
    def.damageRange = 6;
    def.amplitude = 0.5f;
    def.explosionDelay = 0.2f;  // a short fuse: the blast goes off near the target
    // Equal bounds leave the variance no width, so repeated runs aim alike.
    def.targetVarianceMin = def.targetVarianceMax = 0;

    auto* pool = MakePool();
    pool->BuildPools({def});
    pool->enemies = &enemyList_;
    game::Vehicle* shooter = MakeUnit("PlayerTank", {0, 0.5f});
    auto* muzzle = engine::GameObject::Create("Muzzle", shooter->gameObject());
    muzzle->transform().SetLocalPosition({1.5f, 0.5f, 0});
    shooter->turretMarker = muzzle;
    // One body serves every kind, so the shoot transform, flamethrower and electricity are all set
    // whichever kind runs.
    shooter->bulletShootTransforms.emplace_back(muzzle);
    shooter->flamethrower = muzzle;
    shooter->electricity = muzzle->AddComponent<game::Electricity>();
    shooter->BulletDef = def;
    pool->playerTank = shooter;

    game::Vehicle* target = MakeUnit("EnemyTankMain", {6.5f, 0.5f});
    AsEnemy(target);
    Frames(1, 0.02);
    for (int frame = 0; frame < 150; ++frame) {
        shooter->Shoot(true);
        Frames(1, 0.02);
    }
    shooter->Shoot(false);
    // Two more seconds let shots in flight arrive and 0.2 s fuses run out.
    Frames(100, 0.02);
    EXPECT_LT(target->CurrentHealth, 100) << "kind " << static_cast<int>(def.type);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WeaponKindTest,
                         ::testing::Values(BulletType::Cannon, BulletType::Flame, BulletType::Small,
                                           BulletType::Grenade, BulletType::Missile,
                                           BulletType::Lightning, BulletType::Laser,
                                           BulletType::Battery));

}  // namespace
