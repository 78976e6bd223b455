/*
 * Copies a sprite's world rectangle into the layer's extent and makes further tiles through the
 * layer's template, warning and returning null when there is none.
 */
#include "battle/parallax_layer.h"

#include "engine/log.h"
#include "engine/render/sprite_renderer.h"

namespace game {

void ParallaxLayer::UseSpriteBounds() {
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    if (!sprite) return;
    const engine::Rect r = sprite->bounds();
    // The rectangle gives a corner and a size, so half the size is added: x 2 with width 10
    // centres on 7.
    bounds.center = {r.x + r.width / 2, r.y + r.height / 2, transform().position().z};
    bounds.size = {r.width, r.height, 0};
}

engine::GameObject* ParallaxLayer::MakeTile(engine::GameObject* parent,
                                            engine::Vector3 position) const {
    if (!makeTile) {
        engine::Log::Warningf("background layer \"{}\" has no template to tile it", name());
        return nullptr;
    }
    return makeTile(parent, position);
}

}  // namespace game
