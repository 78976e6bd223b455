/*
 * Lets the results panels update widgets without their own null checks, and gives their ribbons
 * and bars one common look. The builders create nodes under a parent and hand back nodes or
 * references; the panels keep those references in GameEndMenu, and the setters later write through
 * them. Bar and SetFill belong together: SetFill slides the marker along the fill that Bar laid
 * out, so a change to the anchoring in one must be matched in the other.
 */
#include "screens/game_end_menu_parts.h"

#include "engine/render/art.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "ui/audio_map.h"
#include "ui/menu_builders.h"

namespace game::results {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

// The fallback is a function-local static, so the returned reference outlives the call. The
// instance is looked up on each call, so data loaded later is picked up by the next one.
const Variables& Vars() {
    static const Variables empty;
    const Variables* v = Variables::instance();
    return v ? *v : empty;
}

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

void SetActive(const engine::Ref<engine::Component>& c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (label) label->SetText(text);
}

void SetParameter(const engine::Ref<engine::LocalizedText>& text, const char* name, int value) {
    if (!text) return;
    // The parameter goes in first, because the re-translation below builds the text from it.
    text->SetParameter(name, std::to_string(value));
    text->OnLocalize(true);
}

// A sprite by its name on an image, at the sprite's own size.
void ShowSprite(const engine::Ref<engine::Image>& image, const std::string& name) {
    if (!image) return;
    // An empty name clears the sprite without a lookup; SetXpBar passes one when there is no
    // previous rank.
    image->SetSprite(name.empty() ? nullptr : engine::Art::GetSprite(name));
    image->SetNativeSize();
}

// The marker's x is the filled part of the fill's width. A 760 wide bar has a 748 wide fill after
// its 6 unit insets, so an amount of 0.5 puts the marker at 374. The amount is read back from the
// image so that the marker agrees with what the image holds.
void SetFill(const engine::Ref<engine::Image>& fill, const engine::Ref<engine::Image>& indicator,
             float amount) {
    if (!fill) return;
    fill->SetFillAmount(amount);
    if (!indicator) return;
    auto* rt = indicator->rectTransform();
    rt->SetAnchoredPosition(
        {fill->fillAmount() * fill->rectTransform()->rect().width, rt->anchoredPosition().y});
}

void PlayUiSound(const char* name) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, 0);
}

bool ActiveSelf(const engine::Ref<engine::GameObject>& obj) {
    return obj && obj->activeSelf();
}

std::string Signed(int value) {
    return "+" + std::to_string(value);
}

UiNode Deco(UiNode parent, const char* name, const char* sprite) {
    return parent.AddImage(name, Spr(sprite)).RaycastTarget(false);
}

UiNode Number(UiNode parent, const char* name, int size) {
    return parent.AddText(name, "0", size).Align(TextAnchor::MiddleCenter).Bold();
}

// A ribbon across the top of the results panel with a translated title.
UiNode Ribbon(UiNode parent, const char* name, const char* sprite, const char* term) {
    UiNode r = Deco(parent, name, sprite).Anchor(anchor::Top).Pos(0, -10).Size(980, 150);
    // Between the ribbon's end marks (the skulls), whatever the language.
    Term(r, "Title", term, 64).Stretch(175, 38, 175, 20).BestFit(30, 64);
    return r;
}

// The container is 260 wider than the bar, which leaves 130 on each side for a rank emblem centred
// 60 from the edge. The rank sprites set here only fill the place until SetXpBar or InitPromotion
// chooses the real ones.
BarParts Bar(UiNode parent, const char* name, float y, float width) {
    BarParts b;
    b.container = parent.AddPanel(name).Pos(0, y).Size(width + 260, 110);
    UiNode back = Deco(b.container, "Back", "gameend_xp_back").Size(width, 52);
    UiNode fill = Deco(back, "Fill", "gameend_xp_fill").Stretch(6, 6, 6, 6);
    fill.Fill(engine::Image::FillMethod::Horizontal, 0);
    b.fill = fill.Get<engine::Image>();
    // A child of the fill anchored to its left edge, so that its x counts from where the fill
    // starts, as SetFill expects.
    UiNode marker =
        Deco(fill, "Indicator", "gameend_xp_marker").Anchor(anchor::Left).Pos(0, 0).Size(28, 68);
    b.indicator = marker.Get<engine::Image>();
    b.prev = Deco(b.container, "PrevRank", "rank_private_small")
                 .Anchor(anchor::Left)
                 .Pos(60, 0)
                 .NativeSize()
                 .Get<engine::Image>();
    b.next = Deco(b.container, "NextRank", "rank_corporal_small")
                 .Anchor(anchor::Right)
                 .Pos(-60, 0)
                 .NativeSize()
                 .Get<engine::Image>();
    return b;
}

}  // namespace game::results
