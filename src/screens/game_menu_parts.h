#pragma once
// Small helpers the in-battle screen's panels share.
#include "engine/object.h"
#include "engine/ui/ui_builder.h"

namespace engine {
class Image;
}  // namespace engine

namespace game::hud {

inline const engine::Color kGold{1, 0.86f, 0.35f, 1};

inline void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

// A bar: its back, and a horizontally filled image inside it whose pivot is
// its left edge (so the glow of the stage bar can ride on the fill's end).
engine::Image* AddBar(engine::UiNode parent, const char* back, const char* fill, float inset,
                      engine::UiNode* backOut = nullptr, engine::UiNode* fillOut = nullptr);

}  // namespace game::hud
