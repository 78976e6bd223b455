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

engine::Routine GameMenu::OnBossIntro(TankGame* game, Enemy* boss) {
    return Await(StartCoroutine(BossPanelRoutine(this, engine::Ref<TankGame>(game), boss)));
}

// The boss's arrival without its introduction: the boss panel, in the stage
// bar's place, with the boss's name and its health bar bound once both tanks
// exist; then the rest of the display again.
engine::Routine GameMenu::BossPanelRoutine(GameMenu* self, engine::Ref<TankGame> game,
                                           Enemy* boss) {
    // Keep the record alive while waiting: it is the battle's, by shared pointer.
    std::shared_ptr<Enemy> held;
    if (game && boss) {
        if (game->boss.get() == boss) held = game->boss;
        for (auto& e : game->enemies)
            if (e.get() == boss) held = e;
    }
    SetActive(self->progressBar, false);
    SetActive(self->otherThanBossContainer, false);
    SetActive(self->bossContainer, true);
    if (self->bossName) {
        const std::string term = boss ? boss->settings.name : std::string();
        if (auto* loc = self->bossName->gameObject()->GetComponent<engine::LocalizedText>())
            loc->SetTerm(term);
        else
            self->bossName->SetText(engine::Localization::Get(term));
        if (auto* rt = self->bossName->gameObject()->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition(
                {self->BossNameOriginalPosition.x, self->BossNameOriginalPosition.y});
        self->bossName->transform().SetLocalScale(self->BossNameOriginalScale);
    }
    SetActive(self->bossHealthbarBase, false);
    if (!held && !(boss && boss->vehicleContainer)) {
        SetActive(self->otherThanBossContainer, true);
        co_return;
    }
    Enemy* record = held ? held.get() : boss;
    while (game && (!record->vehicleContainer || !game->playerTankContainer)) {
        co_await engine::NextFrame();
        if (!held) {  // not the battle's: it may not outlive this frame
            SetActive(self->otherThanBossContainer, true);
            co_return;
        }
    }
    if (Vehicle* v = record->vehicleContainer.get())
        v->SetHealthBar(self->bossHealthbar.get(), self->bossHealthbarBase.get(), true);
    if (self->bossHealthbar)
        if (auto* image = self->bossHealthbar->GetComponent<engine::Image>())
            image->SetFillAmount(0);
    SetActive(self->bossHealthbarBase, true);
    // The rest of the display comes back beside the boss panel (the stage
    // bar stays away while the boss is on).
    SetActive(self->otherThanBossContainer, true);
}

void BuildBossPanel(GameMenu* gm, UiNode screen) {
    // Top centre, in the stage bar's place.
    UiNode boss = screen.AddPanel("Boss").Anchor(anchor::Top).Pos(0, -80).Size(800, 130);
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
    bossName.object()->AddComponent<engine::LocalizedText>();
    gm->bossName = bossName.Get<engine::Label>();
    UiNode bossBar = boss.AddPanel("Health").Anchor(anchor::Bottom).Pos(0, 34).Size(760, 44);
    UiNode bossFill(nullptr);
    AddBar(bossBar, "gm_boss_bar_base", "gm_boss_bar_fill", 7, nullptr, &bossFill);
    gm->bossHealthbarBase = bossBar.object();
    gm->bossHealthbar = bossFill.object();
    boss.Active(false);
}

}  // namespace game
