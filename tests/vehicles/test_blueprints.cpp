// Blueprints: every template the configuration names loads and builds whole;
// broken ones are refused when read, with every problem named.
#include "engine/log.h"

#include <numeric>
#include <set>

#include "engine/audio/audio_source.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/render/sprite_renderer.h"
#include "vehicle_fixture.h"
#include "vehicles/helicopter.h"
#include "vehicles/mech.h"
#include "vehicles/scrap.h"
#include "vehicles/vehicle_art.h"
#include "vehicles/walker.h"
#include "vehicles/weapon_effects.h"

namespace {

using game::VehicleBlueprint;
using game::VehicleBuilder;
using nlohmann::json;
using vehicletest::VehicleTest;

// Tanks first, then enemies. A template shared by several units appears once for each of them,
// which only repeats a check.
std::vector<std::string> ConfiguredTemplates() {
    const auto& v = vehicletest::Shipped();
    std::vector<std::string> names;
    for (const auto& t : v.tanks) names.push_back(t.vehicleTemplate);
    for (const auto& e : v.enemies) names.push_back(e.vehicleTemplate);
    return names;
}

// Being in the shipped list and loading are checked apart, since a name could pass one and fail
// the other. Every message becomes a failure of its own, even when a blueprint was returned.
TEST(Blueprints, EveryConfiguredTemplateIsShippedAndLoads) {
    auto shipped = VehicleBlueprint::ShippedNames();
    std::set<std::string> have(shipped.begin(), shipped.end());
    for (const auto& name : ConfiguredTemplates()) {
        EXPECT_TRUE(have.count(name)) << name;
        std::vector<std::string> errors;
        auto b = VehicleBlueprint::Load(name, errors);
        EXPECT_TRUE(b.has_value()) << name;
        for (const auto& e : errors) ADD_FAILURE() << e;
    }
}

// The type and weapon stand both in the configuration and in the blueprint, so a change to one of
// them has to be made in both places.
TEST(Blueprints, TankBodiesMatchTheirConfiguration) {
    for (const auto& tank : vehicletest::Shipped().tanks) {
        std::vector<std::string> errors;
        auto b = VehicleBlueprint::Load(tank.vehicleTemplate, errors);
        ASSERT_TRUE(b) << tank.vehicleTemplate;
        EXPECT_EQ(b->tankType, tank.type) << tank.vehicleTemplate;
        EXPECT_EQ(b->weapon, tank.bullet.type) << tank.vehicleTemplate;
        // Crawler and Golem are the two types that are not built as plain tanks. The comparison
        // works both ways: a legged type must have another kind, and all other types must have
        // kind Tank.
        bool legged =
            tank.type == game::PlayerTankType::Crawler || tank.type == game::PlayerTankType::Golem;
        EXPECT_EQ(b->kind != game::VehicleKind::Tank, legged) << tank.vehicleTemplate;
        EXPECT_FALSE(b->facingLeft) << "player tanks face right: " << tank.vehicleTemplate;
    }
    // Enemies have no tank type to compare; weapon and direction are what has to agree.
    for (const auto& enemy : vehicletest::Shipped().enemies) {
        std::vector<std::string> errors;
        auto b = VehicleBlueprint::Load(enemy.vehicleTemplate, errors);
        ASSERT_TRUE(b) << enemy.vehicleTemplate;
        EXPECT_EQ(b->weapon, enemy.bullet.type) << enemy.vehicleTemplate;
        EXPECT_TRUE(b->facingLeft) << "PvE units face left: " << enemy.vehicleTemplate;
    }
}

// The tests above only read data; those on this fixture build objects and need a running engine.
class BuiltBlueprints : public VehicleTest {};

// Goes through all shipped templates, also those the configuration does not name, and compares the
// built unit with the blueprint it came from. A link left empty by the builder shows up here
// rather than in the middle of a battle.
TEST_F(BuiltBlueprints, EveryBlueprintBuildsWithItsTemplateFieldsFilled) {
    for (const auto& name : VehicleBlueprint::ShippedNames()) {
        SCOPED_TRACE(name);
        game::Vehicle* v = VehicleBuilder::Instantiate(name, nullptr, {0, 2, 0});
        ASSERT_NE(v, nullptr);
        const VehicleBlueprint* b = VehicleBuilder::Find(name);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(v->gameObject()->activeInHierarchy());
        // The lights lie in one flat list that the batch sizes cut up, so the sizes must add up:
        // rows of 3 and 2 need five lights.
        EXPECT_EQ(static_cast<int>(v->reloadLights.size()),
                  std::accumulate(v->lightsPerBatch.begin(), v->lightsPerBatch.end(), 0));
        // Joints are counted against the blueprint, colliders against the wheels of the unit
        // itself, because the last two lists must stay equal in length.
        EXPECT_EQ(v->wheelJoints.size(), b->wheels.size());
        EXPECT_EQ(v->wheelColliders.size(), v->wheels.size());
        for (auto& c : v->wheelColliders) EXPECT_TRUE(c);
        EXPECT_EQ(v->scraps.size(), b->scraps.size());
        for (auto& s : v->scraps) {
            ASSERT_TRUE(s);
            EXPECT_FALSE(s->body->simulated()) << "wreck pieces wait for the unit's death";
            EXPECT_FALSE(s->sprite->enabled());
        }
        EXPECT_TRUE(v->healthBar && v->healthBarBase);
        EXPECT_TRUE(v->cameraFollowTransform);
        EXPECT_EQ(v->hats.size(), 2u);
        EXPECT_EQ(v->ragdollHats.size(), 2u);
        EXPECT_TRUE(v->driverRagdoll && !v->driverRagdoll->activeSelf());
        for (auto& m : v->bulletMuzzles) EXPECT_FALSE(m->enabled()) << "muzzles start hidden";
        for (auto& r : v->spriteRenderers) EXPECT_TRUE(r->sprite()) << "every sprite drawn";
        // What a weapon needs to fire differs: a list of shoot points, a flamethrower, a bolt with
        // its end, or, for the rest, the single turret marker.
        switch (b->weapon) {
            case game::BulletType::Small:
            case game::BulletType::Battery:
                EXPECT_FALSE(v->bulletShootTransforms.empty());
                break;
            case game::BulletType::Flame:
                EXPECT_TRUE(v->flamethrower);
                // Equal lengths give every particle system an emission rate of its own.
                EXPECT_EQ(v->flamerParticles.size(), v->flamerEmissionRates.size());
                break;
            case game::BulletType::Lightning: {
                EXPECT_TRUE(v->lightningLiquidTank);
                ASSERT_TRUE(v->electricity);
                EXPECT_TRUE(v->electricity->lightningEnd && v->electricity->lightningBolt);
                // The bolt leaves toward the unit's front: +x for a tank, -x for a PvE unit.
                float ahead = v->electricity->transform().right().x;
                // For a left-facing unit the sign is turned before the comparison. Above 0.9 the
                // bolt may tilt by up to about 25 degrees from level.
                EXPECT_GT(b->facingLeft ? -ahead : ahead, 0.9f);
                break;
            }
            default:
                EXPECT_TRUE(v->turretMarker);
        }
        // The casts from here on do not exclude each other: a legged player tank is a
        // TankContainer as well as a Walker or Mech, and then has to pass both sets of checks.
        if (auto* tank = dynamic_cast<game::TankContainer*>(v)) {
            EXPECT_EQ(tank->tankType, b->tankType);
            EXPECT_TRUE(tank->Rigidbody);
            if (b->track) {
                EXPECT_EQ(tank->chains.size(), 1u);
            }
        }
        if (auto* w = dynamic_cast<game::Walker*>(v)) {
            EXPECT_TRUE(w->pivotBack && w->pivotFront && w->animator && w->recoilRigidbody);
        }
        if (auto* m = dynamic_cast<game::Mech*>(v)) {
            // One particle group for each shoot point, so that no barrel fires without its effect.
            EXPECT_EQ(m->shootParticleGroups.size(), m->bulletShootTransforms.size());
            EXPECT_FALSE(m->missileSprites.empty());
        }
        // Helicopters are checked for their rotors instead of an engine source; all other units
        // must carry a looping one.
        if (auto* h = dynamic_cast<game::Helicopter*>(v)) {
            EXPECT_TRUE(h->mainRotor && h->rearRotor);
        } else {
            ASSERT_TRUE(v->audioSourceEngine);
            EXPECT_TRUE(v->audioSourceEngine->clip()) << "an engine loop to raise and lower";
            EXPECT_TRUE(v->audioSourceEngine->loop());
        }
        // The frame lets the removal finish, so that the next unit does not meet the old one at
        // the same spot.
        engine::GameObject::Destroy(v->gameObject());
        Frames(1);
    }
}

// The casts must succeed for the legged tanks too, since skins are set through TankContainer.
TEST_F(BuiltBlueprints, EveryTankShowsEachOfItsSkins) {
    for (const auto& tank : vehicletest::Shipped().tanks) {
        SCOPED_TRACE(tank.vehicleTemplate);
        auto* v = dynamic_cast<game::TankContainer*>(
            VehicleBuilder::Instantiate(tank.vehicleTemplate, nullptr, {0, 2, 0}));
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(tank.tankSkins.size(), 3u);
        // All three skins go onto the same unit in turn, so a part that SetSkin forgets would
        // still show the one before.
        for (const auto& skin : tank.tankSkins) {
            v->SetSkin(skin);
            auto shows = [](const std::vector<game::Vehicle::Sprite>& list,
                            const std::string& name) {
                // One wrong or empty renderer is enough to fail. An empty list fails too;
                // otherwise a part that was never linked would pass without a look.
                for (auto& r : list)
                    if (!r || !r->sprite() || r->sprite()->name() != name) return false;
                return !list.empty();
            };
            EXPECT_TRUE(shows(v->turretSprite, skin.turret)) << skin.turret;
            EXPECT_TRUE(shows(v->gunSprite, skin.gun)) << skin.gun;
            EXPECT_TRUE(shows(v->chassisLowerSprite, skin.chassisLower));
            EXPECT_TRUE(shows(v->wheelSprite, skin.wheel));
        }
        engine::GameObject::Destroy(v->gameObject());
        Frames(1);
    }
}

// Takes the names from the configuration instead of from built units, so it also covers sprites
// that no template shows at the start, such as previews and recoil frames.
TEST_F(BuiltBlueprints, EverySpriteTheConfigurationNamesForVehiclesIsDrawn) {
    const auto& v = vehicletest::Shipped();
    std::vector<std::string> names;
    for (const auto& tank : v.tanks)
        for (const auto& s : tank.tankSkins)
            for (const auto* n :
                 {&s.uiPreview, &s.gun, &s.gunRecoil, &s.turret, &s.chassisLower, &s.chassisTop,
                  &s.cogwheel, &s.smallWheel, &s.wheel, &s.suspension})
                names.push_back(*n);
    for (const auto* u : {&v.allyUniform, &v.enemyUniform, &v.vipUniform})
        for (const auto* n : {&u->hat, &u->torso, &u->arm, &u->leg, &u->foot}) names.push_back(*n);
    for (const auto& name : names) {
        auto sprite = game::VehicleArt::GetSprite(name);
        ASSERT_TRUE(sprite) << name;
        // Width is used as a sign of real art: a texture of 8 pixels or less counts as not drawn.
        EXPECT_GT(sprite->texture()->width(), 8) << name;
    }
}

// A minimal good blueprint to break in the tests below.
json MinimalTank() {
    // Parsed anew on each call, so a case can spoil its copy without touching the next. The order
    // of the parts matters, as a parent must stand before its child: Turret, Gun, ShootPoint.
    return json::parse(R"({
      "kind": "Tank", "weapon": "Cannon",
      "body": {"mass": 3, "shape": [[-1, -0.2], [1, -0.2], [1, 0.2], [-1, 0.2]]},
      "parts": [{"name": "Turret", "position": [0, 0.3]},
                {"name": "Gun", "parent": "Turret", "sprite": "veh_reload_light"},
                {"name": "ShootPoint", "parent": "Gun", "position": [1, 0]}],
      "turretMarker": "ShootPoint", "cannons": ["Gun"],
      "wheels": [{"position": [-0.6, -0.3]}, {"position": [0.6, -0.3]}],
      "reloadLights": {"parent": "Turret", "rows": [3, 2]}
    })");
}

// Shows that the unbroken blueprint passes, without which a refusal in the cases below would prove
// nothing about the change made there.
TEST(BlueprintChecks, AGoodBlueprintLoads) {
    std::vector<std::string> errors;
    auto b = VehicleBlueprint::FromJson(MinimalTank(), "test", errors);
    ASSERT_TRUE(b) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(b->wheels.size(), 2u);
    EXPECT_EQ(b->reloadLights->rows, (std::vector<int>{3, 2}));
}

TEST(BlueprintChecks, MissingEntriesAreCaughtWhenRead) {
    // A case is one change to the good blueprint and a piece of the message it must cause. The
    // piece names the entry at fault, so a refusal for some other reason does not count.
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"a shoot point that is not a part", [](json& j) { j["turretMarker"] = "Nozzle"; },
         "turretMarker: no part \"Nozzle\""},
        {"a parent after its child", [](json& j) { std::swap(j["parts"][0], j["parts"][1]); },
         "no part \"Turret\" before it"},
        {"a cannon without its weapon node", [](json& j) { j.erase("turretMarker"); },
         "needs a shoot point"},
        {"a track through a wheel that is not there",
         [](json& j) {
             // The braces build an object whose "loop" is an array of one object, hence loop[0] in
             // the message. The blueprint has wheels 0 and 1, so 5 points past the end.
             j["track"] = {{"loop", {{{"wheel", 5}, {"angles", {180}}}}}};
         },
         "track.loop[0].wheel: no wheel 5"},
        {"an empty light row",
         [](json& j) {
             // The first row stays good, so the check must look at every row and not just at the
             // first or at the total.
             j["reloadLights"]["rows"] = {3, 0};
         },
         "every row needs a light"},
        {"a walker without legs",
         [](json& j) {
             // The type is changed along with the kind, so that the missing legs are not hidden
             // behind a kind and type that do not match.
             j["kind"] = "Walker";
             j["tankType"] = "Crawler";
         },
         "legs: a walker needs"},
        {"a mech without a rack",
         [](json& j) {
             j["kind"] = "Mech";
             j["tankType"] = "Golem";
         },
         "rack.slots"},
        {"a helicopter without rotors",
         [](json& j) {
             j["kind"] = "Helicopter";
             // The wheels go as well, leaving the missing rotors as the point of this case.
             j.erase("wheels");
         },
         "rotors: missing"},
        {"an unknown weapon", [](json& j) { j["weapon"] = "Catapult"; }, "weapon: unknown value"},
        {"a wheel without a radius", [](json& j) { j["wheels"][0]["radius"] = 0; },
         "wheels[0].radius"},
        {"a number that is text", [](json& j) { j["body"]["mass"] = "heavy"; },
         "body.mass: expected a finite number"},
        {"an unknown skin part", [](json& j) { j["parts"][1]["skin"] = "hubcap"; },
         "unknown skin part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json j = MinimalTank();
        c.breakIt(j);
        std::vector<std::string> errors;
        EXPECT_FALSE(VehicleBlueprint::FromJson(j, "broken", errors));
        bool found = false;
        // Looks through all messages, since one change can cause several and their order is not
        // fixed here.
        for (const auto& e : errors) found |= e.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << (errors.empty() ? std::string("no error") : errors[0]);
    }
}

TEST(BlueprintChecks, NamesThatAreNotPlainFileNamesAreRefused) {
    // A way out of the folder, an empty name, a subfolder and a space. The error list is new for
    // each name, so an earlier message cannot stand in for a missing one.
    for (const char* name : {"../config/tanks", "", "a/b", "vehicle tank"}) {
        std::vector<std::string> errors;
        EXPECT_FALSE(VehicleBlueprint::Load(name, errors)) << name;
        ASSERT_FALSE(errors.empty());
    }
}

TEST_F(BuiltBlueprints, AMissingTemplateBuildsNothing) {
    // Must exist before the first attempt, because that is the one that logs. The second returns
    // null again but stays quiet, so the failure is remembered by name.
    engine::LogCapture log;
    EXPECT_EQ(VehicleBuilder::Instantiate("vehicle_none", nullptr, {}), nullptr);
    EXPECT_EQ(VehicleBuilder::Instantiate("vehicle_none", nullptr, {}), nullptr);
    EXPECT_EQ(log.Count("vehicle_none"), 1) << "the problem is reported once";
}

TEST_F(BuiltBlueprints, LeftFacingUnitsAreMirroredWithUnmirroredNodes) {
    // Built at x = 0, so the sign of a world position tells at once on which side of the unit a
    // node lies.
    auto* v = VehicleBuilder::Instantiate("vehicle_enemy_heavy", nullptr, {0, 2, 0});
    ASSERT_NE(v, nullptr);
    const VehicleBlueprint* b = VehicleBuilder::Find("vehicle_enemy_heavy");
    // The gun points to smaller x but its node keeps a positive scale.
    engine::GameObject* marker = v->turretMarker.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_LT(marker->transform().position().x, 0);
    // Mirroring moves the nodes and does not use a negative scale. lossyScale includes the
    // parents, so a flip higher up would show here as well.
    EXPECT_GT(marker->transform().lossyScale().x, 0);
    // Its first wheel is described at the back (smaller x) and built at the front,
    // its joint anchored there too.
    EXPECT_LT(b->wheels.front().position.x, 0);
    engine::Transform* wheel = v->transform().Find("Tracks/Wheel0");
    ASSERT_NE(wheel, nullptr);
    // Negative in the blueprint, positive in the world: the same wheel, turned to the other side.
    EXPECT_GT(wheel->position().x, 0);
    // The joint is found by the body it holds, not by its place in the list. If none holds this
    // wheel the flag stays false and the test fails too.
    bool anchored = false;
    for (auto& joint : v->wheelJoints)
        if (joint->connectedBody() && joint->connectedBody()->gameObject() == wheel->gameObject())
            anchored = joint->anchor().x > 0;
    EXPECT_TRUE(anchored);
}

}  // namespace
