// The hub's layout: play buttons, chests, logos and stage label.
#include <string>

#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/main_menu.h"
#include "ui/count_text.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;

namespace {

using menu::MakeScreen;
using menu::Spr;
using menu::Term;

GameModeButton PlayButton(UiNode grid, const char* name, const char* sprite, const char* term,
                          bool adventure) {
    GameModeButton g;
    UiNode b = grid.AddButton(name, {}, Spr(sprite));
    g.button = b.Get<engine::Button>();
    UiNode glow = b.AddImage("Glow", Spr("white_circle"))
                      .Anchor(anchor::Bottom)
                      .Pos(0, -300)
                      .Size(180, 180)
                      .Color({1, 1, 0.6f, 0.5f})
                      .RaycastTarget(false);
    glow.Active(false);
    g.glow = glow.Get<engine::Image>();
    Term(b, "Label", term, 22).Anchor(anchor::Bottom).Pos(0, 40).Size(170, 32);
    UiNode score = b.AddPanel("Score").Anchor(anchor::Bottom).Pos(0, 16).Size(120, 24);
    score.AddImage("Star", Spr("star"))
        .Anchor(anchor::Left)
        .Pos(8, 0)
        .Size(22, 22)
        .RaycastTarget(false);
    UiNode st =
        score.AddText("Value", "0", 18).Stretch(24, 0, 0, 0).Align(TextAnchor::MiddleCenter).Bold();
    g.scoreText = st.Get<engine::Label>();
    g.starFlightStart = score.object();
    (void)adventure;
    return g;
}

}  // namespace

MainMenu* BuildMainMenu(UiNode container) {
    MenuSettings s;
    s.showTopCurrencies = true;
    s.showTopCurrencyButtons = true;
    s.showTopChests = true;
    s.showTopBackground = true;
    s.showSideMenu = true;
    UiNode screen(nullptr);
    auto* mm = MakeScreen<MainMenu>(container, "MainMenu", s, &screen);
    // The hub draws its own landscape, so popups over it keep it behind their dimmer.
    screen.AddImage("Background", Spr("menu_bg")).Stretch().RaycastTarget(false);

    screen.AddImage("Logo", Spr("menu_logo"))
        .Anchor(anchor::Top)
        .Pos(0, -230)
        .Size(560, 175)
        .RaycastTarget(false);
    Term(screen, "Title", "GameTitle", 60).Anchor(anchor::Top).Pos(80, -224).Size(400, 90);

    UiNode panel = screen.AddPanel("PlayPanel").Pos(0, -10).Size(800, 160).Scale(2);
    UiNode grid = panel.AddPanel("Buttons").Stretch();
    grid.Grid({188, 150}, {10, 12}, {}, TextAnchor::MiddleCenter);
    auto* layout = grid.Get<engine::GridLayoutGroup>();
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 4;
    mm->buttonLayoutGroup = layout;
    mm->playAdventureButton =
        PlayButton(grid, "Adventure", "menu_play_adventure", "PlayAdventure", true);
    mm->play1V1Button = PlayButton(grid, "Arena1v1", "menu_play_1v1", "Play1v1", false);
    mm->play2V2Button = PlayButton(grid, "Arena2v2", "menu_play_2v2", "Play2v2", false);
    mm->classicModeButton = PlayButton(grid, "Classic", "menu_play_classic", "PlayClassic", false);
    {
        // The classic mode has no score of its own.
        mm->classicModeButton.scoreText->transform().parent()->gameObject()->SetActive(false);
        mm->classicModeButton.scoreText = nullptr;
    }
    UiNode adv(mm->playAdventureButton.button->gameObject());
    const char* logos[] = {"theme_logo_solstice", "theme_logo_frost", "theme_logo_desert",
                           "theme_logo_jungle", "theme_logo_moon"};
    for (const char* l : logos) {
        UiNode logo = adv.AddImage(l, Spr(l))
                          .Anchor(anchor::Top)
                          .Pos(0, -46)
                          .Size(72, 72)
                          .RaycastTarget(false);
        logo.Active(false);
        mm->adventureThemeLogos.push_back(logo.object());
    }
    UiNode stage =
        Term(adv, "Stage", "StageNumber", 16).Anchor(anchor::Top).Pos(0, -92).Size(170, 22);
    mm->adventureStageText = stage.Get<engine::LocalizedText>();
    for (auto* g : {&mm->play1V1Button, &mm->play2V2Button, &mm->classicModeButton}) {
        UiNode b(g->button->gameObject());
        const char* icon = g == &mm->classicModeButton ? "crate" : "shell";
        b.AddImage("Icon", Spr(icon))
            .Anchor(anchor::Top)
            .Pos(0, -50)
            .Size(g == &mm->classicModeButton ? 64 : 90, g == &mm->classicModeButton ? 64 : 36)
            .RaycastTarget(false);
    }

    auto chest = [&](const char* name, engine::Vector2 anchorAt, float x, ProgressChestView& v) {
        UiNode c = screen.AddButton(name, {}, Spr("chest_lite"))
                       .Anchor(anchorAt)
                       .Pos(x, 200)
                       .Size(224, 196);
        v.button = c.Get<engine::Button>();
        v.image = c.Get<engine::Image>();
        UiNode barBack = c.AddImage("Bar", Spr("menu_bar_back"))
                             .Anchor(anchor::Bottom)
                             .Pos(0, -34)
                             .Size(220, 40)
                             .RaycastTarget(false);
        UiNode fill = barBack.AddImage("Fill", Spr("menu_bar_fill")).Stretch().RaycastTarget(false);
        fill.Fill(engine::Image::FillMethod::Horizontal, 0);
        v.fill = fill.Get<engine::Image>();
        UiNode count =
            barBack.AddText("Count", "0/0", 26).Stretch().Align(TextAnchor::MiddleCenter).Bold();
        v.counter = count.object()->AddComponent<CountText>("{0}/{1}");
    };
    chest("PvpChest", anchor::Bottom, -520, mm->pvpChest);
    chest("AdventureChest", anchor::Bottom, 520, mm->adventureChest);
    Term(UiNode(mm->pvpChest.button->gameObject()), "Caption", "PvpChest", 24)
        .Anchor(anchor::Top)
        .Pos(0, 20)
        .Size(300, 36);
    Term(UiNode(mm->adventureChest.button->gameObject()), "Caption", "AdventureChest", 24)
        .Anchor(anchor::Top)
        .Pos(0, 20)
        .Size(300, 36);

    UiNode video = screen.AddButton("VideoChest", {}, Spr("menu_video_chest"))
                       .Anchor(anchor::Bottom)
                       .Pos(0, 180)
                       .Size(200, 175);
    Term(video, "Caption", "VideoChest", 26).Anchor(anchor::Bottom).Pos(0, -20).Size(300, 36);
    mm->videoChest = video.object();
    mm->videoChestButton = video.Get<engine::Button>();
    mm->Wire();
    return mm;
}

}  // namespace game
