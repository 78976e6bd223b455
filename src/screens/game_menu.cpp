/*
 * Runs the in-battle screen's life cycle, answers the battle's events and builds the widget tree.
 * Each show resets the score state and subscribes to the current TankGame; each hide unsubscribes
 * and clears what a routine cut short may have left behind. Events that the battle awaits start a
 * coroutine on this screen and hand back a wrapper around it. The callbacks placed in the battle's
 * `screens` let it drive this screen without holding a pointer to it. FreeScreenRect measures the
 * drawn elements to find the band of screen left open for the action.
 */
#include "screens/game_menu.h"

#include <algorithm>
#include <optional>
#include <string>

#include "battle/modes/match_mode.h"
#include "battle/tank_game.h"
#include "core/game_mode_traits.h"
#include "core/player_data_manager.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_end_menu.h"
#include "screens/game_menu_arena_panel.h"
#include "screens/game_menu_boss_panel.h"
#include "screens/game_menu_coin_counter.h"
#include "screens/game_menu_parts.h"
#include "screens/game_menu_progress_bar.h"
#include "screens/game_menu_reload_bar.h"
#include "screens/game_menu_score_panel.h"
#include "screens/game_menu_stage_cleared.h"
#include "screens/game_menu_touch_controls.h"
#include "screens/main_menu.h"
#include "screens/pause_menu.h"
#include "screens/revive_popup.h"
#include "sdk/ads_manager.h"
#include "ui/count_text.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"
#include "vehicles/touch_screen_controller.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
using engine::Vector2;
namespace anchor = engine::anchor;
using hud::SetActive;
using menu::Spr;

// ---------------------------------------------------------------- life cycle

void GameMenu::Awake() {
    SetInstance(this);
    // Recorded before any match has run, so OnEnable can put this scale back at each show.
    if (scoreText) scoreScaleOriginal = scoreText->transform().localScale();
}

// Adds the pause listener here rather than in OnEnable, which runs again at every show and would
// stack up a second one.
void GameMenu::Start() {
    if (pauseButton) pauseButton->onClick.AddListener([this] { Pause(); });
}

void GameMenu::OnEnable() {
    SetInstance(this);
    // 1
    TankGame::AddPlayerController(touchScreenController.get());

    // 2
    if (TankGame* battle = TankGame::instance.get()) Listen(*battle);

    // 3
    if (bossName) {
        if (auto* rt = bossName->gameObject()->GetComponent<engine::RectTransform>()) {
            // The name's place and scale at this show become its resting values; the label's
            // position has two parts, so z is set to 0.
            Vector2 p = rt->anchoredPosition();
            BossNameOriginalPosition = {p.x, p.y, 0};
        }
        BossNameOriginalScale = bossName->transform().localScale();
    }

    // 4
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    // Adventure gets the star and Classic the skull; in other modes both icons are off.
    SetActive(progressStarIcon, mode == GameMode::Adventure);
    SetActive(progressSkullIcon, mode == GameMode::Classic);
    SetActive(bossContainer, false);

    // 5 (a roll cut short by the last hide is dropped before the new one starts)
    scoreToAdd = 0;
    // Zeroed before the routine starts, so it can't pick up the last match's points, and again
    // after, so the match begins at zero whatever the routine did on starting.
    score = 0;
    if (scoreText) scoreText->transform().SetLocalScale(scoreScaleOriginal);
    StartCoroutine(ScoreRoutine(this));
    scoreToAdd = 0;
    score = 0;

    // 6
    if (arenaSurrenderButton) {
        // This runs at every show, so the old listener goes first; otherwise one press in the
        // second match would call Surrender twice.
        arenaSurrenderButton->onClick.RemoveAllListeners();
        arenaSurrenderButton->onClick.AddListener([this] { Surrender(); });
    }

    // 7
    pauseBlocked = IsPvp(mode);
}

// Registers every handler under `this` as owner, which is what lets one RemoveListener call drop
// them all. That call also comes first here, so listening twice to the same battle doesn't double
// the score. Events that this screen has no use for get an empty handler, or OneFrame where the
// battle expects a routine to await.
void GameMenu::Listen(TankGame& battle) {
    TankGame::Events& e = battle.events;
    e.RemoveListener(this);
    e.OnSetHighscore.Add([this](int s) { OnSetHighscore(s); }, this);
    e.OnPlayerShot.Add([](const BulletDefinition&) {}, this);
    e.OnBoosterUsed.Add([] {}, this);
    e.OnScoreAdded.Add([this](int s) { OnScoreAdded(s); }, this);
    e.OnSetBossHealth.Add([](float) {}, this);
    e.OnSetStageProgress.Add([this](float t) { OnSetStageProgress(t); }, this);
    e.OnBossIntro.Add([this](TankGame* g, Enemy* b) { return OnBossIntro(g, b); }, this);
    e.OnArenaIntro.Add([this](TankGame* g) { return OnArenaIntro(g); }, this);
    e.OnGameBegin.Add([this](TankGame* g, GameMode m) { return OnGameBegin(g, m); }, this);
    e.OnGameEnd.Add([this](TankGame* g, GameMode m) { return OnGameEnd(g, m); }, this);
    e.OnGameTime.Add([](TankGame*, GameMode, float) { return OneFrame(); }, this);
    e.OnSuddenDeath.Add([](TankGame*, GameMode) { return OneFrame(); }, this);
    e.OnPlayerHealth.Add([] {}, this);
}

void GameMenu::OnDisable() {
    // A battle gone since took its events with it.
    if (TankGame* battle = TankGame::instance.get()) battle->events.RemoveListener(this);

    // An introduction stopped by the hide never reaches its own clean-up, so the name labels are
    // emptied, whitened and hidden here for the next match.
    for (auto* names : {&arenaAllyNames, &arenaOpponentNames})
        for (const auto& label : *names) {
            if (!label) continue;
            label->SetText("");
            label->SetColor(engine::Color::white());
            label->gameObject()->SetActive(false);
        }
    for (auto* huds : {&arenaPlayerHUDs, &arenaMultiplayerHUDs})
        for (const auto& hud : *huds)
            if (hud && hud->nameText) hud->nameText->SetColor(engine::Color::white());
    // The banner's toggle goes by whether it is shown: left active, it would be shrunk away by the
    // next match's first toggle instead of growing in.
    if (classicStageClearedContainer) classicStageClearedContainer->gameObject()->SetActive(false);
    // A screen hidden mid-match leaves the back key to whoever is on top now.
    MenuController::ClearBackButtonOverride(this);
}

void GameMenu::OnEnter() {
    // Registered with `this` as owner, so the clearing in OnLeave and OnDisable names the same
    // owner.
    MenuController::SetBackButtonOverride([this] { Pause(); }, this);
}

void GameMenu::OnLeave() {
    MenuController::ClearBackButtonOverride(this);
}

void GameMenu::Update() {
    FitProgressBar();
    UpdateReloadBar();
}

engine::CanvasGroup* GameMenu::Group() const {
    return gameObject()->GetComponent<engine::CanvasGroup>();
}

// ---------------------------------------------------------------- buttons

void GameMenu::Pause() {
    if (!pauseBlocked) MenuController::ShowMenuOf<PauseMenu>();
    AdsManager::ShowInterstitial();
}

void GameMenu::Surrender() {
    // Hidden at once so that surrender can't be pressed again while the screens change.
    if (arenaSurrenderButton) arenaSurrenderButton->gameObject()->SetActive(false);
    // Set before the end screen opens, so whatever runs as it comes up already finds the surrender
    // recorded. If that screen can't be shown, the surrender still stands and only a warning is
    // logged.
    if (TankGame* game = TankGame::instance.get()) game->PlayerSurrendered = true;
    if (!MenuController::ShowMenu<GameEndMenu>())
        engine::Log::Warning("GameMenu: no end-of-match screen to show the surrender on");
}

// ---------------------------------------------------------------- the match's moments

engine::Routine GameMenu::Await(engine::Coroutine running) {
    co_await running;
}

engine::Routine GameMenu::OneFrame() {
    co_await engine::NextFrame();
}

engine::Routine GameMenu::OnGameBegin(TankGame*, GameMode mode) {
    // StartCoroutine ties the work to this screen, so a hide stops it; the battle awaits the
    // wrapper, which ends then too, and isn't left waiting.
    return Await(StartCoroutine(GameBeginRoutine(this, mode)));
}

engine::Routine GameMenu::OnGameEnd(TankGame* game, GameMode) {
    return Await(StartCoroutine(
        RevivePopup::Offer(engine::Ref<GameMenu>(this), engine::Ref<TankGame>(game))));
}

// Switches the panels to suit the mode, all before the first wait so that no frame shows a
// half-changed layout. A mode without rules keeps the panels as they are, apart from the boss
// panel, which is always hidden.
engine::Routine GameMenu::GameBeginRoutine(GameMenu* self, GameMode mode) {
    if (self->coinsText) self->coinsText->Init(PlayerDataManager::GetCoins(), 0);
    SetActive(self->bossContainer, false);
    const MatchMode* rules = MatchMode::Find(mode);
    if (rules && IsPvp(mode)) {
        // A team size of 1 gives the duel layout; a size of 2 shows the multiplayer container
        // instead and takes away the surrender button.
        const bool teams = TraitsOf(mode).teamSize > 1;
        SetActive(self->arenaContainer, true);
        SetActive(self->arenaMultiplayerContainer, teams);
        SetActive(self->hideDuringArenaMultiplayer, !teams);
        // The arena panel is built under this container, so it has to be on for the arena to show.
        SetActive(self->otherThanBossContainer, true);
        SetActive(self->adventureContainer, false);
        SetActive(self->coinsContainer, false);
        if (teams) {
            if (self->arenaSurrenderButton)
                self->arenaSurrenderButton->gameObject()->SetActive(false);
            for (const auto& hud : self->arenaMultiplayerHUDs)
                if (hud) SetActive(hud->killedIcon, false);
        }
    } else if (rules) {
        // A boss rush has no stages between its bosses to show.
        const bool stages = rules->SpawnsGroups();
        SetActive(self->arenaContainer, false);
        SetActive(self->arenaMultiplayerContainer, false);
        SetActive(self->otherThanBossContainer, stages);
        // Also a child of otherThanBossContainer: in a boss rush it is switched on but stays
        // unseen while that parent is off. The coins sit in the top-left row, outside both, and
        // remain visible.
        SetActive(self->adventureContainer, true);
        SetActive(self->coinsContainer, true);
        SetActive(self->progressBar, stages);
    }
    co_await engine::NextFrame();
}

// ---------------------------------------------------------------- layout

GameMenu* BuildGameMenu(UiNode container) {
    MenuSettings s;  // no top bar, no dimmer: the battle shows through
    UiNode screen(nullptr);
    auto* gm = menu::MakeScreen<GameMenu>(container, "GameMenu", s, &screen);

    // Outside the parts the battle hides, so the tank can always be driven
    // (the desktop keys hold the touch controls too).
    BuildReloadBar(gm, BuildTouchControls(gm, screen));

    // Top left: the pause button and the coins in one row
    UiNode row = screen.AddPanel("TopLeft")
                     .Anchor(anchor::TopLeft)
                     .Pivot({0, 1})
                     .Pos(32, -28)
                     .Size(600, 96)
                     .HorizontalLayout(16, {}, TextAnchor::UpperLeft);
    UiNode pause = row.AddButton("Pause", {}, Spr("gm_pause")).Size(96, 96);
    gm->pauseButton = pause.Get<engine::Button>();
    BuildCoinCounter(gm, row);

    // Everything but the boss panel: the PvE and the arena displays
    UiNode other = screen.AddPanel("OtherThanBoss").Stretch();
    gm->otherThanBossContainer = other.object();
    // The score panel and progress bar go under this one node, so a PvP match hides both with a
    // single switch.
    UiNode adventure = other.AddPanel("Adventure").Stretch();
    gm->adventureContainer = adventure.object();

    BuildScorePanel(gm, adventure);
    BuildProgressBar(gm, adventure);
    // The boss panel, the arena names and the stage-cleared banner hang from the screen itself, so
    // they can show while otherThanBossContainer is off.
    BuildBossPanel(gm, screen);
    BuildArenaPanel(gm, other);
    BuildArenaNames(gm, screen);
    BuildStageClearedBanner(gm, screen);

    return gm;
}

// ---------------------------------------------------------------- free area

namespace {

// What the walk below knows of an element: its rectangle, where it sits on
// the screen and its canvas groups' alpha, as RectTransform and CanvasGroup
// work them out by climbing from each element, but found top down once per
// element instead of once per element and ancestor.
struct Placed {
    // False for an element without a RectTransform; its children are then laid out against an
    // empty rectangle and start a matrix of their own.
    bool hasRect = false;
    engine::Transform::Affine matrix;
    engine::Rect rect;
    float alpha = 1;
    // An enabled canvas above the element's children: none of them is a root canvas.
    bool canvasAbove = false;
};

bool HasEnabledCanvas(const engine::GameObject* obj) {
    bool found = false;
    obj->ForEachComponent<engine::Canvas>([&](engine::Canvas* c) {
        // Returning false ends the search at the first enabled canvas, so a later disabled one
        // can't overwrite the result.
        found = c->enabled();
        return !found;
    });
    return found;
}

// Visits `obj`, then its active descendants depth first, handing each child's placement down as
// the base for its own children. The caller must supply the placement of the first element;
// inactive subtrees are skipped whole.
template <class Visit>
void WalkPlaced(const engine::GameObject* obj, const Placed& here, const Visit& visit) {
    visit(obj, here);
    for (const auto& owned : obj->children()) {
        const engine::GameObject* child = owned.get();
        if (!child->activeInHierarchy()) continue;
        Placed placed;
        float groups = 1;
        bool alone = false;
        child->ForEachComponent<engine::CanvasGroup>([&](engine::CanvasGroup* g) {
            if (!g->enabled()) return true;
            groups *= g->alpha();
            alone = alone || g->ignoreParentGroups();
            return true;
        });
        // Enabled groups on one element multiply. Under a parent at 0.5, groups of 0.8 and 0.5
        // give 0.4 and then 0.2; if either ignores parent groups, the result stays 0.4.
        placed.alpha = alone ? groups : here.alpha * groups;
        if (const auto* rt = child->GetComponent<engine::RectTransform>()) {
            const engine::Rect parent = here.hasRect ? here.rect : engine::Rect{};
            const engine::Vector2 size = rt->SizeIn(parent);
            const engine::Vector2 pivot = rt->pivot();
            placed.hasRect = true;
            // The rectangle is kept in the element's own space with the pivot at the origin: 200
            // by 100 with pivot (0, 1) spans x from 0 to 200 and y from -100 to 0.
            placed.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
            // A root canvas maps straight to the screen, so the matrices above it are dropped. The
            // lookup is skipped below an enabled canvas, where no root canvas can occur.
            const auto* canvas = here.canvasAbove ? nullptr : child->GetComponent<engine::Canvas>();
            if (canvas && canvas->isRootCanvas())
                placed.matrix = canvas->CanvasToScreen();
            else if (!here.hasRect)
                placed.matrix = rt->LocalMatrixIn({});
            else
                placed.matrix = here.matrix * rt->LocalMatrixIn(here.rect);
        }
        // Set after the matrix is chosen, because an element's own canvas lies above its children
        // but not above itself.
        placed.canvasAbove = here.canvasAbove || HasEnabledCanvas(child);
        WalkPlaced(child, placed, visit);
    }
}

}  // namespace

// Starts with the whole height and lets each visible graphic push in the edge of the half its
// centre lies in. On a screen 1000 high, a panel from 850 to 980 lowers the top to 850 and a
// button from 40 to 240 raises the bottom to 240, leaving a band 610 high from 240 up.
engine::Rect GameMenu::FreeScreenRect() const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    float bottom = 0, top = h;
    const engine::GameObject* root = gameObject();
    if (!root->activeInHierarchy()) return {0, 0, w, h};
    Placed start;
    // The walk only goes down from this screen, so the alpha and canvases of its ancestors have to
    // be gathered by climbing once beforehand.
    start.alpha = engine::CanvasGroup::Combined(root).alpha;
    for (const engine::GameObject* o = root; o && !start.canvasAbove; o = o->parent())
        start.canvasAbove = HasEnabledCanvas(o);
    if (const auto* rt = root->GetComponent<engine::RectTransform>()) {
        start.hasRect = true;
        start.rect = rt->rect();
        start.matrix = rt->LocalToWorld();
    }
    WalkPlaced(root, start, [&](const engine::GameObject* obj, const Placed& at) {
        // Skips only this element: the walk still goes on to its children, since one that ignores
        // parent groups can be visible under a transparent parent.
        if (!at.hasRect || at.alpha <= 0) return;
        obj->ForEachComponent<engine::Graphic>([&](engine::Graphic* g) {
            if (!g->enabled() || g->color().a <= 0) return true;
            const engine::Rect& r = at.rect;
            const engine::Vector2 c[4] = {at.matrix.Apply({r.x, r.y}),
                                          at.matrix.Apply({r.x + r.width, r.y}),
                                          at.matrix.Apply({r.x + r.width, r.y + r.height}),
                                          at.matrix.Apply({r.x, r.y + r.height})};
            // Takes the upright box around all four corners, because a rotated or mirrored element
            // has no fixed lowest or leftmost corner.
            float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
            for (const auto& p : c) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            // Off screen, or a backdrop over the whole screen.
            if (x1 <= 0 || x0 >= w || y1 <= 0 || y0 >= h) return true;
            // Both sides must reach 90%: at 1920 by 1080 that means at least 1728 by 972. A wide
            // but low bar still counts as an obstacle.
            if (x1 - x0 >= 0.9f * w && y1 - y0 >= 0.9f * h) return true;
            // A centre exactly at mid-height counts as the lower half.
            if ((y0 + y1) * 0.5f > h * 0.5f)
                top = std::min(top, y0);
            else
                bottom = std::max(bottom, y1);
            return true;
        });
    });
    // When the two halves' elements meet or overlap no band is left, so the whole screen is
    // returned rather than an empty or negative height.
    if (top <= bottom) return {0, 0, w, h};
    return {0, bottom, w, top - bottom};
}

// ---------------------------------------------------------------- seams

void RegisterGameMenuSeams(TankGame& game) {
    RegisterArenaPanelSeams(game);
    // Up from the last battle (a second stage): it hears this one from now on.
    if (GameMenu* shown = MenuController::GetMenu<GameMenu>();
        shown && shown->gameObject()->activeInHierarchy())
        shown->Listen(game);
    // The callbacks below look the menu up at each call instead of capturing it, so they hold no
    // pointer that could go stale and can answer when there is no menu.
    auto& battle = game.screens;
    battle.showGameMenu = [] {
        GameMenu* menu = MenuController::ShowMenu<GameMenu>();
        // Already up (a second stage): the new battle still needs the controls.
        if (menu) TankGame::AddPlayerController(menu->touchScreenController.get());
    };
    battle.hideGameMenu = [] { MenuController::HideMenu<GameMenu>(); };
    // An empty result tells the battle that no HUD is up, as distinct from a HUD that leaves the
    // whole screen free.
    battle.freeScreenRect = []() -> std::optional<engine::Rect> {
        GameMenu* menu = MenuController::GetMenu<GameMenu>();
        if (!menu || !menu->gameObject()->activeInHierarchy()) return std::nullopt;
        return menu->FreeScreenRect();
    };
    battle.showMainMenuAfterAbandon = [] {
        if (MainMenu* mm = MenuController::ShowMenu<MainMenu>()) mm->UpdatePlayMenu(true);
    };
    battle.arenaHealthBar = [](int index) -> std::pair<engine::GameObject*, engine::GameObject*> {
        GameMenu* menu = MenuController::GetMenu<GameMenu>();
        if (!menu || index < 0) return {nullptr, nullptr};
        const size_t i = size_t(index);
        // The two lists are checked separately, so an index beyond one of them yields null for
        // that half only.
        return {
            i < menu->arenaPlayerHealthbar.size() ? menu->arenaPlayerHealthbar[i].get() : nullptr,
            i < menu->arenaPlayerHealthbarBase.size() ? menu->arenaPlayerHealthbarBase[i].get()
                                                      : nullptr};
    };
    battle.touchScreenController = []() -> BaseController* {
        GameMenu* menu = MenuController::GetMenu<GameMenu>();
        return menu ? menu->touchScreenController.get() : nullptr;
    };
    battle.showOtherThanBoss = [](bool shown) {
        if (GameMenu* menu = MenuController::GetMenu<GameMenu>())
            SetActive(menu->otherThanBossContainer, shown);
    };
    battle.showBossPanel = [](bool shown) {
        if (GameMenu* menu = MenuController::GetMenu<GameMenu>())
            SetActive(menu->bossContainer, shown);
    };
    battle.animateGameCoins = [](int count, engine::Transform* from) {
        GameMenu* menu = MenuController::GetMenu<GameMenu>();
        // Coins asked for while the screen is hidden are dropped, not saved for the next show.
        if (menu && menu->gameObject()->activeInHierarchy()) menu->AnimateGameCoins(count, from);
    };
    battle.toggleStageClearedText = [] {
        return GameMenu::ToggleStageClearedText(
            engine::Ref<GameMenu>(MenuController::GetMenu<GameMenu>()));
    };
}

}  // namespace game
