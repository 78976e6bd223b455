// The vehicle core: the speed model, the health display and triggers, damage
// states, hit masks, the reload countdown and lights, controller binding and
// the wreck pieces' release.
#include <cmath>

#include "engine/physics/box_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "vehicle_fixture.h"
#include "vehicles/base_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/scrap.h"

namespace {

using engine::Color;
using engine::GameObject;
using game::Vehicle;
using vehicletest::VehicleTest;

// A vehicle that records what its body is told.
class RecordingVehicle : public Vehicle {
  public:
    // Counted because a repeated call with the same values could not be told from no call by the
    // last values alone.
    int setSpeedCalls = 0;
    float lastSpeed = 0, lastMovement = 0;
    // The base version is not called, so these tests see the core's numbers without any body
    // reacting to them.
    void SetSpeed(float speed, float movement) override {
        ++setSpeedCalls;
        lastSpeed = speed;
        lastMovement = movement;
    }
};

// Feeds a movement every frame, as a controller does.
class Driver : public engine::Component {
  public:
    // Must be set before the first frame, since Update uses it unchecked.
    Vehicle* vehicle = nullptr;
    float movement = 0;
    void Update() override { vehicle->SetMovement(movement); }
};

class CoreTest : public VehicleTest {
  protected:
    // The object stays inactive until its layer is set, because enabling a vehicle works out its
    // hit masks from the layer.
    RecordingVehicle* MakeVehicle(const char* layer = "PlayerTank") {
        auto* o = GameObject::Create("Unit", nullptr, false);
        o->SetLayer(engine::LayerMask::NameToLayer(layer));
        auto* v = o->AddComponent<RecordingVehicle>();
        o->SetActive(true);
        return v;
    }
    // The worked numbers in the tests below rest on these values: at 10 per second, a frame of
    // 0.02 s changes the speed by 0.2, and the top speed of 5 takes 0.5 s from rest.
    game::TankProgression::Stats Stats(float health = 100) {
        game::TankProgression::Stats s;
        s.health = health;
        s.acceleration = 10;
        s.maxSpeed = 5;
        s.brake = 10;
        s.reloadTime = 1;
        return s;
    }
};

TEST_F(CoreTest, SpeedModel) {
    struct Case {
        const char* what;
        float startSpeed, movement, seconds, expected;
    };
    // Input against the motion uses the acceleration alone, with no brake added: 2 - 10 * 0.3 =
    // -1. The brake applies when the input is 0 and stops exactly at zero: 2 / 0.2 is 10 frames,
    // and the longer row checks that nothing happens after that.
    const Case cases[] = {
        {"released at 2 with brake 10 stops in 0.2 s", 2, 0, 0.2f, 0},
        {"and never reverses", 2, 0, 1.0f, 0},
        {"braking from below zero rises to zero", -2, 0, 1.0f, 0},
        {"the other way accelerates through zero", 2, -1, 0.3f, -1},
        {"acceleration is clamped at the top speed", 0, 1, 2.0f, 5},
        {"and at minus the top speed", 0, -1, 2.0f, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* v = MakeVehicle();
        v->SetStats(Stats());
        // The speed moves on when SetMovement is called, so something has to call it in every
        // frame.
        auto* driver = v->gameObject()->AddComponent<Driver>();
        driver->vehicle = v;
        driver->movement = c.movement;
        v->Speed = c.startSpeed;
        // The final speed alone would hide a swing past zero that came back, so the extremes are
        // kept too.
        float lowest = c.startSpeed, highest = c.startSpeed;
        // Rounded, because a float division such as 0.2 / 0.02 can land just under 10 and a plain
        // cast would then lose a frame.
        int frames = static_cast<int>(std::lround(c.seconds / 0.02f));
        for (int i = 0; i < frames; ++i) {
            Frames(1, 0.02);
            lowest = std::min(lowest, v->Speed);
            highest = std::max(highest, v->Speed);
        }
        EXPECT_NEAR(v->Speed, c.expected, 1e-4f);
        if (c.movement == 0 && c.startSpeed > 0) {
            EXPECT_GE(lowest, 0);
        }
        if (c.movement == 0 && c.startSpeed < 0) {
            EXPECT_LE(highest, 0);
        }
        GameObject::Destroy(v->gameObject());
    }
}

TEST_F(CoreTest, SetSpeedIsCalledOnEveryInputEvenAtRest) {
    auto* v = MakeVehicle();
    v->SetStats(Stats());
    // Setting up the vehicle may already have called SetSpeed, so the test counts from here.
    int before = v->setSpeedCalls;
    // No frame runs: each SetMovement passes straight on to SetSpeed, even when speed and input
    // are both 0. The body relies on this to wind down its dust and engine sound.
    for (int i = 0; i < 5; ++i) v->SetMovement(0);
    EXPECT_EQ(v->setSpeedCalls - before, 5);
    EXPECT_EQ(v->lastSpeed, 0);
    EXPECT_EQ(v->lastMovement, 0);
}

TEST_F(CoreTest, HealthDisplayTable) {
    struct Case {
        float full, current;
        bool colours;
        float t;
        Color from, to;
    };
    // Above half health the bar blends between green and yellow, with t = (health - 0.5) * 2, so
    // 75 of 100 gives 0.5. From half down it blends between yellow and red with t = health * 2, so
    // 25 gives 0.5. Exactly half belongs to the lower range, where t = 1 is pure yellow. With
    // colours off, t is unchanged and both ends are white.
    const Case cases[] = {
        {100, 50, true, 1, Color::yellow(), Color::red()},
        {100, 75, true, 0.5f, Color::green(), Color::yellow()},
        {100, 100, true, 1, Color::green(), Color::yellow()},
        {100, 25, true, 0.5f, Color::yellow(), Color::red()},
        {100, 0, true, 0, Color::yellow(), Color::red()},
        {100, 75, false, 0.5f, Color::white(), Color::white()},
        // No full health yet: defined values, never NaN.
        {0, 0, true, 0, Color::yellow(), Color::red()},
    };
    auto* v = MakeVehicle();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.full);
        v->SetStats(Stats(c.full));
        // Written after SetStats, so the row's value stands whatever SetStats does to the health.
        v->CurrentHealth = c.current;
        v->HealthColors = c.colours;
        v->SetHealth();
        EXPECT_FLOAT_EQ(v->healthBarT(), c.t);
        EXPECT_EQ(v->healthBarFrom(), c.from);
        EXPECT_EQ(v->healthBarTo(), c.to);
        EXPECT_FALSE(std::isnan(v->CurrentHealthPercentage()));
    }
}

TEST_F(CoreTest, TheBarFollowsTheHealthAndBlinksOnlyWhenLowAndAsked) {
    auto* v = MakeVehicle();
    auto* base = GameObject::Create("Base", v->gameObject());
    auto* bar = GameObject::Create("Bar", v->gameObject());
    auto* sprite = bar->AddComponent<engine::SpriteRenderer>();
    v->SetHealthBar(bar, base, true);
    v->SetStats(Stats());

    struct Case {
        float health;
        bool blink;
        bool expectBlink;
    };
    // Health 20 with blinking asked for is the one case that blinks; 40 is not low enough, and the
    // last case does not ask.
    for (const Case c : {Case{20, true, true}, Case{40, true, false}, Case{20, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.health << (c.blink ? " blinking" : ""));
        v->CurrentHealth = c.health;
        v->BlinkHealth = c.blink;
        v->SetHealth();
        // The colour the bar would hold without blinking. The blend starts from healthBarTo, so t
        // = 1 gives healthBarFrom.
        Color steady = Color::Lerp(v->healthBarTo(), v->healthBarFrom(), v->healthBarT());
        bool blinked = false;
        // Looked at in each of 30 frames, since a single look could fall on a moment when the
        // blink passes through the steady colour.
        for (int i = 0; i < 30; ++i) {
            Frames(1, 0.02);
            blinked |= std::fabs(sprite->color().g - steady.g) > 0.05f ||
                       std::fabs(sprite->color().b - steady.b) > 0.05f;
        }
        EXPECT_EQ(blinked, c.expectBlink);
        // The bar's width eases toward the health over several frames, so it gets 2 s to arrive:
        // 20 of 100 ends at scale 0.2.
        Frames(100, 0.02);
        EXPECT_NEAR(bar->transform().localScale().x, c.health / 100, 0.01f);
    }
}

TEST_F(CoreTest, AScreenBarIsFilledInsteadOfScaled) {
    auto* v = MakeVehicle();
    // The bar and its base stand outside the vehicle's own objects, as a bar on the screen would.
    auto* base = GameObject::Create("ScreenBase");
    auto* bar = GameObject::Create("ScreenBar");
    // An Image on the bar makes the health go to its fill amount, while the sprite bar above is
    // scaled in x.
    auto* image = bar->AddComponent<engine::Image>();
    image->SetFillAmount(1);
    v->SetStats(Stats());
    v->SetHealthBar(bar, base, false);
    v->CurrentHealth = 40;
    v->SetHealth();
    Frames(100, 0.02);
    EXPECT_NEAR(image->fillAmount(), 0.4f, 0.01f);
    EXPECT_EQ(bar->transform().localScale().x, 1) << "a screen bar keeps its size";
    EXPECT_EQ(image->color(), Color::white()) << "an uncoloured bar stays white";
    // Detached, the routine leaves the bar alone.
    v->SetHealthBar(nullptr, nullptr, false);
    // Still attached, the fill would climb toward 0.9 during the next second.
    v->CurrentHealth = 90;
    Frames(50, 0.02);
    EXPECT_NEAR(image->fillAmount(), 0.4f, 0.01f);
}

TEST_F(CoreTest, DamageStatesSwitchAtTheirThresholdAndAtDeath) {
    auto* v = MakeVehicle();
    v->SetStats(Stats());
    auto* smoke = GameObject::Create("Smoke", v->gameObject());
    auto* never = GameObject::Create("Never", v->gameObject());
    auto* always = GameObject::Create("Always", v->gameObject());
    // All start switched off, so an object found active was switched on by the vehicle.
    for (auto* o : {smoke, never, always}) o->SetActive(false);
    // The number in each entry is the health fraction at which its object is switched.
    v->setActiveAtHealth = {{true, 0.5f, smoke}, {true, -1, never}, {true, 0, always}};

    v->CurrentHealth = 60;
    v->SetHealth();
    EXPECT_FALSE(smoke->activeSelf());
    // 50 of 100 is exactly the threshold of 0.5, and reaching it is enough.
    v->CurrentHealth = 50;
    v->SetHealth();
    EXPECT_TRUE(smoke->activeSelf());
    smoke->SetActive(false);
    v->SetHealth();
    EXPECT_TRUE(smoke->activeSelf()) << "switched on every refresh, not once";

    // Called with health still at 50, so it is the call itself that switches the threshold 0
    // entry, not the health reaching 0.
    v->DisableAliveStuff();
    EXPECT_FALSE(never->activeSelf()) << "a threshold below 0 is never switched by death";
    EXPECT_TRUE(always->activeSelf()) << "threshold 0 is always switched by death";
}

TEST_F(CoreTest, HealthTriggersFireOnceInOrder) {
    auto* v = MakeVehicle();
    v->SetStats(Stats());
    std::vector<int> fired;
    v->CurrentHealth = 40;
    // The health has already passed this mark, so the trigger is dropped when added instead of
    // firing late.
    v->AddHealthLossTrigger({[&] { fired.push_back(0); }, 0.5f});
    EXPECT_TRUE(v->triggerAtHealth().empty()) << "added at 0.5 while at 0.4: ignored";

    v->CurrentHealth = 80;
    v->AddHealthLossTrigger({[&] { fired.push_back(1); }, 0.5f});
    v->AddHealthLossTrigger({[&] { fired.push_back(2); }, 0.7f});
    v->AddHealthLossTrigger({[&] { fired.push_back(3); }, 0.8f});  // at the fraction: ignored
    ASSERT_EQ(v->triggerAtHealth().size(), 2u);
    // At 0.8 neither remaining mark has been reached.
    v->SetHealth();
    EXPECT_TRUE(fired.empty());
    // One drop from 0.8 to 0.4 passes both marks in a single refresh. They fire in the order they
    // were added, 0.5 before 0.7, not in the order the health crossed them.
    v->CurrentHealth = 40;
    v->SetHealth();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    v->CurrentHealth = 10;
    v->SetHealth();
    EXPECT_EQ(fired.size(), 2u) << "each fires once";
    v->ClearHealthTriggers();
    EXPECT_TRUE(v->triggerAtHealth().empty());
}

TEST_F(CoreTest, HitMaskTable) {
    using engine::LayerMask;
    struct Case {
        const char* layer;
        game::PlayerTankType type;
        const char* bulletLayer;
        int allied, enemy;
    };
    // The masks have one bit per layer, so the order of the names does not matter.
    const int leftAllied = LayerMask::GetMask("PlayerTank", "ForceField");
    const int leftEnemy =
        LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable", "Flying");
    const int rightAllied =
        LayerMask::GetMask("PlayerTankRight", "ForceFieldRight", "EnemyTankPassable");
    const int rightEnemy = LayerMask::GetMask("PlayerTank", "ForceField");
    // The layer picks the side, and any layer here other than PlayerTank gets the right side's
    // masks. A Golem's bullets use a layer of their own for each side, while a Viper's use Bullet
    // on both.
    const Case cases[] = {
        {"PlayerTank", game::PlayerTankType::Viper, "Bullet", leftAllied, leftEnemy},
        {"PlayerTank", game::PlayerTankType::Golem, "AllyBullet", leftAllied, leftEnemy},
        {"PlayerTankRight", game::PlayerTankType::Viper, "Bullet", rightAllied, rightEnemy},
        {"PlayerTankRight", game::PlayerTankType::Golem, "EnemyBullet", rightAllied, rightEnemy},
        {"EnemyTank", game::PlayerTankType::Viper, "Bullet", rightAllied, rightEnemy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << game::EnumName(c.type));
        // Kept inactive because both the layer and the tank type must be set before the masks are
        // worked out.
        auto* o = GameObject::Create("Unit", nullptr, false);
        o->SetLayer(LayerMask::NameToLayer(c.layer));
        auto* v = o->AddComponent<game::TankContainer>();
        v->tankType = c.type;
        o->SetActive(true);  // enabling computes the masks
        EXPECT_EQ(v->BulletLayer, LayerMask::NameToLayer(c.bulletLayer));
        EXPECT_EQ(v->alliedLayerMask, c.allied);
        EXPECT_EQ(v->enemyLayerMask, c.enemy);
        // Bullets are tested against the enemy mask alone, so they pass through their own side.
        EXPECT_EQ(v->hitMask, c.enemy);
    }
}

TEST_F(CoreTest, SingleShotReloadRunsBelowZeroAndLightsFillByRow) {
    auto* v = MakeVehicle();
    v->SetStats(Stats());
    v->BulletDef.type = game::BulletType::Cannon;
    // The lights form one flat list that is read row by row: the first three are one row, the last
    // two another.
    v->lightsPerBatch = {3, 2};
    for (int i = 0; i < 5; ++i) {
        auto* light = GameObject::Create("Light", v->gameObject());
        v->reloadLights.emplace_back(light->AddComponent<engine::SpriteRenderer>());
    }
    auto lit = [&] {
        std::vector<bool> out;
        for (auto& l : v->reloadLights) out.push_back(l->enabled());
        return out;
    };
    v->Shoot(true);
    // A shot sets the configured reload of 1 plus 0.15. No battle is made here, and the countdown
    // starts all the same.
    EXPECT_FLOAT_EQ(v->ReloadTime, 1.15f);
    EXPECT_EQ(v->Shoot(true), nullptr) << "no second shot while reloading";
    // A refused shot must not restart the countdown, or holding the trigger would keep the weapon
    // from ever reloading.
    EXPECT_FLOAT_EQ(v->ReloadTime, 1.15f);
    Frames(33, 0.02);  // 0.66 s: half reloaded
    // 1.15 - 33 * 0.02 = 0.49, so the fill is 1 - 0.49 = 0.51.
    EXPECT_NEAR(v->ReloadTime, 0.49f, 1e-3f);
    // Fill 0.51: light j of a row of n is lit when j / n <= the fill.
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, false, true, true}));
    Frames(50, 0.02);
    EXPECT_LT(v->ReloadTime, -0.5f) << "the countdown has no floor";
    EXPECT_EQ(lit(), (std::vector<bool>(5, true)));

    // No reload time configured: always reloaded, every light lit.
    game::TankProgression::Stats noReload = Stats();
    noReload.reloadTime = 0;
    v->SetStats(noReload);
    // Time left over with a reload time of 0 would mean dividing by 0 when the fill is worked out.
    v->ReloadTime = 0.3f;
    Frames(1, 0.02);
    EXPECT_EQ(lit(), (std::vector<bool>(5, true)));
}

TEST_F(CoreTest, HeldWeaponsCoolOnlyWhileReleased) {
    for (auto type :
         {game::BulletType::Missile, game::BulletType::Laser, game::BulletType::Lightning}) {
        SCOPED_TRACE(game::EnumName(type));
        auto* v = MakeVehicle();
        v->SetStats(Stats());
        v->BulletDef.type = type;
        v->BulletDef.maxTime = 2;
        v->ReloadTime = 1;
        // Set directly instead of through Shoot, so nothing is fired and only the cooling can
        // change ReloadTime.
        v->WantingToShoot = true;
        Frames(10, 0.02);
        EXPECT_FLOAT_EQ(v->ReloadTime, 1);
        v->WantingToShoot = false;
        Frames(10, 0.02);
        EXPECT_NEAR(v->ReloadTime, 0.8f, 1e-4f);
        // Two more seconds would carry 0.8 to -1.2 if there were no floor, unlike the single shot
        // countdown, which does run below zero.
        Frames(100, 0.02);
        EXPECT_EQ(v->ReloadTime, 0) << "held weapons cool down to 0, no further";
    }
}

TEST_F(CoreTest, TheLightningTankFollowsTheHeat) {
    auto* v = MakeVehicle();
    v->SetStats(Stats());
    v->BulletDef.type = game::BulletType::Lightning;
    v->BulletDef.maxTime = 2;
    auto* liquid = GameObject::Create("Liquid", v->gameObject());
    v->lightningLiquidTank = liquid;
    v->lightningLiquidTankMoveFrom = 0;
    v->lightningLiquidTankMoveTo = -1;
    v->ReloadTime = 1;
    // Held, so the heat does not cool during the frame and the fraction stays exactly 1 / 2.
    v->WantingToShoot = true;
    Frames(1, 0.02);
    // Half the heat puts the liquid halfway from 0 to -1.
    EXPECT_FLOAT_EQ(liquid->transform().localPosition().y, -0.5f);
    v->BulletDef.maxTime = 0;  // a broken weapon record: no NaN
    Frames(1, 0.02);
    EXPECT_FALSE(std::isnan(liquid->transform().localPosition().y));
}

TEST_F(CoreTest, RegisteringAControllerTwiceBindsItOnce) {
    auto* v = MakeVehicle();
    v->SetStats(Stats());
    auto* controller = GameObject::Create("Controller")->AddComponent<game::BaseController>();
    v->RegisterController(controller);
    v->RegisterController(controller);
    // Registering again must replace the earlier binding; a second one would make each input act
    // twice.
    EXPECT_EQ(controller->OnMove.Count(), 1u);
    EXPECT_EQ(controller->OnShoot.Count(), 1u);
    EXPECT_EQ(controller->OnUseBooster.Count(), 1u);
    int before = v->setSpeedCalls;
    controller->DoMove(1);
    // One DoMove, one SetSpeed: the vehicle's own count confirms that a single binding is left.
    EXPECT_EQ(v->setSpeedCalls - before, 1);
    EXPECT_EQ(v->Movement, 1);
    // A second unit keeps its own binding beside the first.
    auto* other = MakeVehicle();
    other->RegisterController(controller);
    EXPECT_EQ(controller->OnMove.Count(), 2u);
    // Clears the bindings of both vehicles at once, so it suits a controller that is being let go,
    // not one vehicle leaving a shared one.
    controller->Unregister();
    EXPECT_TRUE(controller->OnMove.Empty());
    controller->DoMove(1);  // reaches nobody
}

TEST_F(CoreTest, DetachedScrapsAreReleasedCountedAndFlung) {
    // The battle keeps the count of loose pieces checked below, so it has to exist before they are
    // detached.
    game::TankGame* battle = MakeBattle();
    MakeFlatGround(-5);
    SetTestGravity();
    auto* v = MakeVehicle();
    for (int i = 0; i < 3; ++i) {
        auto* o = GameObject::Create("Scrap", v->gameObject(), false);
        auto* scrap = o->AddComponent<game::Scrap>();
        engine::Rigidbody2DDef def;
        // Body, collider and sprite all start switched off, as on a whole vehicle, so the checks
        // at the end prove that the release turned them on.
        def.simulated = false;
        scrap->body = o->AddComponent<engine::Rigidbody2D>(def);
        auto* box = o->AddComponent<engine::BoxCollider2D>(engine::Vector2{0.2f, 0.2f});
        box->SetEnabled(false);
        scrap->collider2d = box;
        auto* sprite = o->AddComponent<engine::SpriteRenderer>();
        sprite->SetEnabled(false);
        scrap->sprite = sprite;
        o->SetActive(true);
        v->scraps.emplace_back(scrap);
    }
    // A PvE unit's pieces keep flying the way it drove (to smaller x).
    v->Enemy = std::make_shared<game::Enemy>();
    v->Enemy->settings.speedWhileAttacking = 4;
    v->DetachScraps(v->gameObject(), 1, game::ScrapMode::Normal);
    // The pieces are counted as they are released, before any frame has run.
    EXPECT_EQ(battle->scrapCount(), 3);
    // Just 0.1 s, long enough for the push to show and short enough that gravity has not yet
    // turned the pieces downward.
    Frames(5, 0.02);
    for (auto& s : v->scraps) {
        EXPECT_TRUE(s->IsActive());
        EXPECT_TRUE(s->body->simulated());
        EXPECT_TRUE(s->collider2d->enabled());
        EXPECT_TRUE(s->sprite->enabled());
        EXPECT_EQ(s->gameObject()->layer(), engine::LayerMask::NameToLayer("Scrap"));
        EXPECT_GT(s->body->velocity().y, 0) << "flung upward";
        EXPECT_LT(s->body->velocity().x, 0) << "and along the enemy's way";
    }
}

}  // namespace
