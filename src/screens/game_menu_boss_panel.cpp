/*
 * Builds the boss's name and health bar and stores them in GameMenu, where BossIntroRoutine shows,
 * fills and animates them.
 */
#include "screens/game_menu_boss_panel.h"

#include <memory>
#include <string>

#include "battle/tank_game.h"
#include "engine/localization.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "ui/menu_builders.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using hud::AddBar;
using hud::SetActive;
using menu::Spr;

void BuildBossPanel(GameMenu* gm, UiNode screen) {
    // Top centre, in the stage bar's place.
    UiNode boss = screen.AddPanel("Boss").Anchor(anchor::Top).Pos(0, -80).Size(800, 130);
    // BossIntroRoutine activates this container in its first step.
    gm->bossContainer = boss.object();
    // A plate behind the name keeps it legible over a bright sky.
    boss.AddImage("NamePlate", Spr("gm_name_plate"))
        .Anchor(anchor::Top)
        .Pos(0, -30)
        .Size(560, 64)
        .RaycastTarget(false);
    UiNode bossName = boss.AddText("Name", "", 48)
                          .Anchor(anchor::Top)
                          .Pos(0, -30)
                          .Size(800, 64)
                          .Align(TextAnchor::MiddleCenter)
                          .TextColor({1, 0.92f, 0.85f, 1})
                          .Bold();
    // BossIntroRoutine passes the boss's name to this component as a term; without it the routine
    // would write the translated text into the label directly.
    bossName.object()->AddComponent<engine::LocalizedText>();
    gm->bossName = bossName.Get<engine::Label>();
    UiNode bossBar = boss.AddPanel("Health").Anchor(anchor::Bottom).Pos(0, 34).Size(760, 44);
    // A placeholder that AddBar overwrites through the pointer with the fill's node.
    UiNode bossFill(nullptr);
    AddBar(bossBar, "gm_boss_bar_base", "gm_boss_bar_fill", 7, nullptr, &bossFill);
    // Base and fill are stored separately because the introduction hides the base until its end
    // and sets the fill amount on the other.
    gm->bossHealthbarBase = bossBar.object();
    gm->bossHealthbar = bossFill.object();
    boss.Active(false);
}

}  // namespace game
