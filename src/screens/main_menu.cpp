/*
 * Runs the hub screen: mode buttons, two progress chests, a video chest and the event panel. Wire
 * connects the buttons once, OnEnable starts the hub's coroutines, and UpdatePlayMenu redraws the
 * panel from PlayerDataManager and BackendManager. Stars won in a game wait in
 * starsToAddPerGameMode until the AddStars routine flies them to a chest; while they wait,
 * UpdatePlayMenu leaves the adventure button's logo, stage and score alone. The event panel is
 * driven both by server replies and by a routine that ticks once a second, which meet in
 * SetEventActive. OnDisable puts back what the animations moved and drops stars still waiting,
 * whose points are already in the stored progress.
 */
#include "screens/main_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "battle/tank_game.h"
#include "core/extensions.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "core/version_manager.h"
#include "engine/datetime.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/render/art.h"
#include "engine/render/particle_system.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "online/backend_manager.h"
#include "online/notification_manager.h"
#include "screens/chest_popup.h"
#include "screens/reward_calendar_popup.h"
#include "screens/settings_menu.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/zelto_sdk.h"
#include "ui/animated_currency_controller.h"
#include "ui/audio_map.h"
#include "ui/count_text.h"
#include "ui/display_effects.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"
#include "ui/small_popups.h"

namespace game {

// Used here only as template arguments of ShowScreen, so a declaration is enough for this code and
// their headers are not pulled in.
class ClassicModeMenu;
class EventInfoPopup;
class EventMenu;
class GarageMenu;
class LeaderboardPopup;
class VersionUpdatePopup;

namespace {
using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Anchored positions of a button's glow before and after its sweep. OnDisable puts the glow back
// at kGlowRest, because a sweep can be cut off half way.
constexpr Vector2 kGlowRest{0, -300};
constexpr Vector2 kGlowEnd{0, 300};
// Seconds AddStars waits before it handles a mode's pending stars, after ads and a due daily
// reward are out of the way.
constexpr float kStarWait = 1.25f;
// Tied to the factor 2 in AddStars: 2 * t reaches 1 exactly when t reaches 0.5 s. Change one and
// the other must follow, or the glow stops short or arrives early.
constexpr float kGlowSweep = 0.5f;

// Does not clamp t, so callers keep it in range themselves: FitForAspect clamps its fraction and
// the lock's rotateTo caps it at 1.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// A screen of another part of the game, which may not be built yet; `what`
// names it in the warning.
template <class T>
void ShowScreen(const char* what) {
    if (!MenuController::ShowMenuOf<T>()) engine::Log::Warningf("MainMenu: no screen {}", what);
}
// Two overloads let callers pass either a raw component pointer or a Ref; a null one is skipped,
// so a scene that lacks an optional part still works.
template <class C>
void SetActiveOf(C* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
template <class C>
void SetActiveOf(const engine::Ref<C>& c, bool on) {
    SetActiveOf(c.get(), on);
}
void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
// Without an AudioMap instance the clip is still requested, only with no mixer group.
void PlayUi(std::string_view name, float delay = 0) {
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(name, {}, map ? map->uiMixerGroup() : nullptr, delay);
}
// Replaces the whole colour, not just the alpha, so the pictures and text passed in are expected
// to be plain white when fully shown.
void SetElementLook(MainMenu::RectOpacityContainer& e, float scale, Color color) {
    if (e.rect) e.rect->gameObject()->transform().SetLocalScale({scale, scale, 1});
    for (const auto& img : e.images)
        if (img) img->SetColor(color);
    if (e.text) e.text->SetColor(color);
}
}  // namespace

// ---- chest bars

void ProgressChestView::SetProgress(float value) {
    // The bar and the full look exclude each other at exactly 1: 0.99 still shows the bar, 1 hides
    // it and makes the chest openable.
    if (fill) fill->SetFillAmount(value);
    SetActive(progressBar, value < 1);
    SetOpenable(value >= 1);
}

// The label shows how many chests are ready, rounded down: 2.6 gives "2". Infinite, NaN and
// negative values give "0", since converting them to int would be undefined or meaningless.
void ProgressChestView::SetOpenable(bool value) {
    SetActive(progressFull, value);
    SetActive(openableIcon, value);
    if (openableText) {
        float ready = PlayerDataManager::GetChestProgressPercentage(type);
        int n = std::isfinite(ready) && ready > 0 ? int(std::floor(ready)) : 0;
        openableText->SetText(std::to_string(n));
    }
    // The label above is refreshed before this return, because the number of ready chests can
    // change while the chest simply stays openable. The effects below start only on the turn from
    // not openable to openable.
    if (value == openable) return;
    openable = value;
    if (openable && button && button->gameObject()->activeInHierarchy()) StartEffects();
}

// Called when a chest turns full and again from MainMenu::OnEnable, since a chest that was already
// full causes no change in SetOpenable. For a chest that is not openable both routines end at
// their first loop test.
void ProgressChestView::StartEffects() {
    if (!host || !host->isActiveAndEnabled()) return;
    // A sweep stopped half way would leave the sheen displaced, so it goes back to its start
    // before a new one begins.
    if (openableSheen)
        if (auto* rt = openableSheen->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition(sheenOriginalPosition);
    // One of each at a time, however often the chest turns full.
    if (sheenRoutine_.IsRunning()) host->StopCoroutine(sheenRoutine_);
    if (shakeRoutine_.IsRunning()) host->StopCoroutine(shakeRoutine_);
    sheenRoutine_ = host->StartCoroutine(OpenableSheenAnimation(this));
    shakeRoutine_ = host->StartCoroutine(OpenableShakeAnimation(this));
}

// Slides the sheen 400 units to the right in 0.6 s, snaps it back and waits out the interval. The
// openable flag is read only between sweeps, so a sweep already under way finishes. The routine
// holds a raw pointer, so the view must outlive it.
engine::Routine ProgressChestView::OpenableSheenAnimation(ProgressChestView* self) {
    engine::Ref<engine::RectTransform> rt =
        self->openableSheen ? self->openableSheen->GetComponent<engine::RectTransform>() : nullptr;
    while (self->openable && rt) {
        Vector2 start = self->sheenOriginalPosition, end{start.x + 400, start.y};
        for (float t = 0; t < 0.6f; t += engine::Time::deltaTime()) {
            rt->SetAnchoredPosition(Vector2::Lerp(start, end, t / 0.6f));
            co_await engine::NextFrame();
            // The sheen can be destroyed during the wait for the next frame, so it is tested again
            // before each further use.
            if (!rt) co_return;
        }
        rt->SetAnchoredPosition(start);
        co_await engine::WaitForSeconds(self->sheenAnimationInterval);
    }
}

engine::Routine ProgressChestView::OpenableShakeAnimation(ProgressChestView* self) {
    const engine::Ref<engine::Button>& button = self->button;
    while (self->openable && button) {
        for (float t = 0; t < self->shakeAnimationTime; t += engine::Time::deltaTime()) {
            button->transform().SetLocalRotation((engine::Mathf::PingPong(t / 0.2f, 0.3f) - 0.2f) *
                                                 35);
            co_await engine::NextFrame();
            if (!button) co_return;
        }
        button->transform().SetLocalRotation(0);
        co_await engine::WaitForSeconds(self->shakeAnimationInterval);
    }
}

// ---- the video chest

void VideoChestButton::SetOpenable(bool value) {
    // Only a change to true restarts the effects. OnEnable can double as the restart because it
    // stops the running routines first.
    if (value == openable) return;
    openable = value;
    if (openable && isActiveAndEnabled()) OnEnable();
}

void VideoChestButton::OnEnable() {
    if (openableSheen)
        if (auto* rt = openableSheen->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition(sheenOriginalPosition);
    // SetOpenable also calls this method while the button is live; without the stop, a second pair
    // of routines would move the same sheen and button.
    StopAllCoroutines();
    StartCoroutine(OpenableSheenAnimation(this));
    StartCoroutine(OpenableShakeAnimation(this));
}

// Holds the chest openable and looks its text up again on each fixed step, so a language switch
// shows here without a separate refresh.
void VideoChestButton::FixedUpdate() {
    openable = true;
    if (timeText) timeText->SetText(engine::Localization::Get("Free"));
}

// Unlike the progress chest's routine this one holds a Ref to its owner, and tests it after each
// wait, since the button may be gone by then. It must not be null at the start, where
// openableSheen is read untested.
engine::Routine VideoChestButton::OpenableSheenAnimation(engine::Ref<VideoChestButton> self) {
    engine::Ref<engine::RectTransform> rt =
        self->openableSheen ? self->openableSheen->GetComponent<engine::RectTransform>() : nullptr;
    while (self && self->openable && rt) {
        Vector2 start = self->sheenOriginalPosition, end{start.x + 400, start.y};
        for (float t = 0; t < 0.6f; t += engine::Time::deltaTime()) {
            rt->SetAnchoredPosition(Vector2::Lerp(start, end, t / 0.6f));
            co_await engine::NextFrame();
            if (!self || !rt) co_return;
        }
        rt->SetAnchoredPosition(start);
        co_await engine::WaitForSeconds(self->sheenAnimationInterval);
    }
}

// Same swing as the progress chests, but the owner is tested after the frame wait as well as at
// the top of the loop.
engine::Routine VideoChestButton::OpenableShakeAnimation(engine::Ref<VideoChestButton> self) {
    while (self && self->openable && self->button) {
        for (float t = 0; t < self->shakeAnimationTime; t += engine::Time::deltaTime()) {
            self->button->transform().SetLocalRotation(
                (engine::Mathf::PingPong(t / 0.2f, 0.3f) - 0.2f) * 35);
            co_await engine::NextFrame();
            if (!self || !self->button) co_return;
        }
        self->button->transform().SetLocalRotation(0);
        co_await engine::WaitForSeconds(self->shakeAnimationInterval);
    }
}

// ---- fitting and counters

MainMenu::GridFit MainMenu::FitForAspect(float aspect) const {
    // Maps 4:3 to 0 and 16:9 to 1, with aspect as width over height. A 16:10 screen (1.6) gives
    // 0.6, so scale, cell width and spacing land 60% of the way from their minimum to their
    // maximum. Narrower or wider screens are clamped to the nearer end.
    float f = (aspect - 1.3333334f) / (1.7777778f - 1.3333334f);
    f = std::clamp(f, 0.0f, 1.0f);
    GridFit g;
    g.scale = {Lerp(ContainerScalingMin.x, ContainerScalingMax.x, f),
               Lerp(ContainerScalingMin.y, ContainerScalingMax.y, f),
               Lerp(ContainerScalingMin.z, ContainerScalingMax.z, f)};
    g.cellWidth = Lerp(CellWidthLimits.min, CellWidthLimits.max, f);
    g.spacing = Lerp(CellSpacingLimits.min, CellSpacingLimits.max, f);
    return g;
}

// Turns points into a bar fill: 30 of 120 gives 0.25, 150 of 120 gives 1. The casts avoid integer
// division. A need of zero or less, such as the -1 used when Variables is absent, gives an empty
// bar instead of a division by zero.
float MainMenu::ChestFill(int progress, int pointsNeeded) {
    if (pointsNeeded <= 0) return 0;
    return std::clamp(float(progress) / float(pointsNeeded), 0.0f, 1.0f);
}

// Counts add up until AddStars launches them, and a mode outside the array is ignored. Wire zeroes
// the array, so stars handed over before it runs are lost to the animation.
void MainMenu::AddStarsFromGameMode(GameMode mode, int count) {
    int i = int(mode);
    if (i < 0 || i >= int(starsToAddPerGameMode.size())) return;
    starsToAddPerGameMode[i] += count;
}

bool MainMenu::HaveStarsToAdd() const {
    return std::any_of(starsToAddPerGameMode.begin(), starsToAddPerGameMode.end(),
                       [](int n) { return n > 0; });
}

void MainMenu::ShowQuitDialog() {
    if (showQuitDialog)
        showQuitDialog();
    else
        engine::Log::Warning("MainMenu: no quit dialog");
}

// ---- buttons

void MainMenu::PlayArena(GameMode mode, int aiCount) {
    // The work happens inside the online action, so the mode and AI count are captured by value.
    // They are stored before the garage opens, and the hub is hidden first.
    NeedToBeOnlinePopup::OnlineAction([mode, aiCount] {
        PlayerDataManager::FetchCountryCode(false);
        PlayerDataManager::SelectedGameMode = mode;
        PlayerDataManager::ArenaMultiplayerAICount = aiCount;
        int rating = PlayerDataManager::GetRating(mode);
        // The loading screen's requests are optional hooks, hence the tests. The 1v1 request needs
        // only the rating, the 2v2 one also the number of AI tanks, which Wire passes as 3.
        if (mode == GameMode::Arena && LoadingScreen::RequestChallenge)
            LoadingScreen::RequestChallenge(rating);
        if (mode == GameMode::Arena2v2 && LoadingScreen::RequestChallenges)
            LoadingScreen::RequestChallenges(rating, aiCount);
        MenuController::HideMenu<MainMenu>();
        ShowScreen<GarageMenu>("GarageMenu");
    });
}

// Fetches a JSON record into customInfo. Each failure, from a missing host setting to a body that
// cannot be parsed, ends with a default CustomInfo, so readers need no separate error state. The
// two log texts say that fetching the grid info failed or succeeded.
void MainMenu::RequestCustomInfo() {
    std::string host = engine::Settings::GetString("sdk.contentServerHost", "");
    // The reply may come after the menu is gone. The Ref lets both callbacks notice that and leave
    // customInfo alone.
    engine::Ref<MainMenu> self(this);
    auto fail = [self](const std::string& error) {
        engine::Log::Info("获取格子信息失败：" + error);
        if (self) self->customInfo = CustomInfo{};
    };
    if (host.empty()) {
        fail("no content server set");
        return;
    }
    // The path added below starts with a slash, so one trailing slash is dropped from the host to
    // avoid a double one.
    if (host.back() == '/') host.pop_back();
    ZeltoSdk::Instance()->HttpGet(
        host + "/Vexholm/Tank/wxcdn/Custom.json",
        [self](const HttpGetSuccessResult& r) {
            // At most 2048 characters go to the log, while the whole body is parsed. A shorter
            // body is logged in full.
            engine::Log::Info("获取格子信息成功：" + r.Data.substr(0, 2048));
            if (!self) return;
            // A body that is not a usable record keeps the defaults.
            self->customInfo = CustomInfo::FromJson(r.Data).value_or(CustomInfo{});
        },
        fail, {}, 60);
}

// The version test comes before the mode is selected, so a client that is too old sees the update
// popup and keeps its earlier SelectedGameMode.
void MainMenu::OpenEvent() {
    if (VersionManager::CurrentVersionNumber < BackendManager::eventMinVersion) {
        ShowScreen<VersionUpdatePopup>("VersionUpdatePopup");
        return;
    }
    PlayerDataManager::SelectedGameMode = GameMode::Event;
    ShowScreen<EventMenu>("EventMenu");
}

// Opens the event at once when an active one is already known. Otherwise it asks the server,
// showing the loading mark and disabling the button so that a second press cannot send a second
// request; the reply undoes both.
void MainMenu::OnEventButton() {
    if (BackendManager::IsEventActive() && BackendManager::eventData) {
        OpenEvent();
        return;
    }
    SetActive(eventLoadingContainer, true);
    if (eventMainButton) eventMainButton->SetInteractable(false);
    auto* backend = BackendManager::instance();
    if (!backend) return;
    engine::Ref<MainMenu> self(this);
    backend->FetchEventStatus(
        [self](const EventStatusResponse& r) {
            if (!self) return;
            // Three outcomes: an active event opens, an invalid request leads to the update popup,
            // and everything else shows the connection error, including a good reply that reports
            // no active event.
            if (r.error == BackendError::Ok && r.IsEventActive()) {
                self->OpenEvent();
            } else if (r.error == BackendError::InvalidRequest) {
                ShowScreen<VersionUpdatePopup>("VersionUpdatePopup");
            } else {
                MenuController::ShowMenu<ConnectionErrorPopup>();
            }
            SetActive(self->eventLoadingContainer, false);
            if (self->eventMainButton) self->eventMainButton->SetInteractable(true);
        },
        true);
}

// One-time set-up. The guard matters because listeners add up: a second run would make each press
// act twice.
void MainMenu::Wire() {
    if (wired_) return;
    wired_ = true;
    SetInstance(this);
    // The screen stack below comes home here.
    MenuController::ShowHome = [] { MenuController::ShowMenu<MainMenu>(); };
    // Skips the chests while stars are pending, so the bars keep their old fill for the stars to
    // raise.
    MenuController::RefreshHome = [] {
        if (auto* mm = MenuController::GetMenu<MainMenu>(); mm && mm->isActiveAndEnabled())
            mm->UpdatePlayMenu(!mm->HaveStarsToAdd());
    };
    starsToAddPerGameMode.fill(0);
    // Types and hosts must be set before the listener loop below, which copies each chest's type,
    // and before any effect starts, since StartEffects does nothing without a host.
    pvpChest.type = ChestProgressionType::Pvp;
    adventureChest.type = ChestProgressionType::Adventure;
    pvpChest.host = this;
    adventureChest.host = this;
    RequestCustomInfo();
    if (playAdventureButton.button)
        playAdventureButton.button->onClick.AddListener([] {
            PlayerDataManager::SelectedGameMode = GameMode::Adventure;
            MenuController::HideMenu<MainMenu>();
            ShowScreen<GarageMenu>("GarageMenu");
        });
    if (play1V1Button.button)
        play1V1Button.button->onClick.AddListener([this] { PlayArena(GameMode::Arena, 1); });
    if (play2V2Button.button)
        play2V2Button.button->onClick.AddListener([this] { PlayArena(GameMode::Arena2v2, 3); });
    if (classicModeButton.button)
        classicModeButton.button->onClick.AddListener([] {
            MenuController::HideMenu<MainMenu>();
            ShowScreen<ClassicModeMenu>("ClassicModeMenu");
            AdsManager::ShowInterstitial();
        });
    for (ProgressChestView* v : {&pvpChest, &adventureChest}) {
        if (!v->button) continue;
        // Copied into a local so the listener keeps the chest type itself and not the loop's
        // pointer.
        ChestProgressionType type = v->type;
        v->button->onClick.AddListener([this, type] { OpenProgressChest(type); });
    }
    if (videoChestButton) videoChestButton->onClick.AddListener([this] { OpenVideoChest(); });
    if (eventMainButton)
        eventMainButton->onClick.AddListener(
            [this] { NeedToBeOnlinePopup::OnlineAction([this] { OnEventButton(); }); });
    for (const auto& b : eventInfoButtons)
        if (b) b->onClick.AddListener([] { ShowScreen<EventInfoPopup>("EventInfoPopup"); });
    if (leaderboardButton)
        leaderboardButton->onClick.AddListener(
            [] { ShowScreen<LeaderboardPopup>("LeaderboardPopup"); });
}

// ---- the chests

void MainMenu::OpenProgressChest(ChestProgressionType type) {
    // The button can be pressed at any fill, so this test is what keeps a chest that is not full
    // closed.
    if (!PlayerDataManager::IsReadyToOpenChest(type)) return;
    // Read before ChestOpened takes the points, while the track still describes the chest being
    // opened.
    const Rarity rarity = PlayerDataManager::GetNextChestRarity(type);
    // The points come off in memory; the queued chest's save takes both.
    PlayerDataManager::ChestOpened(type);
    ChestPopup::QueueAndOpen(rarity, nullptr, true);
    UpdatePlayMenu(true);
}

// Only starts the video; the chest is granted in OnVideoChestAnswer once the ad manager reports
// how it went.
void MainMenu::OpenVideoChest() {
    auto* ads = TarvokAdManager::Instance();
    if (!ads) return;
    engine::Ref<MainMenu> self(this);
    ads->ShowVideo(
        [self](TarvokVideoStatus status) {
            if (self) self->OnVideoChestAnswer(status);
        },
        TarvokVideoPlace{});
}

void MainMenu::OnVideoChestAnswer(TarvokVideoStatus status) {
    auto* ads = TarvokAdManager::Instance();
    // Any status other than SUCCESS gives no chest and leaves the day's count untouched.
    if (status != TarvokVideoStatus::SUCCESS || !ads) return;
    // The chest is saved before the day's count is spent: a kill in between
    // costs the player nothing.
    ChestPopup::QueueAndOpen(Rarity::Lite, nullptr, false);
    ads->OpenVideoChest();
    // Run after the count is spent, so the video chest disappears from the panel when none are
    // left.
    UpdatePlayMenu(true);
}

// ---- the play panel

void MainMenu::ApplyChest(ProgressChestView& v) {
    // Brings one chest view in line with the stored progress. Without Variables the need is -1,
    // which the lines below treat like a track that needs no points: the picture stays as it is,
    // the counter gets 0 as its goal and the bar is empty.
    const Variables* vars = Variables::instance();
    int need = vars ? vars->GetChestPointsNeeded(v.type) : -1;
    int progress = PlayerDataManager::GetChestProgress(v.type);
    if (need <= 0) {
        // Static, so the warning appears once per run and is shared by both chests; this method
        // runs on many refreshes.
        static bool logged = false;
        if (!logged) engine::Log::Warning("MainMenu: a chest track needs no points; shown empty");
        logged = true;
    }
    if (v.image && need > 0) {
        auto next = PlayerDataManager::GetNextChest(v.type);
        // When the sprite cannot be found the previous picture stays.
        if (auto s = engine::Art::GetSprite(next.sprite)) v.image->SetSprite(s);
    }
    if (v.counter) v.counter->Init(progress, std::max(need, 0));
    v.SetProgress(ChestFill(progress, need));
}

// Redraws the play panel from stored data and may be called at any time. With updateChests false
// the bars and counters keep what they show, which lets pending stars fill them visibly later.
void MainMenu::UpdatePlayMenu(bool updateChests) {
    if (play1V1Button.scoreText)
        play1V1Button.scoreText->SetText(
            std::to_string(PlayerDataManager::GetRating(GameMode::Arena)));
    if (play2V2Button.scoreText)
        play2V2Button.scoreText->SetText(
            std::to_string(PlayerDataManager::GetRating(GameMode::Arena2v2)));
    if (playAdventureButton.scoreText)
        playAdventureButton.scoreText->SetText(
            std::to_string(PlayerDataManager::GetLeaderboardScore(LeaderboardID::Adventure)));
    if (!HaveStarsToAdd()) {
        // With stars pending the star animation owns these elements.
        int level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
        // Slot 0 is the logo, 1 the stage text and 2 the score with its star. The loop below
        // resets all the logos itself, so only slots 1 and 2 need restoring after a fade.
        auto elements = GetAdventureButtonElements(-1);
        for (int i = 0; i < int(adventureThemeLogos.size()); ++i) {
            if (!adventureThemeLogos[i]) continue;
            adventureThemeLogos[i]->SetActive(i == level);
            adventureThemeLogos[i]->transform().SetLocalScale({1, 1, 1});
            for (auto* img : adventureThemeLogos[i]->GetComponents<engine::Image>())
                img->SetColor(Color::white());
        }
        SetElementLook(elements[1], 1, Color::white());
        SetElementLook(elements[2], 1, Color::white());
    }
    if (updateChests) {
        ApplyChest(pvpChest);
        ApplyChest(adventureChest);
    }
    if (videoChest) {
        // Without an ad manager no video can be shown, so the chest is hidden just as when the
        // day's count is used up.
        auto* ads = TarvokAdManager::Instance();
        videoChest->SetActive(ads && ads->GetVideoChestCountLeft() > 0);
    }
    // The stats stay hidden until the player's run has been fetched. With 2 current losses and 3
    // counters, the first two get the defeated sprite and the third the undefeated one.
    if (BackendManager::activeRunFetched) {
        SetActive(eventStatsContainer, true);
        EventRun run = eventRunState ? eventRunState() : EventRun{};
        if (eventWinCount) eventWinCount->SetText(std::to_string(run.highestWins));
        for (int i = 0; i < int(eventLossCounters.size()); ++i)
            if (eventLossCounters[i])
                eventLossCounters[i]->SetSprite(i < run.currentLosses ? defeatedSprite
                                                                      : undefeatedSprite);
    }
    SetActiveOf(leaderboardButton, BackendManager::HaveLeaderboardData());
    if (BackendManager::eventData) HandleEventName();
    if (eventTimerHeader)
        eventTimerHeader->SetText(engine::Localization::Get(
            BackendManager::IsEventActive() ? "TimerEndTitle" : "TimerStartTitle"));
    // The height test prevents a division by zero when the screen reports no size.
    if (buttonLayoutGroup && engine::Screen::height() > 0) {
        GridFit g = FitForAspect(float(engine::Screen::width()) / float(engine::Screen::height()));
        buttonLayoutGroup->gameObject()->transform().SetLocalScale(g.scale);
        buttonLayoutGroup->cellSize.x = g.cellWidth;
        buttonLayoutGroup->spacing.x = g.spacing;
    }
}

// ---- the event panel

void MainMenu::HandleEventName() {
    // Dereferences eventData without a test, so callers must check it first, as UpdatePlayMenu and
    // HandleEventData do.
    const auto& event = *BackendManager::eventData;
    if (eventNameText) {
        std::string code = engine::Localization::CurrentLanguageCode();
        eventNameText->SetText(event.GetLocalizedName(code.empty() ? "en" : code));
    }
    // If no icon matches the event's type the reward picture is left untouched; if several match,
    // the last one stays.
    for (const auto& icon : eventRewardIcons) {
        if (icon.type != event.iconType || !eventRewardImage) continue;
        eventRewardImage->SetSprite(icon.icon);
        eventRewardImage->gameObject()->SetActive(true);
    }
}

void MainMenu::RequestEventStatus() {
    // Only a configured game server answers; without one the panel keeps
    // its locked look.
    auto* backend = BackendManager::instance();
    if (!backend || !BackendManager::IsConnected()) return;
    engine::Ref<MainMenu> self(this);
    // Requests are chained: the status comes first, and only an active event leads to fetching its
    // data and the player's run. Each callback tests the menu again, as it may have gone in
    // between.
    backend->FetchEventStatus(
        [self](const EventStatusResponse& r) {
            if (!self) return;
            self->HandleEventStatus(r);
            auto* client = BackendManager::instance();
            if (r.error != BackendError::Ok || !r.IsEventActive() || !client) return;
            client->FetchEventData(EventTimeType::Current, [self](const FetchEventDataResponse& d) {
                if (self && d.error == BackendError::Ok) self->HandleEventData();
            });
            client->FetchActiveRun(nullptr);
        },
        false);
}

// Acts only on an active event; locking the panel when the event ends is left to
// EventTimerRoutine.
void MainMenu::HandleEventStatus(const EventStatusResponse& response) {
    if (response.error == BackendError::Ok && response.IsEventActive()) SetEventActive(true);
    UpdatePlayMenu(false);
}

void MainMenu::HandleEventData() {
    if (!BackendManager::eventData) return;
    HandleEventName();
    if (eventLockContainer) eventLockContainer->gameObject()->SetActive(false);
}

// Switches the panel between its open and locked looks. The unlock animation plays only when the
// hub is visible and this event has not been seen; otherwise the two containers are simply
// swapped.
void MainMenu::SetEventActive(bool active) {
    if (active) {
        if (!gameObject()->activeInHierarchy() || PlayerDataManager::GetCurrentEventSeen()) {
            SetActiveOf(eventActiveContainer, true);
            SetActiveOf(eventInactiveContainer, false);
        } else {
            StartCoroutine(EventUnlockRoutine(this));
        }
        if (eventTimerHeader) eventTimerHeader->SetText(engine::Localization::Get("TimerEndTitle"));
        // Must come after the test above, or the animation would never play. Marking the event
        // seen also keeps EventTimerRoutine from activating it again on its next tick.
        PlayerDataManager::SetCurrentEventSeen();
        TankPrefs::Save();
    } else {
        if (eventTimerHeader)
            eventTimerHeader->SetText(engine::Localization::Get("TimerStartTitle"));
        // The unlock animation leaves the lock at scale 0 and its container faded out, so both are
        // restored here before the locked look is shown again.
        if (eventLockContainer)
            eventLockContainer->gameObject()->transform().SetLocalScale({1, 1, 1});
        if (eventInactiveContainer) {
            eventInactiveContainer->SetAlpha(1);
            eventInactiveContainer->gameObject()->SetActive(true);
        }
        SetActiveOf(eventActiveContainer, false);
    }
    SetActive(eventTimerContainer, true);
}

// Waits for the server's clock, then checks once a second. Before the start it counts down to the
// start; on the first tick after it, an unseen event shows "0s" and is activated; later ticks
// count down to the end. Reaching the end locks the panel and finishes the routine.
engine::Routine MainMenu::EventTimerRoutine(MainMenu* self) {
    while (!BackendManager::serverTimeSynced) co_await engine::NextFrame();
    for (;;) {
        engine::DateTime now = BackendManager::serverSimulatedTime;
        engine::DateTime start = BackendManager::eventStartTime;
        engine::DateTime end = BackendManager::eventEndTime;
        if (now >= end) {
            self->SetEventActive(false);
            // SetEventActive finishes by showing the timer container, so hiding it has to come
            // second.
            SetActive(self->eventTimerContainer, false);
            co_return;
        }
        if (now < start) {
            if (self->eventTimerText)
                self->eventTimerText->SetText(Extensions::ToShortString(start - now));
        } else if (!PlayerDataManager::GetCurrentEventSeen()) {
            if (self->eventTimerText) self->eventTimerText->SetText("0s");
            self->SetEventActive(true);
        } else if (self->eventTimerText) {
            self->eventTimerText->SetText(Extensions::ToShortString(end - now));
        }
        co_await engine::WaitForSeconds(1);
    }
}

// Plays the unlock in three steps: the lock rattles, its bolt slides up 12 units, then the locked
// container fades while the lock shrinks. The parts are tested again between frames because they
// may be destroyed during a wait.
engine::Routine MainMenu::EventUnlockRoutine(MainMenu* self) {
    const engine::Ref<engine::RectTransform>& lock = self->eventLockContainer;
    if (!lock) co_return;
    auto rotate = [&lock](float degrees) {
        if (lock) lock->transform().SetLocalRotation(degrees);
    };
    auto rotateTo = [&rotate](float from, float to, float f) {
        rotate(Lerp(from, to, std::min(f, 1.0f)));
    };
    // Each pass turns from the last angle to the opposite side, so the lock goes 0, 5, -5, 5, -5
    // degrees, taking 0.05 s per turn and resting 0.05 s after it. The loop below then brings it
    // back from -5 to 0.
    float angle = 0, sign = 1;
    for (int i = 0; i < 4; ++i) {
        float target = 5 * sign;
        for (float t = 0; t < 0.05f; t += engine::Time::deltaTime()) {
            rotateTo(angle, target, t / 0.05f);
            co_await engine::NextFrame();
        }
        rotate(target);
        angle = target;
        sign = -sign;
        co_await engine::WaitForSeconds(0.05f);
    }
    for (float t = 0; t < 0.05f; t += engine::Time::deltaTime()) {
        rotateTo(angle, 0, t / 0.05f);
        co_await engine::NextFrame();
    }
    rotate(0);
    PlayUi("levelUnlock");
    if (const engine::Ref<engine::RectTransform>& bolt = self->lockBoltTransform) {
        Vector2 from = bolt->anchoredPosition(), to{from.x, from.y + 12};
        for (float t = 0; t < 0.4f && bolt; t += engine::Time::deltaTime()) {
            float e = engine::Easing::Evaluate(engine::Ease::easeOutExpo, t / 0.4f);
            bolt->SetAnchoredPosition(Vector2::LerpUnclamped(from, to, e));
            co_await engine::NextFrame();
        }
        // The last frame of the loop usually falls short of 0.4 s, so the bolt is set to its exact
        // end position.
        if (bolt) bolt->SetAnchoredPosition(to);
    }
    SetActiveOf(self->eventActiveContainer, true);
    engine::EaseParams elastic{1.2f, 0.3f};
    for (float t = 0; t < 0.75f; t += engine::Time::deltaTime()) {
        float f = t / 0.75f;
        if (self->eventInactiveContainer) self->eventInactiveContainer->SetAlpha(1 - f);
        // An elastic ease-in swings around 0 before it rushes to 1. Taken from 1, it makes the
        // lock wobble near full size and then collapse.
        float s = 1 - engine::Easing::Evaluate(engine::Ease::easeInElastic, f, elastic);
        if (lock) lock->transform().SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    // The loop stops before f reaches 1, so the end state is set outright: no lock left on screen
    // and the locked container off.
    if (lock) lock->transform().SetLocalScale({0, 0, 1});
    SetActiveOf(self->eventInactiveContainer, false);
}

// Runs each time the hub is enabled, so the old start and end reminders are removed before new
// ones are scheduled; otherwise they would pile up. Without event data the reminders already set
// are kept.
void MainMenu::ScheduleEventNotifications() {
    if (!BackendManager::eventData) return;
    NotificationManager::RemoveNotificationsOfType("eventStart");
    NotificationManager::RemoveNotificationsOfType("eventEnd");
    // Times the server never sent stay unknown; a reminder in year one helps nobody.
    const engine::DateTime unknown = engine::DateTime::MinValue();
    engine::DateTime start = BackendManager::eventStartTime;
    if (start != unknown) {
        // A start that has passed is moved on by one week: an event that began on Monday, seen on
        // Wednesday, gives a reminder for the following Monday at the same hour.
        if (!(start > engine::DateTime::UtcNow())) start = start.AddDays(7);
        NotificationManager::ScheduleNotification(
            engine::Localization::Get("EventStartNotification"), "eventStart", start.ToLocalTime());
    }
    engine::DateTime end = BackendManager::eventEndTime;
    if (end != unknown) {
        // Through the parameters, so the word after the number fits it.
        std::string text = engine::Localization::Get("EventEndNotification", {{"AMOUNT", "2"}});
        // The two hours taken off here and the "2" put in the text above must change together.
        NotificationManager::ScheduleNotification(text, "eventEnd", end.AddHours(-2).ToLocalTime());
    }
}

// ---- stars into the chests

std::array<MainMenu::RectOpacityContainer, 3> MainMenu::GetAdventureButtonElements(
    int level) const {
    // A negative level means the one currently selected. Parts that are absent leave their slot
    // empty, which SetElementLook and the fades accept, so callers can always index all three.
    if (level < 0) level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
    std::array<RectOpacityContainer, 3> out;
    if (level >= 0 && level < int(adventureThemeLogos.size()) && adventureThemeLogos[level]) {
        // The logo is a picture here, so its own image fades with it.
        auto* logo = adventureThemeLogos[level].get();
        out[0].rect = logo->GetComponent<engine::RectTransform>();
        for (auto* image : logo->GetComponents<engine::Image>()) out[0].images.push_back(image);
        out[0].text = logo->GetComponentInChildren<engine::Label>(true);
    }
    if (adventureStageText) {
        auto* obj = adventureStageText->gameObject();
        out[1].rect = obj->GetComponent<engine::RectTransform>();
        out[1].text = obj->GetComponent<engine::Label>();
    }
    if (auto* score = playAdventureButton.scoreText.get()) {
        // The score's star sits beside its number, so both go together.
        auto* parent = score->transform().parent();
        auto* holder = parent ? parent->gameObject() : score->gameObject();
        out[2].rect = holder->GetComponent<engine::RectTransform>();
        for (auto* image : holder->GetComponentsInChildren<engine::Image>(true))
            out[2].images.push_back(image);
        out[2].text = score;
    }
    return out;
}

// Says which button the stars leave, which chest they fill and whether they are silver. Both arena
// modes feed the same PvP chest; other modes have no track.
std::optional<MainMenu::StarTrack> MainMenu::TrackOf(int mode) {
    switch (GameMode(mode)) {
        case GameMode::Adventure:
            return StarTrack{&playAdventureButton, &adventureChest, true};
        case GameMode::Arena:
            return StarTrack{&play1V1Button, &pvpChest, false};
        case GameMode::Arena2v2:
            return StarTrack{&play2V2Button, &pvpChest, false};
        default:
            return std::nullopt;
    }
}

// Gives a position as a fraction of the main canvas, the form AddStars passes to the currency
// animation: x 960 on a canvas 1920 pixels wide is 0.5. With no object or canvas it falls back to
// the centre, and the minimum of 1 avoids dividing by zero.
Vector3 MainMenu::ViewportOf(engine::GameObject* obj) const {
    auto* canvas = MenuController::MainCanvas();
    if (!obj || !canvas) return {0.5f, 0.5f, 0};
    Vector2 p;
    if (auto* rt = obj->GetComponent<engine::RectTransform>())
        p = rt->position();
    else
        p = {obj->transform().position().x, obj->transform().position().y};
    float w = float(std::max(1, canvas->pixelWidth())),
          h = float(std::max(1, canvas->pixelHeight()));
    return {p.x / w, p.y / h, 0};
}

// Moves only the display, never the stored progress. shownCount is shared by the stars of one
// flight and climbs with each arrival: from 47 of 100, three single ticks fill the bar to 0.48,
// 0.49 and 0.5.
void MainMenu::OnStarArrived(ProgressChestView* chest, int* shownCount, int tickCount) {
    const Variables* vars = Variables::instance();
    int need = vars ? vars->GetChestPointsNeeded(chest->type) : -1;
    *shownCount += tickCount;
    chest->SetProgress(ChestFill(*shownCount, need));
    if (chest->counter) chest->counter->Tick(tickCount);
    if (chest->button)
        if (auto* flash = chest->button->gameObject()->GetComponentInChildren<AnimateFlash>())
            flash->Play();
    PlayUi("progressBarTick");
    MenuController::UpdateTopMenu();
    // Brings back the logo, stage and score that AddStars faded out before the flight.
    if (chest == &adventureChest) StartCoroutine(AnimateFadeMapChange(this));
}

// Checks the counts every frame for as long as the hub runs, and handles one mode at a time. The
// waits come before the count is read, so stars added meanwhile join the same flight.
engine::Routine MainMenu::AddStars(MainMenu* self) {
    for (;;) {
        for (int mode = 0; mode < int(self->starsToAddPerGameMode.size()); ++mode) {
            if (self->starsToAddPerGameMode[mode] < 1) continue;
            co_await engine::WaitWhile([] { return AdsManager::ShowingAd; });
            // The stars wait for a due daily reward to be claimed first; with no
            // calendar to claim it in, waiting would hold them back for good.
            co_await engine::WaitWhile([] {
                return MenuController::GetMenu<RewardCalendarPopup>() &&
                       PlayerDataManager::IsTimeForDailyBonus();
            });
            co_await engine::WaitForSeconds(kStarWait);
            auto track = self->TrackOf(mode);
            if (!track) {
                // Only adventure levels and won arena matches fill a chest.
                self->starsToAddPerGameMode[mode] = 0;
                continue;
            }
            GameModeButton& button = *track->button;
            ProgressChestView& chest = *track->chest;
            // Aims at the chest's own target if it has one, then at its button, and with neither
            // at the centre of the screen, through ViewportOf's fallback.
            Vector3 target =
                self->ViewportOf(chest.starAnimationTarget ? chest.starAnimationTarget.get()
                                 : chest.button            ? chest.button->gameObject()
                                                           : nullptr);
            engine::Ref<engine::RectTransform> glow =
                button.glow ? button.glow->gameObject()->GetComponent<engine::RectTransform>()
                            : nullptr;
            SetActiveOf(button.glow, true);
            // Score, stage and logo fade one after another beside the glow sweep. At normal time
            // scale the last ends after about 0.4 s, before the 0.5 s sweep does.
            if (mode == int(GameMode::Adventure)) {
                auto e = self->GetAdventureButtonElements(self->adventureLogoLevel);
                self->StartCoroutine(FadeElementOut(e[2], 0.15f, 0.1f));
                self->StartCoroutine(FadeElementOut(e[1], 0.22f, 0.1f));
                self->StartCoroutine(FadeElementOut(e[0], 0.26f, 0.14f));
            }
            for (float t = 0; t < kGlowSweep; t += engine::Time::deltaTime()) {
                if (glow) glow->SetAnchoredPosition(Vector2::Lerp(kGlowRest, kGlowEnd, 2 * t));
                co_await engine::NextFrame();
            }
            SetActiveOf(button.glow, false);
            if (button.button)
                for (auto* flash :
                     button.button->gameObject()->GetComponentsInChildren<AnimateFlash>())
                    flash->Play();
            if (button.sparkleParticles) button.sparkleParticles->Play();
            Vector3 source = self->ViewportOf(button.starFlightStart ? button.starFlightStart.get()
                                              : button.button        ? button.button->gameObject()
                                                                     : nullptr);
            int count = self->starsToAddPerGameMode[mode];
            // The stored progress already includes the new stars, so the display starts below it:
            // with 12 stored and 3 pending it begins at 9. The value is shared by pointer because
            // stars land after this loop has moved on.
            auto shown =
                std::make_shared<int>(PlayerDataManager::GetChestProgress(chest.type) - count);
            engine::Ref<MainMenu> ref(self);
            ProgressChestView* chestPtr = &chest;
            // chestPtr points into the menu, so it may be used only after the Ref shows that the
            // menu still exists.
            auto arrive = [ref, chestPtr, shown](int tick) {
                if (auto* mm = ref.get()) mm->OnStarArrived(chestPtr, shown.get(), tick);
            };
            auto leave = [](int) {};
            if (track->silver)
                AnimatedCurrencyController::AnimateSilverStars(count, source, target, 1, leave,
                                                               arrive);
            else
                AnimatedCurrencyController::AnimateGoldenStars(count, source, target, 1, leave,
                                                               arrive);
            // Cleared once the flight has been launched, or the next pass would send the same
            // stars again.
            self->starsToAddPerGameMode[mode] = 0;
        }
        co_await engine::NextFrame();
    }
}

// Takes the element by value, because the caller's copy goes out of scope while the fade is still
// running. It runs on unscaled time, so a slowed or paused game does not hold it up.
engine::Routine MainMenu::FadeElementOut(RectOpacityContainer element, float delay,
                                         float duration) {
    co_await engine::WaitForSecondsRealtime(delay);
    for (float t = 0; t < duration; t += engine::Time::unscaledDeltaTime()) {
        float f = t / duration;
        for (const auto& img : element.images)
            if (img) img->SetColor(Color::Lerp(Color::white(), Variables::Transparent, f));
        if (element.text) element.text->SetColor({1, 1, 1, 1 - f});
        co_await engine::NextFrame();
    }
    for (const auto& img : element.images)
        if (img) img->SetColor(Variables::Transparent);
    if (element.text) element.text->SetColor(Variables::Transparent);
}

// Drops the logo, stage and score into place one after another: each shrinks from double size
// while it fades in over 0.35 s, then jolts the screen and pauses briefly. Level -1 picks the
// level selected now, which may differ from the one faded out.
engine::Routine MainMenu::AnimateFadeMapChange(MainMenu* self) {
    auto elements = self->GetAdventureButtonElements(-1);
    constexpr float kSoundDelay[3] = {0.16f, 0.2f, 0.15f};
    constexpr float kStartScale = 2;
    // All three are made transparent up front, so the later ones do not show before their turn.
    for (auto& e : elements) {
        SetElementLook(e, kStartScale, Variables::Transparent);
        if (e.rect) e.rect->gameObject()->SetActive(true);
    }
    const AudioMap* map = AudioMap::instance();
    const AudioMap::ClipList* hits = map ? map->GetList("logoHit") : nullptr;
    for (int i = 0; i < 3; ++i) {
        auto& e = elements[i];
        // The sound is started with a delay so that it falls inside the 0.35 s drop. If the list
        // has fewer than three clips, the remaining elements land silently.
        if (hits && i < int(hits->size()))
            AudioMap::PlayClipAt((*hits)[i], {}, map->uiMixerGroup(), kSoundDelay[i]);
        for (float t = 0; t < 0.35f; t += engine::Time::deltaTime()) {
            float b = t / 0.35f;
            float s = Lerp(kStartScale, 1, engine::Easing::Evaluate(engine::Ease::easeInCubic, b));
            SetElementLook(e, s, Color::Lerp(Variables::Transparent, Color::white(), b));
            co_await engine::NextFrame();
        }
        SetElementLook(e, 1, Color::white());
        // Adds a random kick of up to 5 on each axis to whatever shake is left; CameraShakeRoutine
        // lets it die down.
        self->cameraShake.x += (engine::Random::value() - 0.5f) * 10;
        self->cameraShake.y += (engine::Random::value() - 0.5f) * 10;
        co_await engine::WaitForSeconds(0.1f);
    }
}

// On each fixed step the offset loses the share cameraShakeDampening of its size: at 0.2 a kick of
// 5 becomes 4, then 3.2. The container moves by three times that, so 4 shifts it 12 units. Without
// Variables the share is 1 and the shake ends at once.
engine::Routine MainMenu::CameraShakeRoutine(MainMenu* self) {
    for (;;) {
        co_await engine::WaitForFixedUpdate();
        const Variables* vars = Variables::instance();
        float damp = vars ? vars->cameraShakeDampening : 1;
        self->cameraShake = Vector2::LerpUnclamped(self->cameraShake, {0, 0}, damp);
        auto* mc = MenuController::instance();
        if (mc && mc->menuContainer)
            if (auto* rt = mc->menuContainer->GetComponent<engine::RectTransform>())
                rt->SetAnchoredPosition({self->cameraShake.x * 3, self->cameraShake.y * 3});
    }
}

// ---- life cycle

void MainMenu::OnEnable() {
    SetInstance(this);
    int level = PlayerDataManager::GetSelectedLevel(GameMode::Adventure);
    for (int i = 0; i < int(adventureThemeLogos.size()); ++i)
        if (adventureThemeLogos[i]) adventureThemeLogos[i]->SetActive(i == level);
    // With stars pending, the level is kept for AddStars, which fades that level's elements.
    // Otherwise the score and stage are switched back on, in case they were left off.
    if (HaveStarsToAdd()) {
        adventureLogoLevel = level;
    } else {
        if (playAdventureButton.scoreText)
            if (auto* p = playAdventureButton.scoreText->transform().parent())
                p->gameObject()->SetActive(true);
        if (adventureStageText) adventureStageText->gameObject()->SetActive(true);
    }
    if (adventureStageText)
        adventureStageText->SetParameter("STAGE",
                                         std::to_string(PlayerDataManager::GetCurrentStage() + 1));
    UpdatePlayMenu(!HaveStarsToAdd());
    pvpChest.StartEffects();
    adventureChest.StartEffects();
    StartCoroutine(AddStars(this));
    StartCoroutine(CameraShakeRoutine(this));
    // Registered under this menu as key, which OnDisable uses to remove it again.
    MenuController::backButtonFallbackAction.Add([this] { ShowQuitDialog(); }, this);
    MenuController::UpdateTopMenu();
    if (PlayerDataManager::GamesThisSession > 0 &&
        !NotificationManager::NotificationRegistrationAsked())
        NotificationManager::TryFullInit();
    PlayerDataManager::SaveToCloudOnNextInterval = true;
    // New offers are made only once the player data is loaded and no offer is active, so coming
    // back to the hub does not reroll current ones.
    if (PlayerDataManager::IsInitialized && !PlayerDataManager::HasActiveDailyOffer()) {
        PlayerDataManager::SetDailyOfferTime();
        PlayerDataManager::SetDailyOffers(PlayerDataManager::GenerateDailyOffers());
    }
    StartCoroutine(EventTimerRoutine(this));
    ScheduleEventNotifications();
    RequestEventStatus();
    // Both flags are per visit: OnEnter reads them so that the calendar and the queued chests each
    // open at most once until the hub is enabled again.
    rewardCalendarShown_ = false;
    queuedChestsOpened_ = false;
    AdsManager::HideBanner();
}

void MainMenu::Start() {
    // The stored sound setting applies from the first frame, not only once
    // the settings screen was opened.
    if (auto* settings = MenuController::GetMenu<SettingsMenu>()) settings->InitAudio();
    MusicManager::CrossFadeToMenu(3, true);
    // Hidden before the refresh below, which shows the stats again if the run has already been
    // fetched.
    SetActive(eventStatsContainer, false);
    UpdatePlayMenu(true);
}

void MainMenu::OnEnter() {
    // Clears the loading look that a press on the event button may have left behind.
    SetActive(eventLoadingContainer, false);
    if (eventMainButton) eventMainButton->SetInteractable(true);
    // Chests still queued from an earlier run (a kill or crash before they
    // opened) open first, once per visit to the hub.
    if (!queuedChestsOpened_ && !PlayerDataManager::chestQueue.empty() &&
        PlayerDataManager::IsInitialized && !TankGame::Running &&
        MenuController::GetMenu<ChestPopup>()) {
        queuedChestsOpened_ = true;
        PlayerDataManager::OpenChestQueue(nullptr);
        // Ends here so that neither the calendar nor the news opens over the chests; both get
        // their chance at a later entry.
        return;
    }
    bool bonusDue = PlayerDataManager::IsTimeForDailyBonus();
    // The calendar also waits for the agreed privacy policy and for any running game to end. The
    // news below is shown only when no bonus is due, so the two do not compete.
    if (bonusDue && MenuController::GetMenu<RewardCalendarPopup>() &&
        TankPrefs::GetInt("privacyPolicyAgreed") == 1 && !rewardCalendarShown_ &&
        !TankGame::Running) {
        rewardCalendarShown_ = true;
        MenuController::Delay(0.25f, [] { MenuController::ShowMenu<RewardCalendarPopup>(); });
    }
    if (!bonusDue) VersionManager::ShowWhatsNew();
}

void MainMenu::OnLeave() {
    AnimatedCurrencyController::CancelAllAnimations();
}

void MainMenu::OnDisable() {
    // A sweep cut off by leaving would otherwise leave its glow lit and out of place.
    for (const auto& b : {&play1V1Button, &play2V2Button, &playAdventureButton}) {
        if (!b->glow) continue;
        b->glow->gameObject()->SetActive(false);
        if (auto* rt = b->glow->gameObject()->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition(kGlowRest);
    }
    // The effects stop with the hub; nothing may stay tilted or shifted.
    for (const auto& c : {&pvpChest, &adventureChest})
        if (c->button) c->button->gameObject()->transform().SetLocalRotation(0);
    if (videoChestButton) videoChestButton->transform().SetLocalRotation(0);
    // Both the offset and the container are zeroed: the container is the menu controller's and
    // would stay shifted, and an old offset would resume at the next visit.
    cameraShake = {0, 0};
    if (auto* mc = MenuController::instance(); mc && mc->menuContainer)
        if (auto* rt = mc->menuContainer->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition({0, 0});
    AnimatedCurrencyController::CancelAllAnimations();
    // Cleared before the refresh, so that UpdatePlayMenu also restores the adventure elements and
    // the bars jump straight to the stored progress.
    starsToAddPerGameMode.fill(0);
    UpdatePlayMenu(true);
    MenuController::backButtonFallbackAction.RemoveKey(this);
    AdsManager::ShowBanner();
}

}  // namespace game
