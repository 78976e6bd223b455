#pragma once
// Dresses the crew figure (the seated figure and its ragdoll) in a uniform.
#include <memory>

#include "core/driver_uniform.h"
#include "engine/object.h"

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class Driver : public engine::Component {
  public:
    // A uniform's sprites; an empty one leaves that part as it is.
    struct Uniform {
        std::shared_ptr<engine::Sprite> hat, torso, arm, leg, foot;
        // The configuration's uniform, its sprite names looked up in the art.
        static Uniform FromNames(const DriverUniform& names);
    };

    engine::Ref<engine::SpriteRenderer> hatRenderer, torsoRenderer;
    engine::Ref<engine::SpriteRenderer> ragdollHatRenderer, ragdollTorsoRenderer,
        ragdollArmRenderer, ragdollLegRenderer, ragdollFootRenderer;

    void SetUniform(const Uniform& sprites);
};

}  // namespace game
