// Boosters in a match: each of the seven used on flat ground next to target
// tanks with its effect measured, the shields' seams, the saw a wreck loses,
// and owners or hosts that die while their effect runs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "battle/ai_controller.h"
#include "battle/booster_effects.h"
#include "battle_fixture.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics2d.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/tween/tween.h"
#include "vehicles/booster_behaviour.h"
#include "vehicles/bullet.h"
#include "vehicles/health_pack.h"
#include "vehicles/impact.h"
#include "vehicles/projectile_pool.h"
#include "vehicles/weapon.h"

namespace {

using battletest::BattleTest;
using engine::Vector3;
using game::BoosterGameplayType;
using game::GameMode;
using game::TankContainer;
using game::TankGame;
using game::Vehicle;

// Fifty frames make a second, so the frame counts in the tests read as time: Frames(250, kStep) is
// 5 s. Timing tolerances are multiples of this step, because a wait can only end on a frame.
constexpr float kStep = 0.02f;
// Taken from the mine itself, so the tolerance on its fuse follows the real number of blinks.
constexpr int kBlinks = game::Mine::kBlinks;

// Shared ground for every test here. A test calls Begin first, places its targets with Target,
// fires the booster through PlayerUses or TankGame::DoBooster, then steps frames and reads health,
// sounds and live components.
class Boosters : public BattleTest {
  protected:
    // Returns void because the ASSERT macros need it. It fills game, player and controls, which
    // the other helpers use unchecked, so nothing else in the fixture may run before it.
    void Begin(GameMode mode = GameMode::Arena) {
        // The sound hook is wired before the match starts and records each name with its time.
        // Tests use that record to count events and to time them.
        Wire([this](TankGame& battle) {
            battle.screens.playClipAt = [this](const std::string& name, Vector3, float) {
                sounds.push_back({name, Now()});
            };
        });
        game = StartMatch(mode);
        ASSERT_NE(game, nullptr);
        player = game->playerTankContainer.get();
        ASSERT_NE(player, nullptr);
        // A sandbox: the match's own opponents and their AI leave, and the
        // clock never runs out; each test places the targets it needs.
        if (game->aiController) game->aiController->Disable();
        // Both sides are switched off and then dropped from the lists, so later entries in
        // arenaEnemies are just the targets a test placed.
        for (auto* side : {&game->arenaEnemies, &game->arenaAllies}) {
            for (auto& t : *side)
                if (t) t->gameObject()->SetActive(false);
            side->clear();
        }
        game->arenaTime = 1e9f;
        Frames(1, kStep);
        controls = MakeControls();
        // The plateau before the front wall, its ground built around the tank.
        game->UpdateGroundMesh(kPlayerX);
        Place(player, kPlayerX);
        // Place drops the tank from a little above the surface; these 0.6 s let it land and come
        // to rest before anything is measured.
        Frames(30, kStep);
    }
    // Game time, not wall time, so intervals between two readings depend on the frames stepped.
    float Now() const { return static_cast<float>(engine::Time::time()); }
    // The ground's surface in the world.
    float Ground(float x) const {
        // The ray starts at height 100 and reaches down to -100, and the mask keeps tanks and
        // shells from being taken for ground. Where nothing is hit, -1000 comes back, which puts a
        // misplaced tank far out of the scene.
        auto hit = engine::Physics2D::Raycast({x, 100}, {0, -1}, 200,
                                              engine::LayerMask::GetMask("Ground"));
        return hit ? hit.point.y : -1000;
    }
    // Teleports a tank and wipes its motion. Every rigidbody is stopped, not just the main one, or
    // the old speed would carry over to the new spot. The tank starts 1.2 above the surface, so
    // callers step some frames to let it settle.
    void Place(Vehicle* v, float x) {
        v->transform().SetPosition({x, Ground(x) + 1.2f, 0});
        v->transform().SetRotation(0);
        for (auto& b : v->rigidbodies)
            if (b) b->SetVelocity({0, 0});
    }
    // An opponent on the right-hand side at x, facing the player.
    TankContainer* Target(float x) {
        // Built from game->playerTank, so a target is the same kind of tank as the one the match
        // gave as playerTank. The layer and the facing are changed first and the hit mask is
        // refreshed after them.
        TankContainer* t =
            game->SpawnPlayer({x, Ground(x) + 1.2f, 0}, *game->playerTank, 0, 0, nullptr);
        TankGame::SetLayerRecursive(t->transform(),
                                    engine::LayerMask::NameToLayer("PlayerTankRight"));
        game->FlipTank(t);
        t->UpdateHitMask();
        // Joining arenaEnemies makes the match treat the tank as an opponent. Callers that expect
        // it to die keep an engine::Ref, not this raw pointer.
        game->arenaEnemies.emplace_back(t);
        return t;
    }
    // Works on a copy, so setting the level and the count leaves the table in Vars() as it was for
    // the next call.
    game::Booster Make(BoosterGameplayType type, int level) const {
        game::Booster b = game->Vars().GetBooster(type);
        b.Level = level;
        b.Count = 1;
        return b;
    }
    // The player's way: the booster button's press through its controller.
    void PlayerUses(const game::Booster& b) {
        // The booster has to be on the tank before the press, since DoBooster is given no argument
        // and acts on what the tank carries.
        player->Booster = b;
        controls->DoBooster();
    }
    // Counts exact name matches since Begin, so a test can prove that a sound came once, several
    // times or not at all.
    int Played(const std::string& name) const {
        return static_cast<int>(std::count_if(sounds.begin(), sounds.end(),
                                              [&](const auto& s) { return s.first == name; }));
    }
    // Gives the time of the first playing, or -1 if the sound was never heard. Later repeats do
    // not change the answer.
    float PlayedAt(const std::string& name) const {
        for (const auto& s : sounds)
            if (s.first == name) return s.second;
        return -1;
    }
    // The live ones (the battle's templates hold inactive ones).
    template <class T>
    std::vector<T*> All() const {
        // The search includes inactive nodes and then keeps those active in the whole hierarchy,
        // so a child under a switched-off parent is dropped too. Only nodes below the game's own
        // node are found.
        std::vector<T*> live;
        for (T* c : game->gameObject()->GetComponentsInChildren<T>(true))
            if (c->gameObject()->activeInHierarchy()) live.push_back(c);
        return live;
    }
    // A shell of `owner` at `at` flying with `velocity`, as the battle flies them.
    std::shared_ptr<game::Bullet> Shell(Vehicle* owner, Vector3 at, engine::Vector2 velocity,
                                        float damage) {
        // Borrows the airstrike missile's object and pairs it with a hand-made record, which lets
        // a test choose owner, place, speed and damage freely.
        engine::GameObject* obj = game::BuildAirstrikeMissile(game->gameObject());
        obj->transform().SetPosition(at);
        obj->SetActive(true);
        auto record = std::make_shared<game::Bullet>();
        record->transform = obj;
        record->owner = owner->gameObject();
        record->damage = damage;
        record->startX = at.x;
        record->cacheIndex = -1;
        // The owner's mask decides what the shell can hit, so a shell of the player and one of an
        // enemy behave differently on the same path.
        record->hitMask = owner->hitMask;
        auto* body = obj->GetComponent<engine::Rigidbody2D>();
        // Without gravity the shell keeps a straight line, and the place it hits follows from its
        // start and velocity alone.
        body->SetGravityScale(0);
        body->SetVelocity(velocity);
        // The object and the live list share the record with the caller. The test can therefore
        // still read spent after the battle has dropped the shell from its list.
        obj->GetComponent<game::BulletContainer>()->Bullet = record;
        game->projectiles->bullets.push_back(record);
        return record;
    }

    // Targets are placed at offsets from this x; the table test checks that the ground 5 to its
    // left and 10 to its right is at one height.
    static constexpr float kPlayerX = 30;
    game::TouchScreenController* controls = nullptr;
    TankGame* game = nullptr;
    TankContainer* player = nullptr;
    // Kept in the order of playing, which PlayedAt relies on to return the earliest time.
    std::vector<std::pair<std::string, float>> sounds;
};

// ---------------------------------------------------------------- the table

struct Case {
    // Picks the branch of the test's switch; an unlisted type ends in the failing default.
    BoosterGameplayType type;
    // Goes into Make and so sets what GetValue returns. The mine is run at two levels because its
    // fuse length depends on that value.
    int level;
};

// Joins the match fixture with a test parameter, so each case gets a fresh match of its own.
class BoosterTable : public Boosters, public ::testing::WithParamInterface<Case> {};

TEST_P(BoosterTable, EffectMeasuredOnFlatGround) {
    Begin();
    const Case c = GetParam();
    const game::Booster b = Make(c.type, c.level);
    // The meaning of this number changes with the booster: damage per missile for the airstrike,
    // share of full health for the repair kit, damage per second for the saw, damage per blob for
    // napalm. For the shockwave, the mine and the force field it blends between a lowest and a
    // highest setting.
    const float value = b.GetValue();
    const float full = player->Stats().health;
    ASSERT_GT(full, 0);
    ASSERT_NEAR(Ground(kPlayerX - 5), Ground(kPlayerX + 10), 1e-3f) << "not flat ground";

    switch (c.type) {
        case BoosterGameplayType::Airstrike: {
            TankContainer* target = Target(kPlayerX + 7);
            Frames(20, kStep);
            const float before = target->CurrentHealth;
            const float y0 = player->transform().position().y,
                        x0 = player->transform().position().x;
            const float t0 = Now();
            PlayerUses(b);
            // Keyed by the record, so a missile is noted once, in the state it had when first
            // seen, however many frames it stays in flight.
            std::map<const game::Bullet*, std::pair<float, float>> seen;  // start x, time
            for (int i = 0; i < 100; ++i) {
                // The list is read before the frame is stepped, so a missile launched by the press
                // itself is logged at time 0, as the check for missile 0 demands.
                for (const auto& r : game->projectiles->bullets)
                    if (r->owner.get() == player->gameObject() && !seen.count(r.get())) {
                        seen[r.get()] = {r->startX, Now() - t0};
                        EXPECT_EQ(r->cacheIndex, -1);
                        EXPECT_FLOAT_EQ(r->damage, value);
                        EXPECT_FLOAT_EQ(r->definition.hitForce, 100);
                        EXPECT_FLOAT_EQ(r->definition.bulletGravityScale, 1);
                        // The height is allowed 0.3 of play, as a missile may already have moved a
                        // little when it is first seen.
                        EXPECT_NEAR(r->transform->transform().position().y, y0 + 7.5f, 0.3f);
                    }
                Frames(1, kStep);
            }
            const int count = game->Vars().airstrikeMissileCount;
            ASSERT_EQ(static_cast<int>(seen.size()), count);
            std::vector<std::pair<float, float>> row;
            for (auto& [_, v] : seen) row.push_back(v);
            // Sorting by start x turns the map's address order into the order of the row, so index
            // i below is the i-th missile outward from the tank.
            std::sort(row.begin(), row.end());
            for (int i = 0; i < count; ++i) {
                // Missile 2, for example, is due 6 units ahead of the tank and 0.5 s after the
                // press, give or take 0.041 s. The time tolerance grows with i because every wait
                // in the chain can overrun by a frame.
                EXPECT_NEAR(row[i].first - x0, 2.0f + 2.0f * i, 0.1f) << "missile " << i;
                // Each wait ends on the first frame at or past its 0.25 s.
                EXPECT_NEAR(row[i].second, 0.25f * i, kStep * i + 1e-3f) << "missile " << i;
            }
            EXPECT_LT(target->CurrentHealth, before) << "the row hits the tank below it";
            break;
        }
        case BoosterGameplayType::RepairKit: {
            // Starting at a quarter leaves room for the heal to show. With full health 100 and a
            // value of 0.2, the tank should end at 45.
            player->CurrentHealth = full * 0.25f;
            // A screen's tween running beside the wrench show.
            engine::GameObject* other = engine::GameObject::Create("Other");
            float otherValue = 0;
            // Lasts 30 s, so it is still running when the wrench is removed and shows whether that
            // removal cancels tweens it does not own.
            engine::Tween::Value(other, 0, 1, 30, [&](float v) { otherValue = v; });
            PlayerUses(b);
            EXPECT_TRUE(RunUntil([&] { return !All<game::HealthPack>().empty(); }, 5));
            game::HealthPack* pack = nullptr;
            for (auto* p : All<game::HealthPack>())
                if (p->gameObject()->activeInHierarchy()) pack = p;
            ASSERT_NE(pack, nullptr);
            EXPECT_NEAR(pack->transform().position().y, player->transform().position().y + 10,
                        0.5f);
            ASSERT_TRUE(RunUntil([&] { return pack->pickedUp(); }, 300));
            // The wrench gets its own Ref at the pick-up: it is watched after the pack has done
            // its work, and the Ref turns false once the object is destroyed.
            engine::Ref<engine::GameObject> wrench = pack->wrench;
            Frames(60, kStep);  // the heal runs over a second; the wrench has risen
            EXPECT_NEAR(player->CurrentHealth, full * (0.25f + value), full * 0.01f);
            ASSERT_TRUE(wrench);
            EXPECT_NEAR(wrench->transform().position().y, player->transform().position().y + 3,
                        0.2f);
            // Together with the 60 frames above this makes 6.2 s since the pick-up, past the 5 s
            // the wrench stays.
            Frames(250, kStep);
            EXPECT_FALSE(wrench) << "the wrench is gone 5 s after the pick-up";
            EXPECT_TRUE(engine::Tween::IsTweening(other)) << "only the wrench's tweens end";
            const float v = otherValue;
            // Being listed as tweening is not enough; the value must also move on over these
            // frames.
            Frames(5, kStep);
            EXPECT_GT(otherValue, v);
            EXPECT_NEAR(player->CurrentHealth, full * (0.25f + value), full * 0.01f)
                << "one pack heals once";
            break;
        }
        case BoosterGameplayType::CircleSaw: {
            // Fitting the same booster twice is deliberate: the second call must reuse the saw
            // already there and not add another.
            player->SetTankBooster(b);
            player->SetTankBooster(b);
            ASSERT_EQ(player->gameObject()->GetComponentsInChildren<game::CircleSaw>(true).size(),
                      1u)
                << "fitted once";
            game::CircleSaw* saw = player->gameObject()->GetComponentInChildren<game::CircleSaw>();
            ASSERT_NE(saw, nullptr);
            // A target right on the blade.
            TankContainer* target = Target(saw->transform().position().x + 1.2f);
            ASSERT_TRUE(RunUntil([&] { return saw->didStart; }, 100)) << "it falls onto the blade";
            const float before = target->CurrentHealth;
            const float x0 = player->transform().position().x;
            // Contact can break while the saw pushes its tank away, so only frames in which the
            // blade is cutting are counted.
            int cutting = 0;
            for (int i = 0; i < 25; ++i) {
                Frames(1, kStep);
                if (saw->didStart) ++cutting;
            }
            ASSERT_GT(cutting, 0) << "the blade never touched the target";
            // Damage is a rate times the time in contact: at 10 per second, 25 cutting frames cost
            // 10 * 0.02 * 25 = 5. The tolerance is one frame's worth, since the count may be off
            // by one at either end.
            EXPECT_NEAR(before - target->CurrentHealth, value * kStep * cutting,
                        value * kStep * 1.01f);
            EXPECT_LT(player->transform().position().x, x0) << "the saw pushes its tank back";
            // Any other booster hides it again.
            player->SetTankBooster(Make(BoosterGameplayType::Mine, 0));
            EXPECT_FALSE(saw->gameObject()->activeSelf());
            break;
        }
        case BoosterGameplayType::Shockwave: {
            // Two targets at different distances must lose the same health, which shows that the
            // damage does not fall off with range.
            TankContainer* near = Target(kPlayerX + 3.5f);
            TankContainer* far = Target(kPlayerX + 6);
            Frames(30, kStep);
            const float n0 = near->CurrentHealth, f0 = far->CurrentHealth;
            const float p0 = player->CurrentHealth;
            PlayerUses(b);
            // Three seconds give the wave time to pass both tanks, and a second hit on either
            // would show in the sums below.
            Frames(150, kStep);
            // Runs from 5 at value 0 to 10 at value 1; a value of 0.5 gives 7.5.
            const float damage = 5 + (10 - 5) * value;
            EXPECT_NEAR(n0 - near->CurrentHealth, damage, 1e-3f) << "damaged once";
            EXPECT_NEAR(f0 - far->CurrentHealth, damage, 1e-3f) << "damaged once";
            EXPECT_FLOAT_EQ(player->CurrentHealth, p0) << "its owner is spared";
            EXPECT_TRUE(All<game::Shockwave>().size() <= 1u);
            break;
        }
        case BoosterGameplayType::Mine: {
            engine::Ref<TankContainer> target = Target(kPlayerX + 8);
            Frames(20, kStep);
            const float p0 = player->CurrentHealth, t0 = target->CurrentHealth;
            PlayerUses(b);
            Frames(2, kStep);
            // A Ref, because the mine destroys itself during the test and the last check asks
            // whether it is gone.
            engine::Ref<game::Mine> mine;
            for (auto* m : All<game::Mine>())
                if (m->gameObject()->activeInHierarchy()) mine = m;
            ASSERT_TRUE(mine);
            EXPECT_EQ(Played("mineSpawn"), 1);
            const float mineX = mine->transform().position().x;
            Frames(200, kStep);  // armed, under its own tank: nothing
            ASSERT_TRUE(mine);
            EXPECT_NEAR(mine->transform().position().y, Ground(mineX), 0.05f) << "it rests";
            EXPECT_EQ(Played("mineBeep"), 0) << "never for its own tank's layer";
            EXPECT_TRUE(mine->mainSprite->enabled()) << "the player's own mine stays visible";
            // The player drives off and the target comes over it.
            Place(player, kPlayerX - 8);
            ASSERT_TRUE(target);
            // The target is set down 1.5 beside the mine, after the player has left it, so the
            // beeps that follow can only come from the target.
            Place(target.get(), mineX + 1.5f);
            Frames(5, kStep);
            // The fuse gets shorter as the value rises: 2.5 s at 0, 2 s at 0.5 and 1.5 s at 1.
            const float T = 2.5f + (1.5f - 2.5f) * value;
            ASSERT_TRUE(RunUntil([&] { return Played("mineExplode") > 0; }, 250));
            EXPECT_EQ(Played("mineBeep"), 3) << "the glow comes on three times of five";
            // This is only a starting value; the loop replaces it with the time from the first
            // beep to the blast.
            float fuse = PlayedAt("mineExplode") - sounds[0].second;  // from the first beep...
            for (const auto& s : sounds)
                if (s.first == "mineBeep") {
                    fuse = PlayedAt("mineExplode") - s.second;
                    break;
                }
            // One frame of slack per blink, because each blink's wait is rounded up to a frame by
            // itself.
            EXPECT_NEAR(fuse, T, kBlinks * kStep);
            // Two more seconds, so that a second blast or further damage would be caught.
            Frames(100, kStep);
            ASSERT_TRUE(target);
            EXPECT_EQ(Played("mineExplode"), 1) << "a single blast";
            // The loss is 10 at both tested levels: the level changes the fuse, not the damage.
            EXPECT_NEAR(t0 - target->CurrentHealth, 10, 1e-3f);
            EXPECT_FLOAT_EQ(player->CurrentHealth, p0);
            EXPECT_FALSE(mine) << "gone after its blast";
            break;
        }
        case BoosterGameplayType::ForceField: {
            // Stands well away and serves as the owner of the foreign shells fired by hand below.
            TankContainer* enemy = Target(kPlayerX + 12);
            PlayerUses(b);
            Frames(40, kStep);  // grown
            game::ForceField* field = player->ActiveForceField.get();
            ASSERT_NE(field, nullptr);
            // The field holds between 10% and 20% of the tank's full health. A tank with 100 and a
            // value of 0.5 gets a field of 15.
            const float fieldHealth = (0.1f + 0.1f * value) * full;
            EXPECT_NEAR(field->fullHealth, fieldHealth, 1e-3f);
            EXPECT_NEAR(field->pushForce, 100 + 100 * value, 1e-3f);
            const float p0 = player->CurrentHealth;
            Vector3 c = player->transform().position();
            // Its own shell passes through.
            auto own = Shell(player, c + Vector3{-0.4f, 1.0f, 0}, {0, 8}, 5);
            Frames(3, kStep);
            EXPECT_FALSE(own->spent);
            EXPECT_NEAR(field->health, fieldHealth, 1e-3f);
            // Foreign shells are absorbed until the field gives.
            float shell = fieldHealth * 0.4f;
            // Each shell takes 40% of the field, so it stands at 60% and 20% after the first two
            // and gives way on the third. The loop also stops if the field goes too early.
            for (int i = 0; i < 3 && player->ActiveForceField; ++i) {
                // Starts 4 to the right and flies left at 10 units a second, so the 0.4 s stepped
                // next are enough to reach the field around the tank.
                auto r = Shell(enemy, c + Vector3{4, 0.3f, 0}, {-10, 0}, shell);
                Frames(20, kStep);
                EXPECT_TRUE(r->spent) << "shell " << i;
                EXPECT_EQ(std::count(game->projectiles->bullets.begin(),
                                     game->projectiles->bullets.end(), r),
                          0)
                    << "off the live list at once";
                // The field is gone after the third shell, so the pointer to it may be read only
                // after the first two.
                if (i < 2) {
                    EXPECT_NEAR(field->health, fieldHealth - shell * (i + 1), 1e-3f);
                }
            }
            Frames(2, kStep);
            EXPECT_FALSE(player->ActiveForceField) << "gone at zero health";
            EXPECT_EQ(Played("forceFieldAbsorbBig"), 3);
            EXPECT_FLOAT_EQ(player->CurrentHealth, p0) << "the field took every hit";
            break;
        }
        case BoosterGameplayType::Napalm: {
            TankContainer* target = Target(kPlayerX + 7);
            Frames(20, kStep);
            const float t0 = target->CurrentHealth;
            const float tstart = Now();
            PlayerUses(b);
            std::vector<std::pair<float, float>> shells;
            std::vector<const game::Bullet*> seen;
            for (int i = 0; i < 20; ++i) {
                // As with the airstrike, the list is read before each step and a record is noted
                // once. The vectors keep launch order, so no sorting is needed later.
                for (const auto& r : game->projectiles->bullets)
                    if (r->owner.get() == player->gameObject() &&
                        std::find(seen.begin(), seen.end(), r.get()) == seen.end()) {
                        seen.push_back(r.get());
                        shells.push_back({r->startX, Now() - tstart});
                    }
                Frames(1, kStep);
            }
            const int count = game->Vars().napalmMissileCount;
            ASSERT_EQ(static_cast<int>(shells.size()), count);
            for (int i = 0; i < count; ++i) {
                // Places are measured from the first shell, so only the spacing is tested, not
                // where the row begins. Shell 2 should start 5 units further on and 0.2 s after
                // the press.
                EXPECT_NEAR(shells[i].first - shells[0].first, 2.5f * i, 0.05f);
                EXPECT_NEAR(shells[i].second, 0.1f * i, kStep * i + 1e-3f);
            }
            ASSERT_TRUE(RunUntil([&] { return Played("napalmExplosion") == count; }, 300));
            Frames(2, kStep);
            auto fires = All<game::NapalmFireBehaviour>();
            // Each shell bursts into five blobs, so three shells would leave fifteen. The count is
            // taken just after the last explosion, before any blob can burn out.
            EXPECT_EQ(static_cast<int>(fires.size()), count * 5);
            for (auto* f : fires) {
                EXPECT_FLOAT_EQ(f->damage, value);
                // A blob spreads its whole damage over the time it clings to a tank: 10 over 4 s
                // would be 2.5 a second.
                EXPECT_NEAR(f->dps, f->damage / f->durationAttached, 1e-4f);
            }
            Frames(250, kStep);
            EXPECT_LT(target->CurrentHealth, t0) << "the fire burns the tank it fell on";
            // Every blob ends: stopped and gone after its time.
            Frames(static_cast<int>((game->Vars().napalmFireMaxDuration * 2.3f) / kStep), kStep);
            EXPECT_TRUE(All<game::NapalmFireBehaviour>().empty());
            EXPECT_TRUE(game->projectiles->tanksOnFire.empty());
            break;
        }
        default:
            FAIL();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seven, BoosterTable,
    ::testing::Values(Case{BoosterGameplayType::Airstrike, 7},
                      Case{BoosterGameplayType::RepairKit, 0},
                      Case{BoosterGameplayType::CircleSaw, 14},
                      Case{BoosterGameplayType::Shockwave, 7}, Case{BoosterGameplayType::Mine, 0},
                      Case{BoosterGameplayType::Mine, 14}, Case{BoosterGameplayType::ForceField, 7},
                      Case{BoosterGameplayType::Napalm, 7}),
    [](const auto& info) {
        // The level is part of the name because the mine appears twice and GoogleTest needs a
        // unique name for each case.
        return std::string(
                   game::EnumNames<BoosterGameplayType>::names[static_cast<int>(info.param.type)]) +
               "Level" + std::to_string(info.param.level);
    });

// ------------------------------------------------- owners and hosts that die

class OwnerDies : public Boosters, public ::testing::WithParamInterface<BoosterGameplayType> {};

// An opponent uses its booster the computer tanks' way and is removed while
// the effect runs: the effect ends cleanly or goes on without it.
TEST_P(OwnerDies, MidEffectWithoutACrashOrAStaleReference) {
    Begin();
    const BoosterGameplayType type = GetParam();
    player->CurrentHealth = 1e6f;  // the player outlives every effect
    // Held by a Ref so the test can prove that the tank is really gone before the long run begins.
    engine::Ref<TankContainer> owner = Target(kPlayerX + 5);
    Frames(20, kStep);
    owner->Booster = Make(type, 7);
    // Fitting and firing are separate steps: the saw works by being fitted, while the other
    // boosters start with DoBooster.
    owner->SetTankBooster(owner->Booster);
    TankGame::DoBooster(owner.get());
    // Only 0.3 s pass, which leaves the effect under way when its owner dies.
    Frames(15, kStep);
    // Moves the owner off its mine, so that the mine is left alone with nobody near it when the
    // owner is destroyed.
    if (type == BoosterGameplayType::Mine) Place(owner.get(), kPlayerX + 12);
    Frames(2, kStep);

    owner->CurrentHealth = 0;
    // The owner goes in two stages, first as a wreck and then, a frame later, as an object removed
    // altogether. Effects must cope with both.
    game->DestroyVehicle(owner.get(), 1, false);
    Frames(1, kStep);
    // Inactive nodes are searched as well, so a saw that was merely hidden would fail this check.
    EXPECT_TRUE(owner->gameObject()->GetComponentsInChildren<game::CircleSaw>(true).empty())
        << "a wreck keeps no saw";
    engine::GameObject::Destroy(owner->gameObject());
    Frames(1, kStep);
    ASSERT_FALSE(owner);

    if (type == BoosterGameplayType::Mine) {
        ASSERT_EQ(All<game::Mine>().size(), 1u);
        // With its owner gone, the mine needs someone from the other side to set it off. The size
        // check above must come first, since element 0 is read here.
        Place(player, All<game::Mine>()[0]->transform().position().x);
    }
    // Fourteen seconds let every kind of effect run out, so whatever is still found below was left
    // behind.
    Frames(700, kStep);

    EXPECT_TRUE(All<game::CircleSaw>().empty());
    EXPECT_TRUE(All<game::ForceField>().empty());
    EXPECT_TRUE(All<game::Shockwave>().empty());
    EXPECT_TRUE(All<game::Mine>().empty());
    if (type == BoosterGameplayType::Mine) {
        EXPECT_EQ(Played("mineExplode"), 1) << "it still blows";
    }
    // Shells may still be in flight, but each record on the list needs a living object and must
    // not be spent already.
    for (const auto& r : game->projectiles->bullets)
        EXPECT_TRUE(r->transform && !r->spent) << "no spent or orphaned record left";
    for (const auto& v : game->projectiles->tanksOnFire) EXPECT_TRUE(v);
}

INSTANTIATE_TEST_SUITE_P(
    Seven, OwnerDies,
    ::testing::Values(BoosterGameplayType::Airstrike, BoosterGameplayType::RepairKit,
                      BoosterGameplayType::CircleSaw, BoosterGameplayType::Shockwave,
                      BoosterGameplayType::Mine, BoosterGameplayType::ForceField,
                      BoosterGameplayType::Napalm),
    [](const auto& info) {
        return std::string(
            game::EnumNames<BoosterGameplayType>::names[static_cast<int>(info.param)]);
    });

// A fire blob stuck to a tank drops off its wreck, burns on and ends; the
// wreck removed afterwards leaves nothing pointing at it.
TEST_F(Boosters, FireBlobIsReleasedWhenItsHostDies) {
    Begin();
    engine::Ref<TankContainer> host = Target(kPlayerX + 7);
    // Enough health to outlast the fire, so the host dies exactly when the test sets its health to
    // zero.
    host->CurrentHealth = 1e6f;
    Frames(20, kStep);
    PlayerUses(Make(BoosterGameplayType::Napalm, 7));
    engine::Ref<game::NapalmFireBehaviour> stuck;
    ASSERT_TRUE(RunUntil(
        [&] {
            // A blob counts as stuck when it names the host as its vehicle and also hangs below it
            // in the tree. It sits under a node between them, hence the look at the parent's
            // parent.
            for (auto* f : All<game::NapalmFireBehaviour>())
                if (f->attachedVehicle.get() == host.get() &&
                    f->transform().parent() != &game->transform() &&
                    f->transform().parent()->parent() == &host->transform())
                    stuck = f;
            return static_cast<bool>(stuck);
        },
        300))
        << "no blob stuck to the tank";
    EXPECT_EQ(game->projectiles->tanksOnFire.size(), 1u);
    // Setting the health to zero is all the test does; the battle has to notice the death within
    // the next two frames and release the blob itself.
    host->CurrentHealth = 0;
    Frames(2, kStep);
    ASSERT_TRUE(stuck);
    EXPECT_FALSE(stuck->attachedVehicle);
    EXPECT_FALSE(stuck->stopped) << "it burns on the ground";
    // The node in between has moved from the tank to the battle's own node, so removing the wreck
    // cannot take the blob with it.
    EXPECT_EQ(stuck->transform().parent()->parent(), &game->transform());
    EXPECT_TRUE(game->projectiles->tanksOnFire.empty());
    engine::GameObject::Destroy(host->gameObject());
    Frames(60, kStep);
    ASSERT_TRUE(stuck);
    // The blob keeps a list of the vehicles it damages, and an entry for the destroyed host would
    // show here as an empty reference.
    EXPECT_TRUE(std::none_of(stuck->damageVehicles.begin(), stuck->damageVehicles.end(),
                             [](const auto& v) { return !v; }));
}

// The shields' seams: a direct hit and a weapon's beam on a shielded tank
// go to its field, the field's own tank passes through it.
TEST_F(Boosters, ShieldSeamsSendHitsToTheField) {
    Begin();
    TankContainer* enemy = Target(kPlayerX + 10);
    PlayerUses(Make(BoosterGameplayType::ForceField, 14));
    Frames(40, kStep);
    game::ForceField* field = player->ActiveForceField.get();
    ASSERT_NE(field, nullptr);
    // The checks below count down from this figure, so the strength of the field at this level
    // does not matter.
    const float h = field->health;
    // The shield calls are hooks that can be unset, so each is checked before it is called;
    // starting a match has to install them.
    ASSERT_NE(game::Impacts::AbsorbOnShield, nullptr);
    game::Impacts::AbsorbOnShield(player, {kPlayerX, 0}, 2);
    EXPECT_FLOAT_EQ(field->health, h - 2);
    ASSERT_NE(game::Weapon::ShieldHit, nullptr);
    // The field's own tank gets false, meaning that the beam is not stopped. The total of 5 below,
    // 2 from the direct hit and 3 from the enemy's beam, shows that this call cost the field
    // nothing.
    EXPECT_FALSE(game::Weapon::ShieldHit(field->gameObject(), player, {kPlayerX, 0}, 3));
    EXPECT_TRUE(game::Weapon::ShieldHit(field->gameObject(), enemy, {kPlayerX, 0}, 3));
    EXPECT_FLOAT_EQ(field->health, h - 5);
    EXPECT_FALSE(game::Weapon::ShieldHit(player->gameObject(), enemy, {kPlayerX, 0}, 3))
        << "no field on that node";
}

// In the two-versus-two arena every kick of the wave is halved.
TEST_F(Boosters, ShockwaveKicksAreHalvedInTwoVersusTwo) {
    Begin();
    TankContainer* target = Target(kPlayerX + 4);
    Frames(30, kStep);
    // Builds a wave by hand and calls its trigger directly. No frame is stepped between the two
    // kicks, so the game mode is the only thing that differs.
    auto kick = [&](GameMode mode) {
        game::PlayerDataManager::SelectedGameMode = mode;
        engine::GameObject* obj = game::Shockwave::Build(game->gameObject());
        obj->transform().SetPosition(player->transform().position());
        obj->SetActive(true);
        auto* wave = obj->GetComponent<game::Shockwave>();
        // Both waves are held at the same halfway point, so any dependence of the kick on progress
        // cancels out.
        wave->progress = 0.5f;
        engine::Rigidbody2D* body = target->Rigidbody.get();
        // Clears the speed left by the kick before, or the second reading would contain both.
        body->SetVelocity({0, 0});
        wave->OnTriggerEnter2D(target->collider2Ds[0].get());
        float vy = body->velocity().y;
        engine::GameObject::Destroy(obj);
        return vy;
    };
    float one = kick(GameMode::Arena), two = kick(GameMode::Arena2v2);
    // The selected mode is static and outlives this match, so it is put back for the tests that
    // follow.
    game::PlayerDataManager::SelectedGameMode = GameMode::Arena;
    // Needed beside the ratio check, which two kicks of zero would also pass.
    EXPECT_GT(one, 0);
    EXPECT_NEAR(two, one * 0.5f, one * 0.01f);
}

// A computer tank's wave sits on the right-hand side's layer, and its mine
// hides from the player two seconds after it is laid.
TEST_F(Boosters, TheRightHandSidesWaveAndMine) {
    Begin();
    TankContainer* enemy = Target(kPlayerX + 10);
    Frames(20, kStep);
    enemy->Booster = Make(BoosterGameplayType::Shockwave, 7);
    TankGame::DoBooster(enemy);
    // The wave is looked up after a single frame, while it is still a live child of the tank that
    // set it off.
    Frames(1, kStep);
    auto* wave = enemy->GetComponentInChildren<game::Shockwave>();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->gameObject()->layer(), engine::LayerMask::NameToLayer("ShockwaveRight"));
    EXPECT_FLOAT_EQ(wave->transform().position().z, -0.5f);
    EXPECT_EQ(wave->Owner.get(), enemy);

    enemy->Booster = Make(BoosterGameplayType::Mine, 7);
    TankGame::DoBooster(enemy);
    Frames(2, kStep);
    engine::Ref<game::Mine> mine;
    for (auto* m : All<game::Mine>()) mine = m;
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->mainSprite->enabled());
    // With the two frames above this comes to 2.24 s since the mine was laid, just past the two
    // seconds it stays in view.
    Frames(110, kStep);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->mainSprite->enabled()) << "the other side's mine is hidden";
    // The enemy leaves before the player arrives, so it is the player who sets the mine off and
    // brings its sprite back.
    Place(enemy, kPlayerX + 20);
    Place(player, mine->transform().position().x);
    Frames(3, kStep);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->mainSprite->enabled()) << "shown when set off";
}

// --------------------------------------------------------------- the looks

// Each effect drawn in a match at the moment it shows best; the picture
// differs from the one before the booster was used around the tanks.
class BoosterPicture : public Boosters,
                       public ::testing::WithParamInterface<BoosterGameplayType> {};

TEST_P(BoosterPicture, EffectIsDrawnInTheMatch) {
    const BoosterGameplayType type = GetParam();
    // Screen size and drawing target are set before Begin, so the match starts with the size that
    // the pictures are taken at.
    engine::Screen::SetSize(1280, 720);
    auto& render = eng().GetSystem<engine::RenderSystem>();
    ASSERT_TRUE(render.UseOffscreenTarget(1280, 720));
    // Without this there may be no finished frame to read back through lastFrame.
    render.KeepLastFrame(true);
    Begin();
    // The saw reaches only what stands close, so its target is put at 3.2; the others get room for
    // their effect to spread.
    TankContainer* target = Target(kPlayerX + (type == BoosterGameplayType::CircleSaw ? 3.2f : 7));
    // The tanks must be at rest before the first picture, or their settling would count as a
    // change.
    Frames(60, kStep);
    // Makes a copy that later frames cannot overwrite, in a format of four bytes per pixel so that
    // pixels compare as whole Uint32 values. The test owns each copy and frees it at the end.
    auto copy = [&] {
        SDL_Surface* f = render.lastFrame();
        return f ? SDL_ConvertSurfaceFormat(f, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    };
    SDL_Surface* before = copy();
    ASSERT_NE(before, nullptr);
    const game::Booster b = Make(type, 10);
    // Time from the use of the booster to the second picture; the cases below change it to suit
    // their effect.
    float seconds = 0.6f;
    switch (type) {
        case BoosterGameplayType::CircleSaw:
            player->SetTankBooster(b);
            player->SetMovement(-1);
            // Movement is set again before each frame, which keeps the tank driving left for 0.6 s
            // with the saw fitted.
            for (int i = 0; i < 30; ++i) {
                player->SetMovement(-1);
                Frames(1, kStep);
            }
            seconds = 0.1f;
            break;
        case BoosterGameplayType::RepairKit:
            player->CurrentHealth *= 0.5f;
            seconds = 2.3f;
            PlayerUses(b);
            break;
        case BoosterGameplayType::Mine:
            PlayerUses(b);
            // The mine gets 1.2 s to land and arm under its own tank. Then the tanks change
            // places, and the picture is taken 0.4 s into the target's stay.
            Frames(60, kStep);
            Place(player, kPlayerX - 2);
            Place(target, kPlayerX + 1);
            seconds = 0.4f;
            break;
        case BoosterGameplayType::Napalm:
            seconds = 1.9f;
            PlayerUses(b);
            break;
        case BoosterGameplayType::Shockwave:
            seconds = 0.35f;
            PlayerUses(b);
            break;
        default:
            PlayerUses(b);
            break;
    }
    Frames(static_cast<int>(seconds / kStep), kStep);
    SDL_Surface* after = copy();
    ASSERT_NE(after, nullptr);
    long changed = 0;
    auto* a = static_cast<Uint32*>(before->pixels);
    auto* c = static_cast<Uint32*>(after->pixels);
    // Walks both pictures as one flat run of pixels, which relies on equal sizes and on rows
    // without padding, as 32-bit pixels have here.
    for (int i = 0; i < before->w * before->h; ++i) changed += a[i] != c[i];
    // The threshold is about 0.2% of the 921,600 pixels, so a few flickering ones do not pass for
    // an effect.
    EXPECT_GT(changed, 2000) << "nothing new drawn";
    // Pictures are saved only when this variable names a folder; the pass or fail of the test does
    // not depend on it.
    if (const char* dir = std::getenv("TREADFIRE_SHOTS")) {
        std::filesystem::create_directories(dir);
        std::string name(game::EnumNames<BoosterGameplayType>::names[static_cast<int>(type)]);
        IMG_SavePNG(after, (std::filesystem::path(dir) / ("booster_" + name + ".png")).c_str());
    }
    SDL_FreeSurface(before);
    SDL_FreeSurface(after);
}

INSTANTIATE_TEST_SUITE_P(
    Seven, BoosterPicture,
    ::testing::Values(BoosterGameplayType::Airstrike, BoosterGameplayType::RepairKit,
                      BoosterGameplayType::CircleSaw, BoosterGameplayType::Shockwave,
                      BoosterGameplayType::Mine, BoosterGameplayType::ForceField,
                      BoosterGameplayType::Napalm),
    [](const auto& info) {
        return std::string(
            game::EnumNames<BoosterGameplayType>::names[static_cast<int>(info.param)]);
    });

}  // namespace
