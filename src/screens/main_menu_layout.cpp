// The hub's layout: play buttons, chests, logos and stage label.
#include <algorithm>
#include <string>
#include <utility>

#include "battle/level_blueprint.h"
#include "core/game_types.h"
#include "core/player_data_manager.h"
#include "engine/render/art.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/main_menu.h"
#include "ui/count_text.h"
#include "ui/display_effects.h"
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

// The play grid must fit this width: four cells of 188 with three gaps of 10 take 782 units.
// HubLayoutFit divides by it to find the scale, so grid and constant have to change together.
constexpr float kPanelWidth = 800;  // the play panel's own width
constexpr float kPanelScale = 2;    // its scale on a wide window
constexpr float kSideRoom = 175;    // kept free for a side strip on each side
// Follows from BuildEventPanel, which puts the panel's left edge at 180 and makes it 440 wide: 180
// + 440 = 620. Moving or resizing the panel means changing this too, or the logo's shift is
// measured from the wrong edge.
constexpr float kEventRight = 620;  // the event panel's right edge
// Half the logo's width; BuildMainMenu sizes the logo as twice this, so the shift in HubLayoutFit
// follows a change made here.
constexpr float kLogoHalf = 280;
constexpr float kLogoGap = 24;

// The hub's landscape: the background layers of the level the player's next
// Adventure stage is played on, laid out as the battle's background camera
// shows them, so the hub looks like the place the next battle is fought.
// It is a still picture (no drift, no particles), so an idle hub costs no
// redraws, and it is rebuilt only when the level changes.
class HubLandscape : public engine::Component {
  public:
    // The panel that receives the layers. Build destroys its children on every rebuild, so nothing
    // else may be parented to it.
    engine::Ref<engine::RectTransform> root;

    // Checks the level as soon as the hub is shown, so a stage won in the last match changes the
    // scenery without waiting for the next frame's Update.
    void OnEnable() override { Update(); }
    void Update() override {
        const int level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
        if (level != built_) Build(level);
    }

  private:
    // The canvas is 1080 units high and the background camera shows
    // screenWidth * 9 / 16 world units on each side of its centre.
    static constexpr float kUnitsPerWorldUnit = 540.0f / (12.0f * 9.0f / 16.0f);
    // Enough tiles either side for a 21:9 window.
    static constexpr int kTilesEachSide = 1;
    // The ground's top, below the centre, and how far it reaches each side.
    static constexpr float kGroundTop = -5.3f;
    // In world units, and 80 canvas units make one of them (540 / 6.75), so the ground reaches
    // 1360 units each side. A 21:9 window is 2520 units wide at a height of 1080 and needs 1260.
    static constexpr float kGroundHalfWidth = 17;

    // Empties the root and lays the scene out again: layers in ascending order, then the ground in
    // front. World positions and sizes are multiplied by the same factor, so the proportions of
    // the battle view are kept.
    void Build(int level) {
        built_ = level;
        engine::RectTransform* rt = root.get();
        if (!rt) return;
        // Counting down keeps the remaining indices valid even when destroying a child takes it
        // out of the list at once.
        for (int i = rt->transform().childCount() - 1; i >= 0; --i)
            engine::GameObject::Destroy(rt->transform().GetChild(i)->gameObject());
        // Selected levels count from 0 and blueprints from 1, so level 4 asks for blueprint 5. A
        // negative level is treated as 0 and shows the first blueprint.
        const LevelBlueprint& look = LevelBlueprint::ForLevel(std::max(0, level) + 1);
        // Pointers are sorted instead of the layers, because the blueprint is read through a const
        // reference and must keep its own order. They are valid only while that blueprint lives,
        // which covers this call.
        std::vector<const LevelBlueprint::Layer*> layers;
        for (const auto& l : look.layers) layers.push_back(&l);
        // Later children are drawn over earlier ones, so ascending order puts the backmost layer
        // first. The stable sort leaves layers of equal order as the blueprint lists them, which
        // keeps overlaps the same on each rebuild.
        std::stable_sort(layers.begin(), layers.end(),
                         [](auto* a, auto* b) { return a->order < b->order; });
        UiNode parent(rt->gameObject());
        const float k = kUnitsPerWorldUnit;
        for (const LevelBlueprint::Layer* layer : layers) {
            std::vector<const LevelBlueprint::SpritePart*> parts;
            for (const auto& sp : layer->sprites) parts.push_back(&sp);
            std::stable_sort(parts.begin(), parts.end(),
                             [](auto* a, auto* b) { return a->order < b->order; });
            // Draws each layer three times, at offsets of minus one, zero and plus one layer
            // width. A layer 20 units wide at x 0 gets copies at -20, 0 and 20.
            for (int tile = -kTilesEachSide; tile <= kTilesEachSide; ++tile) {
                for (const LevelBlueprint::SpritePart* part : parts) {
                    auto sprite = engine::Art::GetSprite(part->sprite);
                    // A sprite that can't be found drops just this part; the rest of the layer is
                    // still laid out.
                    if (!sprite) continue;
                    const engine::Vector2 size = sprite->size();
                    const float x = layer->position.x + tile * layer->width + part->position.x;
                    const float y = layer->position.y + part->position.y;
                    // Using the sprite's own pivot makes the position mean the same point as in
                    // the battle scene. The size takes the scale without its sign, since a
                    // negative size can't express mirroring; the sign is applied below as a local
                    // scale.
                    UiNode img = parent.AddImage(part->sprite, sprite)
                                     .Anchor(anchor::Center)
                                     .Pivot(sprite->pivot())
                                     .Pos(x * k, y * k)
                                     .Size(size.x * std::abs(part->scale.x) * k,
                                           size.y * std::abs(part->scale.y) * k)
                                     .Color(part->tint)
                                     .RaycastTarget(false);
                    // The flag and a negative x scale each mirror the part, so together they
                    // cancel out. With flipX set and a scale of -1.5 the part is drawn 1.5 times
                    // as wide and not mirrored.
                    const bool flip = part->flipX != (part->scale.x < 0);
                    if (flip || part->scale.y < 0)
                        img.rect()->transform().SetLocalScale(
                            {flip ? -1.0f : 1.0f, part->scale.y < 0 ? -1.0f : 1.0f, 1});
                }
            }
        }
        // The ground the battle is fought on, under the chests.
        if (auto ground = engine::Art::GetSprite(look.ground.sprite)) {
            const engine::Vector2 size = ground->size();
            // Tiles run from the left edge until one starts at or past the right edge, so the last
            // may stick out. A sprite 4 units wide starts at -17, -13 and so on up to 15: nine
            // tiles, the last ending at 19.
            for (float x = -kGroundHalfWidth; x < kGroundHalfWidth; x += size.x) {
                // The extra canvas unit of width makes each tile overlap its neighbour, so
                // rounding leaves no gap between them.
                UiNode img = parent.AddImage(look.ground.sprite, ground)
                                 .Anchor(anchor::Center)
                                 .Pivot({0, 1})
                                 .Pos(x * k, kGroundTop * k)
                                 .Size(size.x * k + 1, size.y * k)
                                 .Color(look.ground.tint)
                                 .RaycastTarget(false);
                // The texture is drawn for the ground mesh, whose v runs up.
                img.rect()->transform().SetLocalScale({1, -1, 1});
                // Mirroring happens about the pivot. With the pivot on the top edge the flipped
                // image would stand above the ground line; with it on the bottom edge the image
                // would rise from the line unflipped and so hangs below it once flipped. This call
                // replaces the pivot set above.
                img.Pivot({0, 0});
            }
        }
    }

    // A value no build has stored yet, so the first Update differs from it and builds even if the
    // selected level is 0 or -1.
    int built_ = -2;
};

// Keeps the hub's wide elements clear of the side strips and the event panel
// when the window is narrower than 16:9: the play panel shrinks to the room
// between the strips and the logo moves right of the event panel.
class HubLayoutFit : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> screen;
    engine::Ref<engine::RectTransform> panel;
    engine::Ref<engine::RectTransform> logo;
    engine::Ref<engine::RectTransform> title;
    // The resting positions, taken once when the hub is built. Fit adds its shift to these and not
    // to the current positions; otherwise the logo would drift further on each frame.
    engine::Vector2 logoPos, titlePos;

    void OnEnable() override { Fit(); }
    // Fitting again each frame follows a window that is resized while the hub is open, with no
    // resize event needed.
    void LateUpdate() override { Fit(); }

  private:
    void Fit() {
        // The component is added before its fields are filled, so a call in between must do
        // nothing.
        if (!screen || !panel || !logo || !title) return;
        float width = screen->rect().width;
        // The scale that fits the panel between the two strips, capped at the wide one. A width of
        // 1440 gives (1440 - 350) / 800 = 1.3625; the full scale of 2 is reached from a width of
        // 1950.
        float s = std::min(kPanelScale, (width - 2 * kSideRoom) / kPanelWidth);
        panel->gameObject()->transform().SetLocalScale({s, s, 1});
        // How far the centred logo must move for its left edge to clear the event panel by the
        // gap. At width 1440 this is 620 + 24 + 280 - 720 = 204; from 1848 upward the result is
        // not positive and the logo stays centred.
        float shift = std::max(0.0f, kEventRight + kLogoGap + kLogoHalf - width / 2);
        logo->SetAnchoredPosition({logoPos.x + shift, logoPos.y});
        // The title takes the same shift as the logo, so the two keep their relative position.
        title->SetAnchoredPosition({titlePos.x + shift, titlePos.y});
    }
};

// A white silhouette that flashes over `parent` (the star effects play it).
void AddFlash(UiNode parent, const char* sprite) {
    // Starts fully transparent, so it is unseen until AnimateFlash drives it, and ignores raycasts
    // because it covers the whole button and would otherwise take its clicks.
    UiNode f =
        parent.AddImage("Flash", Spr(sprite)).Stretch().Color({1, 1, 1, 0}).RaycastTarget(false);
    auto* flash = f.object()->AddComponent<AnimateFlash>();
    flash->flash = f.Get<engine::Image>();
}

// Builds one play button and returns the references the hub animates and updates later. The click
// handler is left empty here; the hub's Wire attaches the handlers once every field is set.
GameModeButton PlayButton(UiNode grid, const char* name, const char* sprite, const char* term) {
    GameModeButton g;
    UiNode b = grid.AddButton(name, {}, Spr(sprite));
    g.button = b.Get<engine::Button>();
    // The glow sweeps up through the button when a star leaves it.
    UiNode mask = b.AddPanel("GlowMask").Stretch(4, 6, 4, 4).Mask();
    // Starts 300 units below the button's bottom edge, where the mask hides it, so the sweep can
    // enter from below.
    UiNode glow = mask.AddImage("Glow", Spr("menu_glow"))
                      .Anchor(anchor::Bottom)
                      .Pos(0, -300)
                      .Size(240, 160)
                      .Color({1, 1, 0.75f, 1})
                      .RaycastTarget(false);
    glow.Active(false);
    g.glow = glow.Get<engine::Image>();
    Term(b, "Label", term, 22).Anchor(anchor::Bottom).Pos(0, 42).Size(176, 28);
    UiNode score = b.AddPanel("Score").Anchor(anchor::Bottom).Pos(0, 15).Size(120, 24);
    score.AddImage("Star", Spr("star"))
        .Anchor(anchor::Left)
        .Pos(8, 0)
        .Size(22, 22)
        .RaycastTarget(false);
    UiNode st =
        score.AddText("Value", "0", 18).Stretch(24, 0, 0, 0).Align(TextAnchor::MiddleCenter).Bold();
    g.scoreText = st.Get<engine::Label>();
    // Stars take off from the score panel, so they seem to leave the number they were counted in.
    g.starFlightStart = score.object();
    return g;
}

// The weekly event panel: locked until an event runs, then its name, reward
// and the running event's wins and defeats.
void BuildEventPanel(UiNode screen, MainMenu* mm) {
    // Two full-size groups share this rectangle, one for a running event and one for the locked
    // state. Each has its own canvas group, so they can be faded independently.
    UiNode root = screen.AddPanel("EventPanel")
                      .Anchor(anchor::TopLeft)
                      .Pivot({0, 1})
                      .Pos(180, -132)
                      .Size(440, 190);

    UiNode active = root.AddPanel("Active").Stretch().Group();
    mm->eventActiveContainer = active.Get<engine::CanvasGroup>();
    UiNode main = active.AddButton("EventButton", {}, Spr("menu_event_panel")).Stretch();
    mm->eventMainButton = main.Get<engine::Button>();
    UiNode name = Term(main, "Name", "WeeklyEvent", 34)
                      .Anchor(anchor::Top)
                      .Pos(0, -38)
                      .Size(380, 48)
                      .RaycastTarget(false);
    // Shows the general WeeklyEvent term until the hub writes the event's own name into this
    // label.
    mm->eventNameText = name.Get<engine::Label>();
    UiNode reward = main.AddImage("Reward", Spr("chest_epic"))
                        .Anchor(anchor::Left)
                        .Pos(80, -22)
                        .Size(110, 96)
                        .RaycastTarget(false);
    // The picture is a placeholder, so it stays hidden until the event's reward is known.
    reward.Active(false);
    mm->eventRewardImage = reward.Get<engine::Image>();
    const std::pair<RewardType, const char*> rewardIcons[] = {
        {RewardType::Coin, "coin"},         {RewardType::Gem, "gem"},
        {RewardType::Chest, "chest_epic"},  {RewardType::TankCard, "shell"},
        {RewardType::BoosterCard, "crate"}, {RewardType::GoldStar, "star"},
        {RewardType::SilverStar, "star"}};
    // The type is stored as a plain int to match EventRewardIcon. Entries are appended, so calling
    // this twice for one menu would double the list.
    for (const auto& [type, sprite] : rewardIcons)
        mm->eventRewardIcons.push_back({int(type), Spr(sprite)});
    UiNode stats = main.AddPanel("Stats").Anchor(anchor::Right).Pos(-120, -24).Size(200, 90);
    UiNode wins = stats.AddText("Wins", "0", 40)
                      .Anchor(anchor::Top)
                      .Pos(0, -22)
                      .Size(200, 44)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .RaycastTarget(false);
    mm->eventWinCount = wins.Get<engine::Label>();
    // One mark per possible entry in the loss counter, at x -48, 0 and 48, kept in left-to-right
    // order. They start empty and are switched between the two sprites stored below.
    for (int i = 0; i < 3; ++i) {
        UiNode mark = stats.AddImage("Loss" + std::to_string(i), Spr("menu_loss_empty"))
                          .Anchor(anchor::Bottom)
                          .Pos(-48 + 48 * i, 22)
                          .Size(40, 40)
                          .RaycastTarget(false);
        mm->eventLossCounters.push_back(mark.Get<engine::Image>());
    }
    mm->eventStatsContainer = stats.object();
    mm->defeatedSprite = Spr("menu_loss_mark");
    mm->undefeatedSprite = Spr("menu_loss_empty");
    UiNode infoActive = active.AddButton("Info", {}, Spr("menu_info"))
                            .Anchor(anchor::TopRight)
                            .Pos(-8, -8)
                            .Size(56, 56);
    mm->eventInfoButtons.push_back(infoActive.Get<engine::Button>());
    // The hub opens in the locked state; the active group waits until an event is known to run.
    active.Active(false);

    UiNode locked = root.AddPanel("Locked").Stretch().Group();
    mm->eventInactiveContainer = locked.Get<engine::CanvasGroup>();
    UiNode lockedButton =
        locked.AddButton("EventButton", {}, Spr("menu_event_panel_locked")).Stretch();
    mm->eventInactiveButton = lockedButton.Get<engine::Button>();
    Term(lockedButton, "Name", "WeeklyEvent", 34)
        .Anchor(anchor::Top)
        .Pos(-40, -38)
        .Size(320, 48)
        .RaycastTarget(false);
    Term(lockedButton, "Soon", "EventComingSoon", 24)
        .Anchor(anchor::Top)
        .Pos(-40, -86)
        .Size(320, 36)
        .TextColor({1, 1, 1, 0.8f})
        .RaycastTarget(false);
    UiNode lock =
        lockedButton.AddPanel("Padlock").Anchor(anchor::Right).Pos(-64, -18).Size(80, 110);
    mm->eventLockContainer = lock.rect();
    // The bolt is a separate image, kept by reference so it can move on its own when the panel
    // unlocks. It is added before the body, so the body covers its lower end.
    UiNode bolt = lock.AddImage("Bolt", Spr("menu_padlock_bolt"))
                      .Anchor(anchor::Top)
                      .Pos(0, -28)
                      .Size(80, 60)
                      .RaycastTarget(false);
    mm->lockBoltTransform = bolt.rect();
    lock.AddImage("Body", Spr("menu_padlock"))
        .Anchor(anchor::Bottom)
        .Pos(0, 35)
        .Size(80, 70)
        .RaycastTarget(false);
    UiNode infoLocked = locked.AddButton("Info", {}, Spr("menu_info"))
                            .Anchor(anchor::TopRight)
                            .Pos(-8, -8)
                            .Size(56, 56);
    // Each state carries its own info button, because hiding a group hides the button in it. The
    // list lets both be wired alike.
    mm->eventInfoButtons.push_back(infoLocked.Get<engine::Button>());

    // Below the panel: the countdown, shown once the event's times are known.
    UiNode timer =
        root.AddPanel("Timer").Anchor(anchor::Bottom).Pivot({0.5f, 1}).Pos(0, -6).Size(360, 48);
    timer.AddImage("Back", Spr("menu_counter_back")).Stretch().RaycastTarget(false);
    // The header and the time split the 360 units evenly: the header takes 20 to 180 and the time
    // 180 to 340, so neither runs into the other.
    UiNode header =
        timer.AddText("Header", "", 24).Stretch(20, 0, 180, 0).Align(TextAnchor::MiddleLeft).Bold();
    mm->eventTimerHeader = header.Get<engine::Label>();
    UiNode time = timer.AddText("Time", "", 26)
                      .Stretch(180, 0, 20, 0)
                      .Align(TextAnchor::MiddleRight)
                      .Bold()
                      .TextColor({1, 0.9f, 0.4f, 1});
    mm->eventTimerText = time.Get<engine::Label>();
    mm->eventTimerContainer = timer.object();
    timer.Active(false);

    // With its pivot on the left and its anchor on the panel's right edge, the button sits outside
    // the panel, 14 units away from it.
    UiNode board = root.AddButton("Leaderboard", {}, Spr("side_button"))
                       .Anchor(anchor::Right)
                       .Pivot({0, 0.5f})
                       .Pos(14, 0)
                       .Size(96, 96);
    board.AddImage("Icon", Spr("icon_podium")).Size(60, 60).RaycastTarget(false);
    mm->leaderboardButton = board.Get<engine::Button>();
    board.Active(false);

    // Added last so that it lies over both groups. Unlike the decorative images it keeps its
    // raycast target, so presses don't reach the event buttons beneath while it is shown.
    UiNode loading =
        root.AddImage("Loading", Spr("white_square")).Stretch(6, 6, 6, 6).Color({0, 0, 0, 0.45f});
    UiNode spinner =
        loading.AddImage("Spinner", Spr("menu_spinner")).Size(80, 80).RaycastTarget(false);
    auto* spin = spinner.object()->AddComponent<ConstantRotation>();
    spin->rotation = -360;
    mm->eventLoadingContainer = loading.object();
    loading.Active(false);
}

}  // namespace

MainMenu* BuildMainMenu(UiNode container) {
    MenuSettings s;
    s.showTopCurrencies = true;
    s.showTopCurrencyButtons = true;
    s.showTopChests = true;
    s.showTopBackground = true;
    s.showSideMenu = true;
    // An empty handle that MakeScreen fills with the new screen's node; everything below is
    // parented to it.
    UiNode screen(nullptr);
    auto* mm = MakeScreen<MainMenu>(container, "MainMenu", s, &screen);
    // The hub draws its own landscape, so popups over it keep it behind their dimmer.
    {
        // Has to be the first child of the screen, since later children are drawn in front of it.
        UiNode landscape = screen.AddPanel("Background").Stretch();
        landscape.object()->AddComponent<HubLandscape>()->root = landscape.rect();
    }

    UiNode logo = screen.AddImage("Logo", Spr("menu_logo"))
                      .Anchor(anchor::Top)
                      .Pos(0, -230)
                      .Size(2 * kLogoHalf, 175)
                      .RaycastTarget(false);
    UiNode title =
        Term(screen, "Title", "GameTitle", 54).Anchor(anchor::Top).Pos(76, -226).Size(380, 90);

    // The scale given here is just a starting value; HubLayoutFit replaces it whenever it runs.
    UiNode panel =
        screen.AddPanel("PlayPanel").Pos(0, -10).Size(kPanelWidth, 160).Scale(kPanelScale);
    auto* fit = screen.object()->AddComponent<HubLayoutFit>();
    fit->screen = screen.rect();
    fit->panel = panel.rect();
    fit->logo = logo.rect();
    fit->title = title.rect();
    // Must be read after the logo and title are placed and before a fit has moved them, since
    // these are the positions the shift is added to.
    fit->logoPos = logo.rect()->anchoredPosition();
    fit->titlePos = title.rect()->anchoredPosition();
    UiNode grid = panel.AddPanel("Buttons").Stretch();
    // The cell width and spacing are the upper ends of CellWidthLimits and CellSpacingLimits in
    // MainMenu. Fixing four columns keeps the buttons in one row.
    grid.Grid({188, 150}, {10, 12}, {}, TextAnchor::MiddleCenter);
    auto* layout = grid.Get<engine::GridLayoutGroup>();
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 4;
    mm->buttonLayoutGroup = layout;
    mm->playAdventureButton = PlayButton(grid, "Adventure", "menu_play_adventure", "PlayAdventure");
    mm->play1V1Button = PlayButton(grid, "Arena1v1", "menu_play_1v1", "Play1v1");
    mm->play2V2Button = PlayButton(grid, "Arena2v2", "menu_play_2v2", "Play2v2");
    mm->classicModeButton = PlayButton(grid, "Classic", "menu_play_classic", "PlayClassic");
    {
        // The classic mode has no score of its own.
        mm->classicModeButton.scoreText->transform().parent()->gameObject()->SetActive(false);
        // Cleared only after the score panel has been hidden, because the panel is found through
        // this label. Code that updates scores has to allow for the null.
        mm->classicModeButton.scoreText = nullptr;
    }
    UiNode adv(mm->playAdventureButton.button->gameObject());
    const char* logos[] = {"theme_logo_solstice", "theme_logo_frost", "theme_logo_desert",
                           "theme_logo_jungle", "theme_logo_moon"};
    // The position in this list is the index in adventureThemeLogos, so reordering the names
    // changes which logo an index shows. All start hidden and the hub turns on the one it needs.
    for (const char* l : logos) {
        UiNode logo = adv.AddImage(l, Spr(l))
                          .Anchor(anchor::Top)
                          .Pos(0, -38)
                          .Size(60, 60)
                          .RaycastTarget(false);
        logo.Active(false);
        mm->adventureThemeLogos.push_back(logo.object());
    }
    UiNode stage =
        Term(adv, "Stage", "StageNumber", 15).Anchor(anchor::Top).Pos(0, -81).Size(170, 20);
    // The localized component is kept, not the plain label, so the stage number can be put into
    // the translated text.
    mm->adventureStageText = stage.Get<engine::LocalizedText>();
    for (auto* g : {&mm->play1V1Button, &mm->play2V2Button, &mm->classicModeButton}) {
        UiNode b(g->button->gameObject());
        const char* icon = g == &mm->classicModeButton ? "crate"
                           : g == &mm->play1V1Button   ? "menu_icon_1v1"
                                                       : "menu_icon_2v2";
        b.AddImage("Icon", Spr(icon))
            .Anchor(anchor::Top)
            .Pos(0, -50)
            .Size(g == &mm->classicModeButton ? 64 : 90, g == &mm->classicModeButton ? 64 : 36)
            .RaycastTarget(false);
    }
    // Runs after the logos, stage text and icons are in place, so the flash is the top child and
    // covers them too.
    for (auto* g :
         {&mm->playAdventureButton, &mm->play1V1Button, &mm->play2V2Button, &mm->classicModeButton})
        AddFlash(UiNode(g->button->gameObject()), "menu_play_flash");

    // Builds one progress chest and fills the view passed in. The views are fields of the menu, so
    // the references stay usable after this function returns.
    auto chest = [&](const char* name, engine::Vector2 anchorAt, float x, ProgressChestView& v) {
        UiNode c = screen.AddButton(name, {}, Spr("chest_lite"))
                       .Anchor(anchorAt)
                       .Pos(x, 200)
                       .Size(224, 196);
        v.button = c.Get<engine::Button>();
        // The chest picture is the button's own image, so changing the sprite for the next chest
        // changes the button itself.
        v.image = c.Get<engine::Image>();
        UiNode barBack = c.AddImage("Bar", Spr("menu_bar_back"))
                             .Anchor(anchor::Bottom)
                             .Pos(0, -34)
                             .Size(220, 40)
                             .RaycastTarget(false);
        UiNode fill = barBack.AddImage("Fill", Spr("menu_bar_fill")).Stretch().RaycastTarget(false);
        fill.Fill(engine::Image::FillMethod::Horizontal, 0);
        v.fill = fill.Get<engine::Image>();
        // This is the coloured fill and not the whole bar: once the chest is full, the fill gives
        // way to the full look while the back and the counter stay visible.
        v.progressBar = fill.object();
        UiNode full = barBack.AddImage("Full", Spr("menu_bar_full")).Stretch().RaycastTarget(false);
        full.Active(false);
        v.progressFull = full.object();
        UiNode count =
            barBack.AddText("Count", "0/0", 26).Stretch().Align(TextAnchor::MiddleCenter).Bold();
        v.counter = count.object()->AddComponent<CountText>("{0}/{1}");
        // Stars fly to the bar's back, which stays shown when the fill is hidden, so a star still
        // has a visible target as the chest becomes full.
        v.starAnimationTarget = barBack.object();
        // The sheen is clipped to the chest's body.
        UiNode sheenMask = c.AddPanel("SheenMask").Stretch(20, 14, 20, 28).Mask();
        UiNode sheen = sheenMask.AddImage("Sheen", Spr("chest_sheen"))
                           .Size(70, 240)
                           .Rotation(-20)
                           .RaycastTarget(false);
        v.openableSheen = sheen.object();
        // At x -200 the sheen rests wholly outside the mask, whose opening is 184 units wide and
        // so begins at -92. The position comes from the view's field, the same one the effects
        // return it to.
        sheen.rect()->SetAnchoredPosition(v.sheenOriginalPosition);
        AddFlash(c, "chest_flash");
        // A full chest shows how many are ready to open.
        UiNode ready = c.AddImage("Ready", Spr("menu_badge"))
                           .Anchor(anchor::TopRight)
                           .Pos(-18, -30)
                           .Size(56, 56)
                           .RaycastTarget(false);
        UiNode readyText = ready.AddText("Count", "1", 30)
                               .Stretch(0, 2, 0, 0)
                               .Align(TextAnchor::MiddleCenter)
                               .Bold()
                               .RaycastTarget(false);
        v.openableText = readyText.Get<engine::Label>();
        ready.Active(false);
        v.openableIcon = ready.object();
    };
    // The two chests mirror each other 520 units either side of the centre, leaving the middle for
    // the video chest.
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
    auto* vc = video.object()->AddComponent<VideoChestButton>();
    // The component and the menu hold the same button, so a change made through either one shows
    // in both.
    vc->button = mm->videoChestButton;
    UiNode videoSheenMask = video.AddPanel("SheenMask").Stretch(24, 30, 24, 40).Mask();
    UiNode videoSheen = videoSheenMask.AddImage("Sheen", Spr("chest_sheen"))
                            .Size(70, 240)
                            .Rotation(-20)
                            .RaycastTarget(false);
    vc->openableSheen = videoSheen.object();
    videoSheen.rect()->SetAnchoredPosition(vc->sheenOriginalPosition);
    UiNode free = video.AddImage("Free", Spr("menu_badge"))
                      .Anchor(anchor::TopLeft)
                      .Pos(30, -22)
                      .Size(96, 44)
                      .RaycastTarget(false);
    // Left blank here; VideoChestButton writes the label through timeText.
    UiNode freeText = free.AddText("Text", "", 24)
                          .Stretch(0, 2, 0, 0)
                          .Align(TextAnchor::MiddleCenter)
                          .Bold()
                          .RaycastTarget(false);
    vc->timeText = freeText.Get<engine::Label>();
    mm->videoChestView = vc;
    BuildEventPanel(screen, mm);
    // Must stay last: it attaches the handlers to buttons made above, including those of the event
    // panel.
    mm->Wire();
    return mm;
}

}  // namespace game
