#include "screens/game_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "battle/modes/match_mode.h"
#include "battle/tank_game.h"
#include "core/game_mode_traits.h"
#include "core/player_data_manager.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/render/camera.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "screens/main_menu.h"
#include "sdk/ads_manager.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"
#include "vehicles/touch_button.h"
#include "vehicles/touch_screen_controller.h"

namespace game {

using engine::Mathf;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kScoreGrowTime = 0.25f;
constexpr float kScoreGrowFactor = 1.5f;
constexpr float kScoreCountInterval = 0.1f;
constexpr float kProgressSmoothTime = 0.5f;
constexpr float kHighlightAlphaPerSpeed = 15;
constexpr float kCannonBarBlend = 0.3f;
constexpr float kBannerInTime = 0.4f;
constexpr float kBannerOutTime = 0.2f;
// With no revive to offer, the end of a life still leaves the wreck on screen
// for a moment before the results.
constexpr float kLifeLostWait = 1.5f;

void SetActive(engine::GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// 1 - used / limit held to [0, 1]; a weapon without a limit reads as ready.
float ReadyShare(float used, float limit) {
    if (!(limit > 0)) return 1;
    return Mathf::Clamp01(1 - used / limit);
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void GameMenu::Awake() {
    SetInstance(this);
    if (scoreText) scoreScaleOriginal = scoreText->transform().localScale();
}

void GameMenu::Start() {
    if (pauseButton) pauseButton->onClick.AddListener([this] { Pause(); });
}

void GameMenu::OnEnable() {
    SetInstance(this);
    // 1
    TankGame::AddPlayerController(touchScreenController);

    // 2
    if (TankGame* battle = TankGame::instance.get()) Listen(*battle);

    // 3
    if (bossName) {
        if (auto* rt = bossName->gameObject()->GetComponent<engine::RectTransform>()) {
            Vector2 p = rt->anchoredPosition();
            BossNameOriginalPosition = {p.x, p.y, 0};
        }
        BossNameOriginalScale = bossName->transform().localScale();
    }

    // 4
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    SetActive(progressStarIcon, mode == GameMode::Adventure);
    SetActive(progressSkullIcon, mode == GameMode::Classic);
    SetActive(bossContainer, false);

    // 5 (a roll cut short by the last hide is dropped before the new one starts)
    scoreToAdd = 0;
    score = 0;
    if (scoreText) scoreText->transform().SetLocalScale(scoreScaleOriginal);
    StartCoroutine(ScoreRoutine(this));
    scoreToAdd = 0;
    score = 0;

    // 6
    if (arenaSurrenderButton) {
        arenaSurrenderButton->onClick.RemoveAllListeners();
        arenaSurrenderButton->onClick.AddListener([this] { Surrender(); });
    }

    // 7
    pauseBlocked = IsPvp(mode);
}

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

    for (auto* names : {&arenaAllyNames, &arenaOpponentNames})
        for (engine::Label* label : *names) {
            if (!label) continue;
            label->SetText("");
            label->SetColor(engine::Color::white());
            label->gameObject()->SetActive(false);
        }
    for (auto* huds : {&arenaPlayerHUDs, &arenaMultiplayerHUDs})
        for (ArenaPlayerHUD* hud : *huds)
            if (hud && hud->nameText) hud->nameText->SetColor(engine::Color::white());
    if (classicStageClearedContainer) classicStageClearedContainer->gameObject()->SetActive(false);
    // A screen hidden mid-match leaves the back key to whoever is on top now.
    MenuController::ClearBackButtonOverride(this);
}

void GameMenu::OnEnter() {
    MenuController::SetBackButtonOverride([this] { Pause(); }, this);
}

void GameMenu::OnLeave() {
    MenuController::ClearBackButtonOverride(this);
}

void GameMenu::Update() {
    UpdateReloadBar();
}

engine::CanvasGroup* GameMenu::Group() const {
    return gameObject()->GetComponent<engine::CanvasGroup>();
}

// ---------------------------------------------------------------- buttons

void GameMenu::Pause() {
    // The pause menu registers under its name once it exists; until then a
    // pause press is only the interstitial request.
    if (!pauseBlocked) MenuController::ShowMenuByName("PauseMenu");
    AdsManager::ShowInterstitial();
}

void GameMenu::Surrender() {
    if (arenaSurrenderButton) arenaSurrenderButton->gameObject()->SetActive(false);
    if (TankGame* game = TankGame::instance.get()) game->PlayerSurrendered = true;
    if (!MenuController::ShowMenuByName("GameEndMenu"))
        engine::Log::Warning("GameMenu: no end-of-match screen to show the surrender on");
}

// ---------------------------------------------------------------- coins

Vector3 GameMenu::CoinPositionViewport() const {
    engine::Canvas* canvas = MenuController::MainCanvas();
    if (!coinAnimationTarget || !canvas) return {};
    Vector2 p;
    if (auto* rt = coinAnimationTarget->GetComponent<engine::RectTransform>())
        p = rt->position();
    else
        p = {coinAnimationTarget->transform().position().x,
             coinAnimationTarget->transform().position().y};
    const float w = float(std::max(1, canvas->pixelWidth()));
    const float h = float(std::max(1, canvas->pixelHeight()));
    return {p.x / w, p.y / h, 0};
}

void GameMenu::AnimateGameCoins(int count, engine::Transform* from) {
    if (count <= 0) return;
    // Where the coins were won, as the battle camera sees it; the middle of
    // the screen when there is no battle camera to ask.
    Vector3 fromViewport{0.5f, 0.5f, 0};
    TankGame* game = TankGame::instance.get();
    if (from && game && !game->ingameCameras.empty() && game->ingameCameras.front())
        fromViewport = game->ingameCameras.front()->WorldToViewportPoint(from->position());
    engine::Ref<CountText> counter(coinsText);
    AnimatedCurrencyController::AnimateCoins(
        count, fromViewport, CoinPositionViewport(), 1, nullptr,
        [counter](int v) {
            if (counter) counter->Tick(v);
        },
        false);
}

// ---------------------------------------------------------------- score

void GameMenu::OnSetHighscore(int highscore) {
    if (highscoreText) highscoreText->SetText(std::to_string(highscore));
}

void GameMenu::OnScoreAdded(int addedScore) {
    score += addedScore;
    scoreToAdd += addedScore;
}

engine::Routine GameMenu::ScoreRoutine(GameMenu* self) {
    engine::Label* label = self->scoreText;
    if (!label) co_return;
    engine::Transform& t = label->transform();
    label->SetText("0");
    while (true) {
        while (self->scoreToAdd <= 0) co_await engine::WaitForEndOfFrame();

        const Vector3 from = t.localScale();
        const Vector3 to{from.x * kScoreGrowFactor, from.y * kScoreGrowFactor, from.z};
        for (float time = 0; time < kScoreGrowTime; time += Time::deltaTime()) {
            t.SetLocalScale(Lerp(from, to, time / kScoreGrowTime));
            co_await engine::WaitForEndOfFrame();
        }
        t.SetLocalScale(to);

        // Fixed for this roll: score won during the count only lengthens it.
        const int step = Mathf::RoundToInt(std::max(1.0f, float(self->scoreToAdd) * 0.25f));
        while (self->scoreToAdd > 0) {
            self->scoreToAdd = std::max(0, self->scoreToAdd - step);
            label->SetText(std::to_string(self->score - self->scoreToAdd));
            co_await engine::WaitForSeconds(kScoreCountInterval);
        }
        label->SetText(std::to_string(self->score));

        for (float time = 0; time < kScoreGrowTime; time += Time::deltaTime()) {
            t.SetLocalScale(Lerp(to, from, time / kScoreGrowTime));
            co_await engine::WaitForEndOfFrame();
        }
        t.SetLocalScale(from);
    }
}

// ---------------------------------------------------------------- bars

void GameMenu::OnSetStageProgress(float t) {
    if (!progressBarFill) return;
    const float fill = Mathf::SmoothDamp(progressBarFill->fillAmount(), t, progressBarVel,
                                         kProgressSmoothTime, Mathf::Infinity, Time::deltaTime());
    progressBarFill->SetFillAmount(fill);
    if (!progressBarFillHighlight) return;
    auto* fillRect = progressBarFill->gameObject()->GetComponent<engine::RectTransform>();
    auto* glowRect = progressBarFillHighlight->gameObject()->GetComponent<engine::RectTransform>();
    if (fillRect && glowRect) {
        const Vector2 p = fillRect->anchoredPosition();
        glowRect->SetAnchoredPosition(
            {p.x + progressBarFill->fillAmount() * fillRect->rect().width, p.y});
    }
    engine::Color c = progressBarFillHighlight->color();
    c.a = Mathf::Clamp01(std::fabs(progressBarVel * kHighlightAlphaPerSpeed));
    progressBarFillHighlight->SetColor(c);
}

void GameMenu::UpdateReloadBar() {
    TankGame* game = TankGame::instance.get();
    if (!reloadFillBar || !game || !game->playerTank) return;
    TankContainer* player = game->playerTankContainer.get();
    if (!player) return;
    const BulletDefinition& bullet = game->playerTank->bullet;
    switch (bullet.type) {
        case BulletType::Cannon: {
            const float ready = ReadyShare(player->ReloadTime, player->Stats().reloadTime);
            reloadFillBar->SetFillAmount(
                Mathf::Lerp(reloadFillBar->fillAmount(), ready, kCannonBarBlend));
            break;
        }
        case BulletType::Flame:
        case BulletType::Missile:
        case BulletType::Lightning:
        case BulletType::Laser:
        case BulletType::Battery:
            reloadFillBar->SetFillAmount(ReadyShare(player->ReloadTime, bullet.maxTime));
            break;
        case BulletType::Small:
            reloadFillBar->SetFillAmount(ReadyShare(player->ShootTimeTotal, bullet.maxTime));
            break;
        case BulletType::Grenade:
            break;
    }
}

// ---------------------------------------------------------------- Classic banner

engine::Routine GameMenu::ResizeElement(engine::Ref<engine::RectTransform> element, float scaleFrom,
                                        float scaleTo, float time) {
    for (float t = 0; t < time; t += Time::unscaledDeltaTime()) {
        if (!element) co_return;
        const float s = Mathf::LerpUnclamped(
            scaleFrom, scaleTo, engine::Easing::Evaluate(engine::Ease::easeInExpo, t / time));
        element->transform().SetLocalScale({s, s, s});
        co_await engine::NextFrame();
    }
    if (element) element->transform().SetLocalScale({scaleTo, scaleTo, scaleTo});
}

engine::Routine GameMenu::ToggleStageClearedText(engine::Ref<GameMenu> self) {
    if (!self || !self->classicStageClearedContainer) co_return;
    engine::Ref<engine::RectTransform> banner(self->classicStageClearedContainer);
    engine::GameObject* obj = banner->gameObject();
    if (obj->activeSelf()) {
        co_await ResizeElement(banner, 1, 0, kBannerOutTime);
        if (banner) banner->gameObject()->SetActive(false);
    } else {
        obj->SetActive(true);
        co_await ResizeElement(banner, 0, 1, kBannerInTime);
    }
}

// ---------------------------------------------------------------- the match's moments

engine::Routine GameMenu::Await(engine::Coroutine running) {
    co_await running;
}

engine::Routine GameMenu::OneFrame() {
    co_await engine::NextFrame();
}

engine::Routine GameMenu::OnGameBegin(TankGame*, GameMode mode) {
    return Await(StartCoroutine(GameBeginRoutine(this, mode)));
}

engine::Routine GameMenu::OnGameEnd(TankGame* game, GameMode) {
    return Await(StartCoroutine(GameEndRoutine(this, engine::Ref<TankGame>(game))));
}

engine::Routine GameMenu::OnBossIntro(TankGame* game, Enemy* boss) {
    return Await(StartCoroutine(BossPanelRoutine(this, engine::Ref<TankGame>(game), boss)));
}

engine::Routine GameMenu::OnArenaIntro(TankGame*) {
    return OneFrame();
}

engine::Routine GameMenu::GameBeginRoutine(GameMenu* self, GameMode mode) {
    if (self->coinsText) self->coinsText->Init(PlayerDataManager::GetCoins(), 0);
    SetActive(self->bossContainer, false);
    const MatchMode* rules = MatchMode::Find(mode);
    if (rules && IsPvp(mode)) {
        const bool teams = TraitsOf(mode).teamSize > 1;
        SetActive(self->arenaContainer, true);
        SetActive(self->arenaMultiplayerContainer, teams);
        SetActive(self->hideDuringArenaMultiplayer, !teams);
        SetActive(self->otherThanBossContainer, true);
        SetActive(self->adventureContainer, false);
        SetActive(self->coinsContainer, false);
        if (teams) {
            if (self->arenaSurrenderButton)
                self->arenaSurrenderButton->gameObject()->SetActive(false);
            for (ArenaPlayerHUD* hud : self->arenaMultiplayerHUDs)
                if (hud) SetActive(hud->killedIcon, false);
        }
    } else if (rules) {
        // A boss rush has no stages between its bosses to show.
        const bool stages = rules->SpawnsGroups();
        SetActive(self->arenaContainer, false);
        SetActive(self->arenaMultiplayerContainer, false);
        SetActive(self->otherThanBossContainer, stages);
        SetActive(self->adventureContainer, true);
        SetActive(self->coinsContainer, true);
        SetActive(self->progressBar, stages);
    }
    co_await engine::NextFrame();
}

// No revive is offered yet: a boss kill only changes the music; a lost life
// closes the offer (declined) and ends after a moment.
engine::Routine GameMenu::GameEndRoutine(GameMenu* self, engine::Ref<TankGame> game) {
    TankContainer* player = game ? game->playerTankContainer.get() : nullptr;
    if (player && player->CurrentHealth > 0) {
        MusicManager::SetToBossEndMusic();
        co_return;
    }
    if (game) game->ReviveTried = true;
    co_await engine::WaitForSecondsRealtime(kLifeLostWait);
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
        v->SetHealthBar(self->bossHealthbar, self->bossHealthbarBase, true);
    if (self->bossHealthbar)
        if (auto* image = self->bossHealthbar->GetComponent<engine::Image>())
            image->SetFillAmount(0);
    SetActive(self->bossHealthbarBase, true);
    // The rest of the display comes back beside the boss panel (the stage
    // bar stays away while the boss is on).
    SetActive(self->otherThanBossContainer, true);
}

// ---------------------------------------------------------------- layout

namespace {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

const Color kShade{0.12f, 0.14f, 0.19f, 0.55f};
const Color kGold{1, 0.86f, 0.35f, 1};

// A bar: its back, and a horizontally filled image inside it whose pivot is
// its left edge (so the glow of the stage bar can ride on the fill's end).
engine::Image* AddBar(UiNode parent, const char* back, const char* fill, float inset,
                      UiNode* backOut = nullptr, UiNode* fillOut = nullptr) {
    UiNode b = parent.AddImage("Back", Spr(back)).Stretch().RaycastTarget(false);
    UiNode f = b.AddImage("Fill", Spr(fill)).RaycastTarget(false);
    f.Anchor(anchor::Left).Pivot({0, 0.5f}).Pos(inset, 0);
    f.rect()->SetSizeDelta(
        {parent.rect()->sizeDelta().x - 2 * inset, parent.rect()->sizeDelta().y - 2 * inset});
    f.Fill(engine::Image::FillMethod::Horizontal, 1);
    if (backOut) *backOut = b;
    if (fillOut) *fillOut = f;
    return f.Get<engine::Image>();
}

TouchButton* AddTouchButton(UiNode parent, const char* name, const char* sprite, Vector2 anchorAt,
                            float x, float y, float size) {
    UiNode n = parent.AddImage(name, Spr(sprite)).Anchor(anchorAt).Pos(x, y).Size(size, size);
    auto* b = n.object()->AddComponent<TouchButton>();
    b->SetTargetGraphic(n.Get<engine::Image>());
    return b;
}

ArenaPlayerHUD* AddArenaHud(UiNode parent, const char* name, bool right, float width, float height,
                            engine::GameObject** bar, engine::GameObject** barBase) {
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
    const float textX = (24 + pic) * side;
    const TextAnchor align = right ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    UiNode flag = panel.AddImage("Flag", Spr("flag_unknown"))
                      .Anchor(at)
                      .Pivot({right ? 1.0f : 0.0f, 1})
                      .Pos(textX, -14)
                      .Size(42, 28)
                      .RaycastTarget(false);
    hud->flag = flag.Get<engine::Image>();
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
    if (bar && barBase) {
        UiNode base = panel.AddPanel("Health")
                          .Anchor(right ? anchor::BottomRight : anchor::BottomLeft)
                          .Pivot({right ? 1.0f : 0.0f, 0})
                          .Pos(textX, 14)
                          .Size(width - pic - 60, 26);
        UiNode backNode(nullptr), fillNode(nullptr);
        AddBar(base, "gm_health_base", "gm_health_fill", 4, &backNode, &fillNode);
        *barBase = base.object();
        *bar = fillNode.object();
    }
    return hud;
}

}  // namespace

GameMenu* BuildGameMenu(UiNode container) {
    MenuSettings s;  // no top bar, no dimmer: the battle shows through
    UiNode screen(nullptr);
    auto* gm = menu::MakeScreen<GameMenu>(container, "GameMenu", s, &screen);

    // ---- touch controls (also held by the desktop keys), outside the parts
    // the battle hides, so the tank can always be driven
    UiNode controls = screen.AddPanel("TouchControls").Stretch();
    auto* touch = controls.object()->AddComponent<TouchScreenController>();
    gm->touchScreenController = touch;
    touch->buttonLeft =
        AddTouchButton(controls, "Left", "gm_touch_left", anchor::BottomLeft, 150, 150, 200);
    touch->buttonRight =
        AddTouchButton(controls, "Right", "gm_touch_right", anchor::BottomLeft, 380, 150, 200);
    touch->buttonShoot =
        AddTouchButton(controls, "Fire", "gm_touch_fire", anchor::BottomRight, -170, 170, 240);
    TouchButton* booster = AddTouchButton(controls, "Booster", "gm_touch_booster",
                                          anchor::BottomRight, -400, 130, 160);
    touch->buttonBooster = booster;
    touch->boosterButton = booster;
    {
        UiNode boosterNode(booster->gameObject());
        UiNode icon =
            boosterNode.AddImage("Icon", Spr("gm_booster")).Size(96, 96).RaycastTarget(false);
        touch->boosterButtonIcon = icon.Get<engine::Image>();
        boosterNode.Active(false);
    }
    {
        UiNode reload =
            controls.AddPanel("Reload").Anchor(anchor::BottomRight).Pos(-170, 320).Size(240, 36);
        gm->reloadFillBar = AddBar(reload, "gm_reload_back", "gm_reload_fill", 5);
    }

    // ---- top left: the pause button and the coins in one row (the row
    // closes up while the pause button is hidden)
    UiNode row = screen.AddPanel("TopLeft")
                     .Anchor(anchor::TopLeft)
                     .Pivot({0, 1})
                     .Pos(32, -28)
                     .Size(600, 96)
                     .HorizontalLayout(16, {}, TextAnchor::UpperLeft);
    UiNode pause = row.AddButton("Pause", {}, Spr("gm_pause")).Size(96, 96);
    gm->pauseButton = pause.Get<engine::Button>();
    pause.Active(false);  // no pause menu yet
    UiNode coins = row.AddImage("Coins", Spr("gm_panel")).Size(270, 84).RaycastTarget(false);
    gm->coinsContainer = coins.object();
    UiNode coinIcon = coins.AddImage("Icon", Spr("coin"))
                          .Anchor(anchor::Left)
                          .Pos(48, 0)
                          .Size(68, 68)
                          .RaycastTarget(false);
    gm->coinAnimationTarget = coinIcon.object();
    UiNode coinCount =
        coins.AddText("Count", "0", 44).Stretch(92, 0, 16, 0).Align(TextAnchor::MiddleLeft).Bold();
    gm->coinsText = coinCount.object()->AddComponent<CountText>();

    // ---- everything but the boss panel: the PvE and the arena displays
    UiNode other = screen.AddPanel("OtherThanBoss").Stretch();
    gm->otherThanBossContainer = other.object();
    UiNode adventure = other.AddPanel("Adventure").Stretch();
    gm->adventureContainer = adventure.object();

    // ---- top right: the score
    UiNode scorePanel = adventure.AddImage("Score", Spr("gm_panel"))
                            .Anchor(anchor::TopRight)
                            .Pivot({1, 1})
                            .Pos(-32, -28)
                            .Size(300, 132)
                            .RaycastTarget(false);
    UiNode scoreText = scorePanel.AddText("Value", "0", 60)
                           .Anchor(anchor::Top)
                           .Pos(0, -44)
                           .Size(270, 72)
                           .Align(TextAnchor::MiddleCenter)
                           .Bold();
    gm->scoreText = scoreText.Get<engine::Label>();
    UiNode best = scorePanel.AddPanel("Best").Anchor(anchor::Bottom).Pos(0, 26).Size(270, 36);
    Term(best, "Caption", "BestScore", 26)
        .Anchor(anchor::Left)
        .Pivot({0, 0.5f})
        .Pos(14, 0)
        .Size(120, 36)
        .Align(TextAnchor::MiddleLeft)
        .TextColor(kGold);
    UiNode highscore = best.AddText("Value", "0", 28)
                           .Anchor(anchor::Right)
                           .Pivot({1, 0.5f})
                           .Pos(-14, 0)
                           .Size(140, 36)
                           .Align(TextAnchor::MiddleRight)
                           .TextColor(kGold)
                           .Bold();
    gm->highscoreText = highscore.Get<engine::Label>();

    // ---- top centre: the stage's progress
    UiNode progress = adventure.AddPanel("Progress").Anchor(anchor::Top).Pos(0, -70).Size(720, 48);
    gm->progressBar = progress.object();
    UiNode fillNode(nullptr);
    gm->progressBarFill = AddBar(progress, "gm_bar_back", "gm_bar_fill", 7, nullptr, &fillNode);
    gm->progressBarFill->SetFillAmount(0);
    UiNode glow = UiNode(fillNode.object()->transform().parent()->gameObject())
                      .AddImage("Highlight", Spr("gm_bar_glow"))
                      .Anchor(anchor::Left)
                      .Pos(7, 0)
                      .Size(72, 72)
                      .Color({1, 1, 1, 0})
                      .RaycastTarget(false);
    gm->progressBarFillHighlight = glow.Get<engine::Image>();
    UiNode star = progress.AddImage("Star", Spr("star"))
                      .Anchor(anchor::Right)
                      .Pos(8, 2)
                      .Size(100, 100)
                      .RaycastTarget(false);
    gm->progressStarIcon = star.object();
    UiNode skull = progress.AddImage("Skull", Spr("gm_skull"))
                       .Anchor(anchor::Right)
                       .Pos(8, 2)
                       .Size(96, 96)
                       .RaycastTarget(false);
    gm->progressSkullIcon = skull.object();

    // ---- top centre, in the bar's place: the boss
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

    // ---- arena (PvP)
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

    // ---- the arena's names, which slide by outside the arena panel's fade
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

    // ---- Classic: a stage cleared
    UiNode banner = screen.AddImage("StageCleared", Spr("gm_banner"))
                        .Pos(0, 160)
                        .Size(920, 180)
                        .RaycastTarget(false);
    Term(banner, "Text", "StageCleared", 72).Stretch(60, 30, 60, 40).TextColor(menu::kInk);
    gm->classicStageClearedContainer = banner.rect();
    banner.Active(false);

    return gm;
}

// ---------------------------------------------------------------- seams

void RegisterGameMenuSeams(TankGame& game) {
    // Up from the last battle (a second stage): it hears this one from now on.
    if (GameMenu* shown = MenuController::GetMenu<GameMenu>();
        shown && shown->gameObject()->activeInHierarchy())
        shown->Listen(game);
    auto& battle = game.screens;
    battle.showGameMenu = [] {
        GameMenu* menu = MenuController::ShowMenu<GameMenu>();
        // Already up (a second stage): the new battle still needs the controls.
        if (menu) TankGame::AddPlayerController(menu->touchScreenController);
    };
    battle.hideGameMenu = [] { MenuController::HideMenu<GameMenu>(); };
    battle.showMainMenuAfterAbandon = [] {
        if (MainMenu* mm = MenuController::ShowMenu<MainMenu>()) mm->UpdatePlayMenu(true);
    };
    battle.arenaHealthBar = [](int index) -> std::pair<engine::GameObject*, engine::GameObject*> {
        GameMenu* menu = MenuController::GetMenu<GameMenu>();
        if (!menu || index < 0) return {nullptr, nullptr};
        const size_t i = size_t(index);
        return {i < menu->arenaPlayerHealthbar.size() ? menu->arenaPlayerHealthbar[i] : nullptr,
                i < menu->arenaPlayerHealthbarBase.size() ? menu->arenaPlayerHealthbarBase[i]
                                                          : nullptr};
    };
    battle.touchScreenController = []() -> BaseController* {
        GameMenu* menu = MenuController::GetMenu<GameMenu>();
        return menu ? menu->touchScreenController : nullptr;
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
        if (menu && menu->gameObject()->activeInHierarchy()) menu->AnimateGameCoins(count, from);
    };
    battle.toggleStageClearedText = [] {
        return GameMenu::ToggleStageClearedText(
            engine::Ref<GameMenu>(MenuController::GetMenu<GameMenu>()));
    };
}

}  // namespace game
