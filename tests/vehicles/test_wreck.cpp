// Wreck pieces fade by their mode and are counted once per release; the crew
// takes a uniform part by part; a body is held within its tilt limit.
#include "engine/physics/box_collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "vehicle_fixture.h"
#include "vehicles/driver.h"
#include "vehicles/rigidbody_rotation_constraint.h"
#include "vehicles/scrap.h"
#include "vehicles/vehicle_art.h"

namespace {

using engine::GameObject;
using game::Scrap;
using game::ScrapMode;
using vehicletest::VehicleTest;

// Drives scrap pieces, a tilt constraint and a driver's uniform through simulated frames, then
// reads back alpha, rotation, sprites and the battle's scrap count. A piece is built by MakeScrap,
// released by calling SetActive with a mode, and aged with Seconds. Counting needs a battle made
// before the release, while the fade tests run without one.
class WreckTest : public VehicleTest {
  protected:
    // The object is created inactive and switched on only once body, collider and sprite are
    // assigned, so the piece first becomes active fully wired. Without a sprite that field stays
    // unset, and Alpha must not be called on the piece.
    Scrap* MakeScrap(bool withSprite = true, float y = 0) {
        auto* o = GameObject::Create("Scrap", nullptr, false);
        o->SetLayer(engine::LayerMask::NameToLayer("Scrap"));
        o->transform().SetPosition({0, y, 0});
        auto* scrap = o->AddComponent<Scrap>();
        scrap->body = o->AddComponent<engine::Rigidbody2D>();
        scrap->collider2d = o->AddComponent<engine::BoxCollider2D>(engine::Vector2{0.3f, 0.2f});
        if (withSprite) scrap->sprite = o->AddComponent<engine::SpriteRenderer>();
        o->SetActive(true);
        return scrap;
    }
    float Alpha(Scrap* s) { return s->sprite->color().a; }
    // Rounds to the nearest whole frame, since truncating a quotient just under an integer would
    // drop one: 0.875 s is 43.75 steps and runs 44.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / 0.02f)), 0.02); }
};

TEST_F(WreckTest, ANormalPieceFadesAfterTheWait) {
    auto* s = MakeScrap();
    s->body->SetGravityScale(0);
    s->SetActive(ScrapMode::Normal);
    // Fading is reported from the release on, even though alpha stays at 1 through the wait.
    EXPECT_TRUE(s->IsFadingOut());
    Seconds(3.4f);
    EXPECT_EQ(Alpha(s), 1) << "opaque for the 3.5 s wait";
    // 170 frames have run; 0.975 s adds 49, giving 4.38 s. That is 0.88 s into the fade, so alpha
    // is near 0.5.
    Seconds(0.1f + 0.875f);
    EXPECT_NEAR(Alpha(s), 0.5f, 0.05f) << "half way through the 1.75 s fade";
    Seconds(1.0f);
    EXPECT_LT(Alpha(s), 0.03f);
}

TEST_F(WreckTest, AnImmediatePieceFadesAtOnce) {
    auto* s = MakeScrap();
    s->body->SetGravityScale(0);
    s->SetActive(ScrapMode::FadeImmediate);
    Seconds(0.875f);
    EXPECT_NEAR(Alpha(s), 0.5f, 0.05f);
}

TEST_F(WreckTest, APieceFadingOnCollisionStaysWholeUntilItLands) {
    MakeFlatGround(0);
    SetTestGravity();
    auto* s = MakeScrap(true, 3);
    s->SetActive(ScrapMode::FadeOnCollision);
    EXPECT_FALSE(s->IsFadingOut());
    // Free fall at 6.93 covers about 0.55 units in 0.4 s, so a piece dropped from 3 is still well
    // above the ground.
    Seconds(0.4f);
    EXPECT_FALSE(s->IsFadingOut()) << "still falling";
    EXPECT_EQ(Alpha(s), 1);
    Seconds(1.5f);
    EXPECT_TRUE(s->IsFadingOut()) << "it touched the ground";
    EXPECT_LT(Alpha(s), 1);
}

TEST_F(WreckTest, EachReleaseCountsOnceAndDisablingUncountsIt) {
    game::TankGame* battle = MakeBattle();
    auto* released = MakeScrap();
    auto* idle = MakeScrap();
    auto* bare = MakeScrap(false);
    released->SetActive(ScrapMode::Normal);
    bare->SetActive(ScrapMode::Normal);
    // Only released and bare count; idle is active as an object but was never released with a
    // mode.
    EXPECT_EQ(battle->scrapCount(), 2);
    EXPECT_TRUE(bare->IsActive());
    EXPECT_FALSE(bare->IsFadingOut()) << "no sprite: counted, never fading";
    released->FadeOut(ScrapMode::FadeImmediate);  // already fading: nothing new
    idle->FadeOut(ScrapMode::FadeImmediate);      // never released: nothing
    EXPECT_FALSE(idle->IsFadingOut());
    idle->gameObject()->SetActive(false);
    EXPECT_EQ(battle->scrapCount(), 2) << "a piece never released is not uncounted";
    released->gameObject()->SetActive(false);
    EXPECT_EQ(battle->scrapCount(), 1);
}

TEST_F(WreckTest, WithoutABattleNothingIsCounted) {
    auto* s = MakeScrap();
    s->SetActive(ScrapMode::Normal);  // no battle: must not fail
    s->gameObject()->SetActive(false);
    // A static call with no battle instance has to be harmless and must not create one.
    game::TankGame::AddScrap(5);
    EXPECT_FALSE(game::TankGame::instance);
}

TEST_F(WreckTest, TheTiltIsHeldWithinItsLimit) {
    struct Case {
        float set, expected;
    };
    // Both signs beyond the limit are clamped to 60, a tilt inside it is left alone, and exactly
    // 60 stays put.
    for (const Case c : {Case{75, 60}, Case{-75, -60}, Case{30, 30}, Case{60, 60}}) {
        SCOPED_TRACE(c.set);
        auto* o = GameObject::Create("Body");
        auto* body = o->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        o->AddComponent<engine::BoxCollider2D>();
        o->AddComponent<game::RigidbodyRotationConstraint>();
        Frames(1, 0.02);
        body->SetRotation(c.set);
        // The constraint acts during a frame, so the rotation is read only after one has run.
        Frames(1, 0.02);
        EXPECT_NEAR(body->rotation(), c.expected, 1e-3f);
        // Every case builds its body in the same place; one left behind would overlap the next and
        // could turn it.
        GameObject::Destroy(o);
    }
}

TEST_F(WreckTest, AUniformChangesOnlyThePartsItGives) {
    auto* o = GameObject::Create("Crew");
    auto* driver = o->AddComponent<game::Driver>();
    auto part = [&](const char* name) {
        return GameObject::Create(name, o)->AddComponent<engine::SpriteRenderer>(
            game::VehicleArt::GetSprite("veh_crew_torso"));
    };
    driver->hatRenderer = part("Hat");
    driver->torsoRenderer = part("Torso");
    driver->ragdollHatRenderer = part("RagdollHat");
    driver->ragdollTorsoRenderer = part("RagdollTorso");
    driver->ragdollArmRenderer = part("Arm");
    driver->ragdollLegRenderer = part("Leg");
    driver->ragdollFootRenderer = part("Foot");
    // All parts start with the same sprite, so this one value checks every part the hat-only
    // uniform must leave alone.
    auto original = driver->torsoRenderer->sprite();

    // Parts left empty in a uniform mean "keep the current sprite", not "clear it".
    game::Driver::Uniform hatOnly;
    hatOnly.hat = game::VehicleArt::GetSprite("uniform_vip_hat");
    driver->SetUniform(hatOnly);
    EXPECT_EQ(driver->hatRenderer->sprite(), hatOnly.hat);
    EXPECT_EQ(driver->ragdollHatRenderer->sprite(), hatOnly.hat);
    for (auto* r : {driver->torsoRenderer.get(), driver->ragdollTorsoRenderer.get(),
                    driver->ragdollArmRenderer.get(), driver->ragdollLegRenderer.get(),
                    driver->ragdollFootRenderer.get()})
        EXPECT_EQ(r->sprite(), original);

    // The configuration's uniforms name sprites the art provides.
    for (const auto* u : {&vehicletest::Shipped().vipUniform, &vehicletest::Shipped().allyUniform,
                          &vehicletest::Shipped().enemyUniform}) {
        // Each name must resolve to a sprite, because SetUniform would skip an empty part and
        // leave the old one showing.
        auto full = game::Driver::Uniform::FromNames(*u);
        EXPECT_TRUE(full.hat && full.torso && full.arm && full.leg && full.foot) << u->torso;
        driver->SetUniform(full);
        EXPECT_EQ(driver->ragdollFootRenderer->sprite(), full.foot);
        EXPECT_EQ(driver->torsoRenderer->sprite(), full.torso);
    }
}

}  // namespace
