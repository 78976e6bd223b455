#include "screens/game_menu_arena_panel.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "screens/arena_player_hud.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "ui/menu_builders.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

void BuildArenaPanel(GameMenu* gm, UiNode other) {
    UiNode arena = other.AddPanel("Arena").Stretch().Group();
    gm->arenaContainer = arena.object();
    UiNode oneOnOne = arena.AddPanel("OneOnOne").Stretch();
    gm->hideDuringArenaMultiplayer = oneOnOne.object();
    for (int i = 0; i < 2; ++i) {
        engine::GameObject *bar = nullptr, *base = nullptr;
        gm->arenaPlayerHUDs.push_back(
            AddArenaHud(oneOnOne, i == 0 ? "Player" : "Opponent", i == 1, 560, 132, &bar, &base));
        gm->arenaPlayerHealthbar.push_back(bar);
        gm->arenaPlayerHealthbarBase.push_back(base);
    }
    UiNode multi = arena.AddPanel("TwoOnTwo").Stretch();
    gm->arenaMultiplayerContainer = multi.object();
    for (int i = 0; i < 4; ++i) {
        const bool right = i >= 2;
        ArenaPlayerHUD* hud = AddArenaHud(multi, ("Player" + std::to_string(i)).c_str(), right, 440,
                                          96, nullptr, nullptr);
        auto* rt = hud->gameObject()->GetComponent<engine::RectTransform>();
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -28.0f - float(i % 2) * 108});
        gm->arenaMultiplayerHUDs.push_back(hud);
    }
    multi.Active(false);
    UiNode clock =
        arena.AddImage("Clock", Spr("gm_panel")).Anchor(anchor::Top).Pos(0, -70).Size(200, 84);
    clock.RaycastTarget(false);
    gm->arenaTimeText = clock.AddText("Time", "", 48)
                            .Stretch()
                            .Align(TextAnchor::MiddleCenter)
                            .Bold()
                            .Get<engine::Label>();
    UiNode sudden = Term(arena, "SuddenDeath", "SuddenDeath", 84)
                        .Pos(0, 220)
                        .Size(1000, 120)
                        .TextColor({1, 0.35f, 0.3f, 1});
    gm->suddenDeathText = sudden.Get<engine::Label>();
    sudden.Active(false);
    UiNode surrender = arena.AddButton("Surrender", {}, Spr("gm_surrender"))
                           .Anchor(anchor::TopLeft)
                           .Pivot({0, 1})
                           .Pos(32, -180)
                           .Size(96, 96);
    gm->arenaSurrenderButton = surrender.Get<engine::Button>();
    arena.Active(false);
}

void BuildArenaNames(GameMenu* gm, UiNode screen) {
    // The names slide by outside the arena panel's fade.
    UiNode names = screen.AddPanel("ArenaNames").Stretch();
    for (int i = 0; i < 2; ++i) {
        UiNode ally = names.AddText("Ally" + std::to_string(i), "", 64)
                          .Pos(-360, 160 - 110 * float(i))
                          .Size(900, 96)
                          .Align(TextAnchor::MiddleCenter)
                          .TextColor({0.6f, 0.85f, 1, 1})
                          .Bold();
        ally.Active(false);
        gm->arenaAllyNames.push_back(ally.Get<engine::Label>());
        UiNode opponent = names.AddText("Opponent" + std::to_string(i), "", 64)
                              .Pos(360, 160 - 110 * float(i))
                              .Size(900, 96)
                              .Align(TextAnchor::MiddleCenter)
                              .TextColor({1, 0.6f, 0.55f, 1})
                              .Bold();
        opponent.Active(false);
        gm->arenaOpponentNames.push_back(opponent.Get<engine::Label>());
    }
}

}  // namespace game
