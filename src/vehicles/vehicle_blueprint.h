#pragma once
// A vehicle template as its blueprint in assets/vehicles/<name>.json describes
// it: the body, the sprite parts in a tree, the wheels and track, the weapon's
// nodes, the crew, wreck pieces, lights, bars and effects. VehicleBuilder turns
// one into an object tree. Loading checks every name a blueprint refers to, so
// a template with a missing entry is refused when it is read, not when it is
// driven.
//
// Units: world units (metres), degrees counter-clockwise, y up. Every vehicle
// is described facing right; `facing` "left" mirrors it in x when built (the
// PvE enemies), keeping every node's axes unmirrored.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bullet_definition.h"
#include "core/game_types.h"
#include "engine/math_types.h"

namespace game {

enum class VehicleKind { Tank, Walker, Mech, Helicopter };

struct VehicleBlueprint {
    // A sprite node (or an empty node when it has no sprite).
    struct Part {
        std::string name;
        std::string parent;  // a part's name; empty: the vehicle's root
        std::string sprite;  // sprite name; empty with `skin` set: the skin's sprite
        std::string skin;    // skin part this renderer shows (gun, turret, ...), if any
        engine::Vector2 position;
        float rotation = 0;
        engine::Vector2 scale{1, 1};
        int order = 0;  // order in the vehicle's sorting group
        bool hidden = false;
    };
    struct Wheel {
        std::string name;
        std::string sprite, skin = "wheel";
        engine::Vector2 position;
        float radius = 0.2f;
        float mass = 0.15f;
        float friction = 1;
        float suspensionAngle = 90;
        bool motor = true;
        float maxMotorTorque = 30;
        int order = 0;
    };
    // A point of the track loop: a wheel (by index) or a roller of its own.
    struct TrackPoint {
        int wheel = -1;
        std::string name, sprite, skin;  // a roller
        engine::Vector2 position;
        float radius = 0.1f;
        int order = 0;
        std::vector<float> angles;
    };
    struct Track {
        std::string sprite;  // texture of the links
        int order = 0;
        std::vector<TrackPoint> loop;  // in order around the loop
    };
    struct Scrap {
        std::string sprite;
        engine::Vector2 position;
        float rotation = 0;
        engine::Vector2 size{0.3f, 0.2f};  // collider box
        float mass = 0.2f;
        int order = 0;
    };
    struct Crew {
        std::string parent;
        engine::Vector2 position;
        int order = 0;
        float scale = 1;
    };
    struct Lights {
        std::string parent;
        engine::Vector2 position;
        std::vector<int> rows;
        float spacing = 0.09f;
        float rowSpacing = 0.09f;
        int order = 20;
    };
    // A damage-state effect switched on at a health fraction.
    struct DamageState {
        float health = 0.5f;
        std::string effect = "smoke";  // smoke or fire
        std::string parent;
        engine::Vector2 position;
    };
    struct Legs {
        std::string pivotBack, pivotFront;  // part names of the foot points
        std::string chassis;                // part tilted by the Crawler's routine
        nlohmann::json walkClip;            // the walk cycle (AnimationClip JSON)
        nlohmann::json idleClip;
        std::vector<engine::Vector2> stepDust;  // back and front footfall points
    };
    struct Rack {
        std::vector<std::string> slots;     // part names of the shoot points, in firing order
        std::vector<std::string> missiles;  // parts showing the loaded missiles
    };
    struct Rotors {
        std::string main, rear;  // part names
        float minAngle = -8, maxAngle = 8;
        float unitsAbovePlayer = 5;
    };

    std::string name;
    VehicleKind kind = VehicleKind::Tank;
    PlayerTankType tankType = PlayerTankType::Viper;
    BulletType weapon = BulletType::Cannon;
    bool facingLeft = false;

    // Body.
    float mass = 3;
    bool kinematic = false;
    float friction = 0.4f;
    std::vector<engine::Vector2> shape;  // the hull polygon

    std::vector<Part> parts;
    std::vector<Wheel> wheels;
    std::optional<Track> track;

    // Weapon nodes, by part name.
    std::string turret, turretMarker, rotateBarrel, flamethrower, electricity, lightningTank;
    float lightningTankFrom = 0, lightningTankTo = 0;
    std::vector<std::string> cannons, muzzles, shootPoints;
    float cannonOffset = -0.08f;

    std::optional<Crew> crew;
    std::vector<Scrap> scraps;
    std::optional<Lights> reloadLights;
    std::optional<engine::Vector2> healthBar;
    std::vector<engine::Vector2> fumes, dust;
    std::vector<DamageState> damage;
    engine::Vector2 cameraFollow{0, 0.5f};
    engine::Vector2 airControlPointBack{-1, 0};
    engine::Vector2 circleSaw{1.2f, -0.1f};
    float forceFieldScale = 1;
    std::string engineSound;

    std::optional<Legs> legs;
    std::optional<Rack> rack;
    std::optional<Rotors> rotors;

    // The part of that name, or none.
    const Part* FindPart(std::string_view partName) const;

    // Reads and checks a blueprint; on failure answers nothing and lists
    // every problem ("vehicle_tank0: parts[3].parent: no part \"hul\"").
    static std::optional<VehicleBlueprint> FromJson(const nlohmann::json& json,
                                                    const std::string& name,
                                                    std::vector<std::string>& errors);
    // assets/vehicles/<name>.json.
    static std::optional<VehicleBlueprint> Load(const std::string& name,
                                                std::vector<std::string>& errors);
    static std::filesystem::path Folder();
    // The names of every blueprint shipped, sorted.
    static std::vector<std::string> ShippedNames();
};

}  // namespace game
