#pragma once
// A level's look as assets/levels/level_<N>.json describes it (N counted
// from 1, as the level scenes "Level N"): the ground and middle-ground
// textures and the holder's height, and the background layers with their
// sprites, particles, speeds, tile width and particle budget. Build() turns
// one into the level scene's tree: a Theme on the root, the ground holder
// (mesh, middle-ground mesh, collider on the "Ground" layer) and one
// ParallaxLayer object per layer on the "Background" layer.
//
// Units: world units; layer positions are relative to the background camera
// (which stands at the origin); y up. The format is described in
// assets/levels/FORMAT.md.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/min_max.h"
#include "engine/math_types.h"

namespace engine {
class GameObject;
}

namespace game {

class Theme;

struct LevelBlueprint {
    struct Surface {
        std::string sprite;  // texture, repeating every world unit along x
        engine::Color tint = engine::Color::white();
        int order = 0;
    };
    struct SpritePart {
        std::string sprite;
        engine::Vector2 position;
        engine::Vector2 scale{1, 1};
        engine::Color tint = engine::Color::white();
        int order = 0;  // on top of the layer's order
        bool flipX = false;
    };
    struct Particles {
        std::string sprite;  // empty: the soft dot
        engine::Vector2 position;
        std::string shape = "Edge";  // Edge, Cone or Circle
        float radius = 1;
        float angle = 25;
        float rotation = 0;  // degrees; 0 emits toward local up
        float rate = 10;     // per second
        MinMaxFloat lifetime{5, 5}, speed{1, 1}, size{0.1f, 0.1f}, spin{0, 0};
        engine::Color color = engine::Color::white();
        engine::Color color2 = engine::Color::white();
        bool fade = true;  // fade in and out over the life
        float gravity = 0;
        engine::Vector2 velocity;  // extra velocity over the life
        int maxParticles = 100;
        float prewarm = 0;  // seconds simulated when built, so the effect is under way
        int order = 0;
    };
    struct Layer {
        std::string name;
        engine::Vector3 position;  // of tile 0
        float width = 40;          // one tile
        float height = 20;
        engine::Vector3 moveSpeedRelativeToCamera;
        engine::Vector3 movePerFrame;
        MinMaxInt particleCountLimits;
        int order = 0;
        std::vector<SpritePart> sprites;
        std::vector<Particles> particles;
    };

    std::string name;
    float groundY = 0;  // the ground holder's y
    Surface ground, middleGround;
    std::vector<Layer> layers;

    // Reads and checks one; on failure answers nothing and lists the problems.
    static std::optional<LevelBlueprint> FromJson(const nlohmann::json& json,
                                                  const std::string& name,
                                                  std::vector<std::string>& errors);
    // assets/levels/level_<number>.json, read once and kept; a missing or
    // broken file is logged once and answers the plain fallback look.
    static const LevelBlueprint& ForLevel(int number);
    static std::filesystem::path Folder();
    // How many level files ship (level_1 ... level_N without a gap).
    static int ShippedCount();
    static void ClearCache();

    // Builds the level's tree in the scene being built and answers its theme.
    Theme* Build() const;
    // One tile of a layer at world `position` under `parent` (a copy for tiling).
    static engine::GameObject* BuildLayer(const Layer& layer, engine::GameObject* parent,
                                          engine::Vector3 position);
};

}  // namespace game
