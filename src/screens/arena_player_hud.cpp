/*
 * Builds one player's arena panel and stores its children in the fields of an ArenaPlayerHUD. One
 * layout serves both top corners: anchors and pivots switch with right, and horizontal offsets are
 * multiplied by side. The picture is sized from the panel's height, and its size in turn decides
 * where the flag, name, rating and health bar begin. Name and rating start empty, and the flag
 * starts as a placeholder, until the returned component's fields are filled.
 */
#include "screens/arena_player_hud.h"

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_menu_parts.h"
#include "ui/menu_builders.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
using engine::Vector2;
namespace anchor = engine::anchor;
using hud::AddBar;
using hud::kGold;
using menu::Spr;

ArenaPlayerHUD* AddArenaHud(UiNode parent, const char* name, bool right, float width, float height,
                            engine::GameObject** bar, engine::GameObject** barBase) {
    // Positive offsets point inward from the panel's own corner: 32 * side is 32 on the left and
    // -32 on the right.
    const float side = right ? -1.0f : 1.0f;
    const Vector2 at = right ? anchor::TopRight : anchor::TopLeft;
    UiNode panel = parent.AddImage(name, Spr("gm_panel"))
                       .Anchor(at)
                       .Pivot({right ? 1.0f : 0.0f, 1})
                       .Pos(32 * side, -28)
                       .Size(width, height)
                       .RaycastTarget(false);
    auto* hud = panel.object()->AddComponent<ArenaPlayerHUD>();
    const float pic = height - 24;
    const Vector2 edge = right ? anchor::Right : anchor::Left;
    UiNode picture = panel.AddRawImage("Picture", nullptr)
                         .Anchor(edge)
                         .Pivot({right ? 1.0f : 0.0f, 0.5f})
                         .Pos(12 * side, 0)
                         .Size(pic, pic)
                         .RaycastTarget(false);
    if (auto def = Spr("menu_profile_default"))
        picture.Get<engine::RawImage>()->SetTexture(def->texture());
    hud->profilePicture = picture.Get<engine::RawImage>();
    UiNode killed = picture.AddImage("Killed", Spr("gm_killed")).Stretch().RaycastTarget(false);
    killed.Active(false);
    hud->killedIcon = killed.object();
    // Clears the picture with 12 units on either side of it: a height of 140 gives pic 116 and
    // textX 140, or -140 on the right.
    const float textX = (24 + pic) * side;
    const TextAnchor align = right ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    UiNode flag = panel.AddImage("Flag", Spr("flag_unknown"))
                      .Anchor(at)
                      .Pivot({right ? 1.0f : 0.0f, 1})
                      .Pos(textX, -14)
                      .Size(42, 28)
                      .RaycastTarget(false);
    hud->flag = flag.Get<engine::Image>();
    // The 52 skips the 42-wide flag and a gap of 10. The width ends the name 74 short of the far
    // edge, 18 clear of the rank icon, whatever the panel's size.
    UiNode nameText = panel.AddText("Name", "", 30)
                          .Anchor(at)
                          .Pivot({right ? 1.0f : 0.0f, 1})
                          .Pos(textX + 52 * side, -8)
                          .Size(width - pic - 150, 40)
                          .Align(align)
                          .Bold();
    hud->nameText = nameText.Get<engine::Label>();
    UiNode rank = panel.AddImage("Rank", Spr("star"))
                      .Anchor(right ? anchor::TopLeft : anchor::TopRight)
                      .Pivot({right ? 0.0f : 1.0f, 1})
                      .Pos(-12 * side, -10)
                      .Size(44, 44)
                      .RaycastTarget(false);
    hud->rank = rank.Get<engine::Image>();
    UiNode rating = panel.AddText("Rating", "", 24)
                        .Anchor(at)
                        .Pivot({right ? 1.0f : 0.0f, 1})
                        .Pos(textX, -48)
                        .Size(200, 30)
                        .Align(align)
                        .TextColor(kGold);
    hud->ratingText = rating.Get<engine::Label>();
    // Both pointers are needed; if either is null, no bar is built and neither is written.
    if (bar && barBase) {
        UiNode base = panel.AddPanel("Health")
                          .Anchor(right ? anchor::BottomRight : anchor::BottomLeft)
                          .Pivot({right ? 1.0f : 0.0f, 0})
                          .Pos(textX, 14)
                          .Size(width - pic - 60, 26);
        UiNode backNode(nullptr), fillNode(nullptr);
        // The caller receives the fill and the outer Health panel, not backNode.
        AddBar(base, "gm_health_base", "gm_health_fill", 4, &backNode, &fillNode);
        *barBase = base.object();
        *bar = fillNode.object();
    }
    return hud;
}

}  // namespace game
