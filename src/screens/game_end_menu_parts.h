#pragma once
// Small helpers the results screen's panels share: labels, images and bars
// that may be missing, and the building blocks of their layout.
#include <string>

#include "core/variables.h"
#include "engine/object.h"
#include "engine/ui/ui_builder.h"

namespace engine {
class Component;
class GameObject;
class Image;
class Label;
class LocalizedText;
}  // namespace engine

namespace game::results {

inline const engine::Color kGold{1.0f, 0.84f, 0.3f, 1};
inline const engine::Color kPale{0.86f, 0.9f, 0.95f, 1};

// The game's ranks and rules, or empty ones before they are loaded.
const Variables& Vars();

// Each of these does nothing when its widget is missing.
void SetActive(const engine::Ref<engine::GameObject>& obj, bool on);
void SetActive(const engine::Ref<engine::Component>& c, bool on);
void SetText(const engine::Ref<engine::Label>& label, const std::string& text);
// Sets a named parameter of a translated label and re-translates it.
void SetParameter(const engine::Ref<engine::LocalizedText>& text, const char* name, int value);
// A sprite by its name on an image, at the sprite's own size.
void ShowSprite(const engine::Ref<engine::Image>& image, const std::string& name);
// Fills a bar and moves its indicator to the fill's end.
void SetFill(const engine::Ref<engine::Image>& fill, const engine::Ref<engine::Image>& indicator,
             float amount);
// A sound of the sound map on the UI mixer group.
void PlayUiSound(const char* name);
// Whether the object exists and is switched on itself.
bool ActiveSelf(const engine::Ref<engine::GameObject>& obj);
// "+" and the number, for a rating change.
std::string Signed(int value);

// An image that takes no touches.
engine::UiNode Deco(engine::UiNode parent, const char* name, const char* sprite);
// A bold centred number label, "0" to begin with.
engine::UiNode Number(engine::UiNode parent, const char* name, int size);
// A ribbon across the top of the results panel with a translated title.
engine::UiNode Ribbon(engine::UiNode parent, const char* name, const char* sprite,
                      const char* term);

// Rank on the left, the bar with its rider, next rank on the right.
struct BarParts {
    engine::UiNode container{nullptr};
    engine::Ref<engine::Image> prev, next, fill, indicator;
};
BarParts Bar(engine::UiNode parent, const char* name, float y, float width);

}  // namespace game::results
