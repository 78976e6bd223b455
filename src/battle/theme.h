#pragma once
// A level's look, on the root of its level scene: the ground and
// middle-ground mesh holders, the ground's collider and the background
// layers. The battle builds the meshes and the collider path (the holder's y
// is the ground's vertical offset) and tiles the layers. While a level scene
// is loaded its theme shows the two custom ad slots.
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class MeshRenderer;
class PolygonCollider2D;
}  // namespace engine

namespace game {

class ParallaxLayer;
struct CustomInfo;

class Theme : public engine::Component {
  public:
    engine::Ref<engine::MeshRenderer> groundMesh;
    engine::Ref<engine::MeshRenderer> middleGroundMesh;
    engine::Ref<engine::PolygonCollider2D> groundCollider;
    // In the order they were authored, back to front.
    std::vector<engine::Ref<ParallaxLayer>> layers;

    // The main menu's slot configuration; empty (or answering none) while it
    // has not arrived, and then no slot is shown.
    static inline std::function<const CustomInfo*()> CustomInfoSource;

    // Shows the left slot, then the right one.
    void OnEnable() override;
    // Hides the slots this theme showed.
    void OnDisable() override;

  private:
    std::vector<std::string> shownSlots_;
};

}  // namespace game
