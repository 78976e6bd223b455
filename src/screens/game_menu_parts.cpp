/*
 * Builds a two-image bar whose fill image is cut horizontally by its fill amount and starts full.
 */
#include "screens/game_menu_parts.h"

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui/menu_builders.h"

namespace game::hud {

using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;

engine::Image* AddBar(UiNode parent, const char* back, const char* fill, float inset,
                      UiNode* backOut, UiNode* fillOut) {
    UiNode b = parent.AddImage("Back", Spr(back)).Stretch().RaycastTarget(false);
    UiNode f = b.AddImage("Fill", Spr(fill)).RaycastTarget(false);
    f.Anchor(anchor::Left).Pivot({0, 0.5f}).Pos(inset, 0);
    // The size comes from the parent's sizeDelta, so the parent needs a fixed size beforehand: 720
    // by 48 with an inset of 7 gives a fill of 706 by 34.
    f.rect()->SetSizeDelta(
        {parent.rect()->sizeDelta().x - 2 * inset, parent.rect()->sizeDelta().y - 2 * inset});
    f.Fill(engine::Image::FillMethod::Horizontal, 1);
    if (backOut) *backOut = b;
    if (fillOut) *fillOut = f;
    return f.Get<engine::Image>();
}

}  // namespace game::hud
