#pragma once
// One background layer of a level: how it moves against the camera and on
// its own, how wide one tile of it is, and the particle budget of the
// particle systems under it. The battle keeps three tiles of every layer
// side by side under its background camera and wraps them as the camera
// travels; the two extra tiles are copies made from the layer's template.
#include <functional>

#include "core/min_max.h"
#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

class ParallaxLayer : public engine::Component {
  public:
    // An axis-aligned box, world units.
    struct Bounds {
        engine::Vector3 center;
        engine::Vector3 size;
    };
    // Makes one more tile of this layer (its object tree, with a ParallaxLayer
    // of the same fields) under `parent`, at world `position`.
    using Template =
        std::function<engine::GameObject*(engine::GameObject* parent, engine::Vector3 position)>;

    // Per-axis share of the camera's movement that the layer moves against:
    // 0 stays put on the background camera (the sky), 1 moves with the world.
    engine::Vector3 moveSpeedRelativeToCamera;
    // Steady drift, units per second of game time (moved against: -1 in x
    // drifts right).
    engine::Vector3 movePerFrame;
    // The layer's extent; its x size is the width of one tile.
    Bounds bounds;
    // Particle budget of the systems under the layer; a maximum of 0 leaves
    // them alone.
    MinMaxInt particleCountLimits;
    // Builds the copies; a layer without one cannot be tiled.
    Template makeTile;

    // Copies the world bounds of the object's sprite renderer into `bounds`
    // when it has one (a tool for authoring; nothing calls it in play).
    void UseSpriteBounds();
    // A copy of this layer at `position` under `parent` (none without a template).
    engine::GameObject* MakeTile(engine::GameObject* parent, engine::Vector3 position) const;
};

}  // namespace game
