// The two staged moments of a match on the in-battle screen: the arena
// introduction that opens every PvP match (the camera on the opponent, the
// names sliding by, the glide back to the player) and the boss's
// introduction (the camera visits the boss while the battle slows, the game
// freezes while the name swoops in, then everything comes back). Both run
// on real time and stop with the screen; the boss's puts back the time
// scale, the physics step, the sound and the battle's camera whenever it
// stops.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/player_name.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "online/profanity_filter.h"
#include "screens/arena_player_hud.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "ui/audio_manager.h"
#include "vehicles/boss_intro_settings.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace game {

using engine::Ease;
using engine::Vector2;
using engine::Vector3;
using hud::SetActive;

namespace {

// Name slides.
constexpr float kSlideSeconds = 1;
// Time between the starts of two slides. It is shorter than one slide, so neighbouring names
// overlap in motion.
constexpr float kNameGap = 0.4f;
// Gap and hold add up to the one second of a slide, so the last name has about landed when the
// first one leaves. If the sum fell below kSlideSeconds, a lone name's outward slide would start
// while the inward one still moved the label.
constexpr float kNameHold = 0.6f;

// Arena introduction.
constexpr float kArenaSmoothTime = 0.5f;
constexpr float kArenaLookBack = 7;    // the rig stands this far before the opponent
constexpr float kArenaZoomIn = 0.9f;   // of the camera's size while on the opponent
constexpr float kArenaGlideUp = 2;     // over the player during the first glide
constexpr float kArenaGlideAhead = 3;  // ahead of the player during the second
constexpr float kArenaAllyWait = 0.6f;

// Boss introduction.
constexpr float kBossNameStartWidths = 2.5f;  // screen widths to the right
// Offset from the name's built position to where it stands during the freeze. The y part also
// applies to the start point, so the swoop runs level.
constexpr Vector2 kBossNameSwoop{-300, -250};
constexpr float kBossNameGrow = 2.2f;
constexpr float kBossFirstWait = 1.5f;
constexpr float kBossTravel = 0.5f;
constexpr float kBossSwoop = 0.5f;
constexpr float kBossFrozen = 1;
constexpr float kBossResume = 0.5f;
constexpr float kBossZoomBack = 0.25f;
constexpr float kBossSettle = 0.25f;

float Blend(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 Blend(Vector2 a, Vector2 b, float t) {
    return {Blend(a.x, b.x, t), Blend(a.y, b.y, t)};
}
// Clamps the fraction first, so a frame that overshoots its duration cannot carry a movement past
// its end.
float Eval(Ease ease, float t) {
    return engine::Easing::Evaluate(ease, std::clamp(t, 0.0f, 1.0f));
}

// Accepts null, so the result for a destroyed label can be tested with a single check.
engine::RectTransform* Rect(engine::Component* c) {
    return c ? c->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

// Returns a raw pointer that is good only until the next wait; the routines call this again after
// waiting instead of keeping the result.
engine::Camera* MainCamera(TankGame* game) {
    return game && !game->ingameCameras.empty() ? game->ingameCameras.front().get() : nullptr;
}

// Gives 0 for a missing camera, and SetSize ignores one, so the zoom steps run through without a
// camera and change nothing.
float Size(engine::Camera* camera) {
    return camera ? camera->orthographicSize() : 0;
}
void SetSize(engine::Camera* camera, float size) {
    if (camera) camera->SetOrthographicSize(size);
}

// Prefers the vehicle's own follow point and falls back to the vehicle's object; null only without
// a vehicle.
engine::GameObject* FollowPoint(Vehicle* v) {
    if (!v) return nullptr;
    return v->cameraFollowTransform ? v->cameraFollowTransform.get() : v->gameObject();
}

std::string Filtered(const std::string& name) {
    return ProfanityFilter::Filter(name, U'*');
}

}  // namespace

// ---------------------------------------------------------------- names

engine::Routine GameMenu::AnimateTextIn(engine::Ref<engine::Label> label) {
    engine::RectTransform* rt = Rect(label.get());
    if (!rt) co_return;
    // The label's present position is the goal, so it must be read before the label is moved
    // aside.
    const Vector2 p = rt->anchoredPosition();
    const Vector2 from = p + Vector2{float(engine::Screen::width()), 0};
    // Moved out before activation; the other way round the name could flash at its goal.
    rt->SetAnchoredPosition(from);
    label->gameObject()->SetActive(true);
    for (float t = 0; t < kSlideSeconds; t += engine::Time::unscaledDeltaTime()) {
        if (!label) co_return;
        // t serves directly as the fraction because kSlideSeconds is 1. With another duration it
        // would have to be divided by it.
        Rect(label.get())->SetAnchoredPosition(Blend(from, p, Eval(Ease::easeInOutCirc, t)));
        co_await engine::NextFrame();
    }
}

engine::Routine GameMenu::AnimateTextOut(engine::Ref<engine::Label> label) {
    engine::RectTransform* rt = Rect(label.get());
    if (!rt) co_return;
    const Vector2 p = rt->anchoredPosition();
    const Vector2 to = p - Vector2{float(engine::Screen::width()), 0};
    for (float t = 0; t < kSlideSeconds; t += engine::Time::unscaledDeltaTime()) {
        if (!label) co_return;
        Rect(label.get())->SetAnchoredPosition(Blend(p, to, Eval(Ease::easeInExpo, t)));
        co_await engine::NextFrame();
    }
    if (!label) co_return;
    label->gameObject()->SetActive(false);
    // Puts the label back, now inactive, because the next AnimateTextIn takes its position as the
    // goal.
    Rect(label.get())->SetAnchoredPosition(p);
}

engine::Routine GameMenu::AnimateTextRoutine(std::vector<std::string> names,
                                             std::vector<engine::Ref<engine::Label>> labels) {
    return NameRoutine(this, std::move(names), std::move(labels));
}

// Slides names in one after another, holds them, then slides them out in the same order. Both
// lists are taken by value, so they live in the coroutine's own frame across the waits. Two names
// start at 0 and 0.4 s, leave at 1.4 and 1.8 s, and the routine ends at about 2.8 s; a single name
// takes about 2 s.
engine::Routine GameMenu::NameRoutine(GameMenu* self, std::vector<std::string> names,
                                      std::vector<engine::Ref<engine::Label>> labels) {
    engine::Ref<GameMenu> menu(self);
    std::vector<std::pair<engine::Ref<engine::Label>, Vector2>> shown;
    for (size_t i = 0; i < names.size(); ++i) {
        engine::Label* label = i < labels.size() ? labels[i].get() : nullptr;
        // A name without a label is skipped along with its gap, so the remaining names do not wait
        // for it.
        if (!label || !Rect(label)) {
            engine::Log::Warningf("GameMenu: no label for the name {}; it is not shown", i + 1);
            continue;
        }
        // Remembers the true resting place before the slide moves the label; the last loop needs
        // it.
        shown.emplace_back(labels[i], Rect(label)->anchoredPosition());
        label->SetText(names[i]);
        // Started as a separate coroutine and not awaited, so that the next name can set off while
        // this one is still moving.
        if (menu) menu->StartCoroutine(AnimateTextIn(labels[i]));
        co_await engine::WaitForSecondsRealtime(kNameGap);
    }
    co_await engine::WaitForSecondsRealtime(kNameHold);
    for (auto& [label, p] : shown) {
        if (menu && label) menu->StartCoroutine(AnimateTextOut(label));
        co_await engine::WaitForSecondsRealtime(kNameGap);
    }
    co_await engine::WaitForSecondsRealtime(kNameHold);
    // AnimateTextIn stops a frame short of its goal, and AnimateTextOut takes that spot for the
    // resting place. Writing back the recorded position keeps the small error from adding up over
    // several showings.
    for (auto& [label, p] : shown)
        if (engine::RectTransform* rt = Rect(label.get())) rt->SetAnchoredPosition(p);
}

// The player's name comes first, then in 2v2 the ally's, which is the first payload entry. The
// order decides which label each name gets.
std::vector<std::string> GameMenu::ArenaAllyNames(GameMode mode) {
    std::string player = PlayerName::Get();
    std::vector<std::string> names{Filtered(player)};
    if (mode == GameMode::Arena2v2) {
        const auto& data = PlayerDataManager::ArenaMultiMatchData;
        if (data && !data->arenaPayload.empty())
            names.push_back(Filtered(data->arenaPayload.front().name));
        else
            engine::Log::Warning("GameMenu: the 2v2 match has no ally to name");
    }
    return names;
}

std::vector<std::string> GameMenu::ArenaOpponentNames(GameMode mode) {
    std::vector<std::string> names;
    if (mode == GameMode::Arena2v2) {
        const auto& data = PlayerDataManager::ArenaMultiMatchData;
        // Entry 0 is the ally, so opponents are read from entry 1 on and stop at two, the number
        // of opponent labels that are built.
        if (data)
            for (size_t i = 1; i < data->arenaPayload.size() && names.size() < 2; ++i)
                names.push_back(Filtered(data->arenaPayload[i].name));
    } else if (PlayerDataManager::ArenaMatchData) {
        names.push_back(Filtered(PlayerDataManager::ArenaMatchData->arenaPayload.name));
    }
    if (names.empty()) engine::Log::Warning("GameMenu: the arena match has no opponent to name");
    return names;
}

// ---------------------------------------------------------------- arena

engine::Routine GameMenu::OnArenaIntro(TankGame* game) {
    // Runs on this menu while the caller awaits its end. ArenaIntroRoutine uses `self` after its
    // waits without checking it, so it relies on being started here.
    return Await(StartCoroutine(ArenaIntroRoutine(this, engine::Ref<TankGame>(game))));
}

// Shows the opponent first, then gives the camera back to the player. The camera jumps to the
// opponent and the opponent's names play to their end; then two smoothed glides return to the
// player, with the ally names running beside the second. The battle is held by Ref and tested
// again after waits, as it may go away in the meantime.
engine::Routine GameMenu::ArenaIntroRoutine(GameMenu* self, engine::Ref<TankGame> game) {
    const GameMode mode = PlayerDataManager::SelectedGameMode;
    // 1
    self->pauseBlocked = true;
    SetActive(self->coinsContainer, false);
    SetActive(self->otherThanBossContainer, false);
    engine::CanvasGroup* arenaGroup =
        self->arenaContainer ? self->arenaContainer->GetComponent<engine::CanvasGroup>() : nullptr;
    // Alpha 0 hides the panel without deactivating it, so step 6 can prepare the ratings unseen
    // before the alpha returns to 1.
    if (arenaGroup) arenaGroup->SetAlpha(0);

    // 2
    engine::Camera* camera = MainCamera(game.get());
    // Taken before any zoom, as both the main and the background camera glide back to this one
    // size.
    const float S = Size(camera);
    // SmoothDamp keeps its speed in these between frames. They outlive each call of glide, so the
    // second glide takes over the motion of the first without a jolt.
    float velX = 0, velY = 0, velSize = 0, velBackground = 0;
    engine::Ref<TankContainer> opponent;
    if (game && !game->arenaEnemies.empty()) opponent = game->arenaEnemies.front();
    if (game && opponent) game->cameraFollowTransform = opponent->gameObject();
    co_await engine::NextFrame();

    // 3 (without an opponent the camera stays where it is)
    if (game && opponent && game->cameraContainer) {
        engine::Transform& rig = game->cameraContainer->transform();
        const Vector3 at = opponent->transform().position();
        // An opponent at x = 40 puts the rig at x = 33. The rig keeps its own z.
        rig.SetPosition({at.x - kArenaLookBack, at.y, rig.position().z});
        SetSize(game->backgroundCamera.get(), S * kArenaZoomIn);
        SetSize(MainCamera(game.get()), S * kArenaZoomIn);
    }
    co_await engine::WaitFrames(3);

    // 4, 5
    co_await NameRoutine(self, ArenaOpponentNames(mode), self->arenaOpponentNames);

    // 6
    auto rating = [&](size_t i) -> engine::Label* {
        // Gives null for a missing HUD or label, so each use below needs one check.
        return i < self->arenaPlayerHUDs.size() && self->arenaPlayerHUDs[i]
                   ? self->arenaPlayerHUDs[i]->ratingText.get()
                   : nullptr;
    };
    // Only these two modes touch the rating labels here: Arena fills both and Event hides them.
    // For 2v2 FillHud has written the ratings.
    if (mode == GameMode::Arena) {
        if (engine::Label* mine = rating(0)) {
            mine->gameObject()->SetActive(true);
            mine->SetText(std::to_string(PlayerDataManager::GetRating(GameMode::Arena)));
        }
        if (engine::Label* theirs = rating(1)) {
            theirs->gameObject()->SetActive(true);
            const auto& data = PlayerDataManager::ArenaMatchData;
            // An actualRating of 0 counts as not given: 0 with a rating of 1200 shows 1200, while
            // 1350 with 1200 shows 1350. Without match data it shows 0.
            const int r = !data                                  ? 0
                          : data->arenaPayload.actualRating != 0 ? data->arenaPayload.actualRating
                                                                 : data->arenaPayload.rating;
            theirs->SetText(std::to_string(r));
        }
    } else if (mode == GameMode::Event) {
        for (size_t i = 0; i < 2; ++i)
            if (engine::Label* l = rating(i)) l->gameObject()->SetActive(false);
    }

    // 7
    if (game)
        if (TankContainer* player = game->playerTankContainer.get())
            game->cameraFollowTransform = player->gameObject();

    // 8, 10
    auto glide = [&](float aheadX, float aheadY) {
        // Moves the view on by one frame and must be called once per frame. It steers towards the
        // target's present place, so a moving player is followed, and the limit of 1e9 in effect
        // removes SmoothDamp's speed cap.
        TankGame* g = game.get();
        if (!g || !g->cameraContainer) return;
        // Unscaled time keeps the glide's pace independent of the battle's time scale.
        const float dt = engine::Time::unscaledDeltaTime();
        engine::Camera* main = MainCamera(g);
        SetSize(g->backgroundCamera.get(),
                engine::Mathf::SmoothDamp(Size(g->backgroundCamera.get()), S, velBackground,
                                          kArenaSmoothTime, 1e9f, dt));
        SetSize(main,
                engine::Mathf::SmoothDamp(Size(main), S, velSize, kArenaSmoothTime, 1e9f, dt));
        engine::GameObject* target = g->cameraFollowTransform.get();
        if (!target) return;
        engine::Transform& rig = g->cameraContainer->transform();
        const Vector3 at = rig.position(), to = target->transform().position();
        rig.SetPosition(
            {engine::Mathf::SmoothDamp(at.x, to.x + aheadX, velX, kArenaSmoothTime, 1e9f, dt),
             engine::Mathf::SmoothDamp(at.y, to.y + aheadY, velY, kArenaSmoothTime, 1e9f, dt),
             at.z});
    };
    for (float t = 0; t < kArenaSmoothTime; t += engine::Time::unscaledDeltaTime()) {
        glide(0, kArenaGlideUp);
        co_await engine::NextFrame();
    }
    // 9
    engine::Coroutine allies =
        self->StartCoroutine(NameRoutine(self, ArenaAllyNames(mode), self->arenaAllyNames));
    // Runs for one second, twice the first glide, since the aim now shifts 3 units ahead of the
    // player and the movement needs time to settle.
    for (float t = 0; t < kArenaSmoothTime + 0.5f; t += engine::Time::unscaledDeltaTime()) {
        glide(kArenaGlideAhead, kArenaGlideUp);
        co_await engine::NextFrame();
    }
    // 11
    co_await engine::WaitForSecondsRealtime(kArenaAllyWait);
    // By now about 1.6 s have passed since the ally names started. One name needs about 2 s and
    // two about 2.8 s, so this wait covers the rest and keeps the panel from appearing over moving
    // names.
    co_await allies;

    // 12 (the coins stay hidden and pausing blocked for the whole match)
    SetActive(self->otherThanBossContainer, true);
    if (arenaGroup) arenaGroup->SetAlpha(1);
}

// ---------------------------------------------------------------- boss

engine::Routine GameMenu::OnBossIntro(TankGame* game, Enemy* boss) {
    return Await(StartCoroutine(BossIntroRoutine(this, engine::Ref<TankGame>(game), boss)));
}

// Takes over the view, the clock and the sound to present the boss. The order matters: the values
// to put back are read before anything changes, the routine waits until the boss's vehicle and the
// player exist, and `restore` undoes the time and sound changes even if the routine is cut off.
// `boss` itself is not touched after the first wait; later steps reach the vehicle through
// `vehicle()`.
engine::Routine GameMenu::BossIntroRoutine(GameMenu* self, engine::Ref<TankGame> game,
                                           Enemy* boss) {
    // Keep the record alive while waiting: it is the battle's, by shared pointer.
    std::shared_ptr<Enemy> held;
    // Compares addresses to find the shared pointer that owns this record, either the battle's
    // boss or an entry among its enemies.
    if (game && boss) {
        if (game->boss.get() == boss) held = game->boss;
        for (auto& e : game->enemies)
            if (e.get() == boss) held = e;
    }
    // A record that is not the battle's may not outlive this call: keep its vehicle.
    engine::Ref<Vehicle> bossVehicle = boss ? boss->vehicleContainer : engine::Ref<Vehicle>();
    // Reads the vehicle anew on each call, as a held record may receive its vehicle only while
    // step 5 waits.
    auto vehicle = [&]() -> Vehicle* {
        return held ? held->vehicleContainer.get() : bossVehicle.get();
    };

    // 1
    self->pauseBlocked = true;
    SetActive(self->progressBar, false);
    SetActive(self->otherThanBossContainer, false);
    SetActive(self->bossContainer, true);

    // 2
    engine::RectTransform* nameRect = Rect(self->bossName.get());
    // The boss's record is read here for the last time, before any wait. Without a boss the term
    // is empty.
    if (self->bossName) {
        const std::string term = boss ? boss->settings.name : std::string();
        if (auto* loc = self->bossName->gameObject()->GetComponent<engine::LocalizedText>())
            loc->SetTerm(term);
        else
            self->bossName->SetText(engine::Localization::Get(term));
    }

    // 3
    const Vector2 O{self->BossNameOriginalPosition.x, self->BossNameOriginalPosition.y};
    // Q is the scale the name ends with, and L, 2.2 times as large, the one it swoops in with.
    const Vector3 Q = self->BossNameOriginalScale, L = Q * kBossNameGrow;
    const Vector2 N = nameRect ? nameRect->anchoredPosition() : O;
    // On a screen 1920 wide, A lies 4800 to the right of N and 250 below it; B lies 300 to the
    // left at the same height.
    const Vector2 A =
        N + Vector2{float(engine::Screen::width()) * kBossNameStartWidths, kBossNameSwoop.y};
    const Vector2 B = N + kBossNameSwoop;
    // Looks the label up on each call, so a destroyed name is passed over instead of written to.
    auto placeName = [&](Vector2 at, Vector3 scale) {
        if (engine::RectTransform* rt = Rect(self->bossName.get())) {
            rt->SetAnchoredPosition(at);
            rt->transform().SetLocalScale(scale);
        }
    };
    placeName(A, L);
    // The bar stays hidden until step 16, while the name already moves.
    SetActive(self->bossHealthbarBase, false);

    // 4
    engine::Camera* camera = MainCamera(game.get());
    // A copy of the settings, so the steps below do not depend on the component still existing.
    std::vector<CameraZoomSettings> steps;
    if (Vehicle* v = vehicle())
        if (auto* intro = v->gameObject()->GetComponentInChildren<BossIntroSettings>(true))
            steps = intro->settings;
    if (steps.empty())
        steps.push_back(
            {engine::Ref<engine::GameObject>(FollowPoint(vehicle())), Size(camera), 0.5f});
    // The sizes before any zoom; step 15 blends back to them. The background camera goes to half
    // its size whatever the steps ask of the main one.
    const float Z0 = Size(camera);
    const float G0 = Size(game ? game->backgroundCamera.get() : nullptr);
    const float GT = G0 * 0.5f;

    // 5
    while (!vehicle() || !game || !game->playerTankContainer) co_await engine::NextFrame();

    // 6
    vehicle()->SetHealthBar(self->bossHealthbar.get(), self->bossHealthbarBase.get(), true);
    // Hides the bar once more now that the vehicle has been given it, so it cannot show before
    // step 16.
    SetActive(self->bossHealthbarBase, false);
    game->playerTankContainer->SetSpeed(0, 0);
    co_await engine::WaitForSecondsRealtime(kBossFirstWait);

    // 7
    SetActive(self->coinsContainer, false);
    // Holds the values to put back and writes them once. Step 14 calls it directly; if the
    // coroutine is destroyed earlier, the destructor does the same work. `armed` turns the second
    // call into nothing, so the destructor at the normal end cannot overwrite a time scale set
    // after step 14.
    struct Restore {
        engine::Ref<TankGame> game;
        float T0, F0;
        bool armed = true;
        void operator()() {
            if (!armed) return;
            armed = false;
            engine::Time::SetTimeScale(T0);
            engine::Time::SetFixedDeltaTime(F0);
            AudioManager::SetGameAudioTo(AudioManager::kNormalDecibels);
            if (TankGame* g = game.get()) g->arenaIntroCamera = false;
        }
        ~Restore() { (*this)(); }
    } restore{game, engine::Time::timeScale(), engine::Time::fixedDeltaTime()};
    // The slowed values are half the originals: a scale of 1 with a step of 0.02 becomes 0.5 with
    // 0.01.
    const float T0 = restore.T0, F0 = restore.F0, TT = T0 * 0.5f, FT = F0 * 0.5f;
    // Stays set for as long as this routine moves the rig itself; `restore` clears it.
    if (game) game->arenaIntroCamera = true;
    AudioManager::SetGameAudioTo(AudioManager::kSilentDecibels);

    // The camera rig carries the main camera: moving it is moving the camera,
    // and the battle takes it up from there afterwards.
    auto rig = [&]() -> engine::Transform* {
        // Asked again on each use, because battle and rig can vanish during a wait. Null makes
        // moveRig do nothing.
        return game && game->cameraContainer ? &game->cameraContainer->transform() : nullptr;
    };
    auto rigAt = [&]() -> Vector2 {
        engine::Transform* r = rig();
        return r ? Vector2{r->position().x, r->position().y} : Vector2{};
    };
    // Begins at the rig's own place, so a first step without a target leaves the camera where it
    // is.
    Vector2 lastTarget = rigAt();
    auto targetAt = [&](const CameraZoomSettings& step) -> Vector2 {
        // A target destroyed meanwhile holds its last place.
        if (step.target)
            lastTarget = {step.target->transform().position().x,
                          step.target->transform().position().y};
        return lastTarget;
    };
    // Blends x and y only; the rig keeps its depth.
    auto moveRig = [&](Vector2 from, Vector2 to, float c) {
        if (engine::Transform* r = rig()) {
            const Vector2 at = Blend(from, to, c);
            r->SetPosition({at.x, at.y, r->position().z});
        }
    };
    // Real seconds of one physics step at the present scale.
    auto realStep = [] {
        // A step of 0.02 at scale 1 takes 0.02 real seconds, and so does 0.01 at scale 0.5. Scale
        // 0 returns 0, which tells the loops below that no physics step will come to wake them.
        const float scale = engine::Time::timeScale();
        return scale > 0 ? engine::Time::fixedDeltaTime() / scale : 0.0f;
    };

    // 8
    for (const CameraZoomSettings& step : steps) {
        // a
        engine::Time::SetTimeScale(T0);
        // The step before left both values halved, so each step travels at full speed and slows
        // down anew: with two steps the scale runs 1, 0.5, 1, 0.5.
        engine::Time::SetFixedDeltaTime(F0);
        Vector2 from = rigAt();
        float size = Size(MainCamera(game.get()));
        const float background = Size(game ? game->backgroundCamera.get() : nullptr);
        if (step.target) lastTarget = targetAt(step);
        // b
        for (float t = 0; t < kBossTravel;) {
            const float c = Eval(Ease::easeOutCirc, t / kBossTravel);
            // The target is read again each pass, so the camera closes in on a boss that moves.
            moveRig(from, targetAt(step), c);
            SetSize(MainCamera(game.get()), Blend(size, step.zoom, c));
            SetSize(game ? game->backgroundCamera.get() : nullptr, Blend(background, GT, c));
            const float dt = realStep();
            if (dt > 0) {
                co_await engine::WaitForFixedUpdate();
                t += dt;
            } else {  // a stopped battle: count real frames instead
                co_await engine::NextFrame();
                t += engine::Time::unscaledDeltaTime();
            }
        }
        // c
        from = rigAt();
        // Measured again because the travel loop ends before its fraction reaches 1; starting from
        // the real size avoids a jump.
        size = Size(MainCamera(game.get()));
        // d
        const float hold = step.time > 0 ? step.time : 0.5f;
        // `hold` is above zero here: a step without a time gets half a second, as otherwise this
        // loop and the slowdown in it would be skipped.
        for (float t = 0; t < hold;) {
            const float c = Eval(Ease::easeOutCirc, t / hold);
            moveRig(from, targetAt(step), c);
            SetSize(MainCamera(game.get()), Blend(size, step.zoom, c));
            // Scale and physics step shrink by the same factor, so physics keeps its rate in real
            // time: halfway, 0.75 and 0.015 still make 0.02 real seconds per step.
            engine::Time::SetTimeScale(Blend(T0, TT, c));
            engine::Time::SetFixedDeltaTime(Blend(F0, FT, c));
            const float dt = realStep();
            if (dt > 0) {
                co_await engine::WaitForFixedUpdate();
                t += dt;
            } else {
                co_await engine::NextFrame();
                t += engine::Time::unscaledDeltaTime();
            }
        }
    }
    const CameraZoomSettings& last = steps.back();

    // 9
    engine::Time::SetTimeScale(0);

    // 10
    for (float t = 0; t < kBossSwoop; t += engine::Time::unscaledDeltaTime()) {
        // Moves from A to B at the large scale. The time scale is 0 here, so the loop has to count
        // unscaled time.
        placeName(Blend(A, B, Eval(Ease::easeInOutCirc, t / kBossSwoop)), L);
        co_await engine::NextFrame();
    }

    // 11
    co_await engine::WaitForSecondsRealtime(kBossFrozen);

    // 12 (step and scale both start at 0: no physics step runs until they grow)
    {
        // Starts from where the view really stands, which can be a little short of the last step's
        // target and zoom.
        const Vector2 from = rigAt();
        const float size = Size(MainCamera(game.get()));
        for (float t = 0; t < kBossResume; t += engine::Time::unscaledDeltaTime()) {
            const float l = Eval(Ease::easeInOutCirc, t / kBossResume);
            engine::Time::SetTimeScale(Blend(0, TT, l));
            // Grows in proportion to the scale, so real time per physics step is the same as
            // before the freeze.
            engine::Time::SetFixedDeltaTime(Blend(0, FT, l));
            moveRig(from, targetAt(last), l);
            SetSize(MainCamera(game.get()), Blend(size, last.zoom, l));
            co_await engine::NextFrame();
        }
        // The loop stops short of its end, so the exact slowed values are set here for step 13.
        engine::Time::SetTimeScale(TT);
        engine::Time::SetFixedDeltaTime(FT);
    }

    // 13
    for (float t = 0; t < kBossSwoop; t += engine::Time::unscaledDeltaTime()) {
        // Place and scale share one eased fraction, so the name reaches its normal size as it
        // arrives at O. The battle runs at half speed meanwhile.
        const float c = Eval(Ease::easeInOutCirc, t / kBossSwoop);
        placeName(Blend(B, O, c),
                  Vector3{Blend(L.x, Q.x, c), Blend(L.y, Q.y, c), Blend(L.z, Q.z, c)});
        co_await engine::NextFrame();
    }

    // 14
    if (game) {
        // The camera stays with the boss through the zoom back, and step 16 hands it to the
        // player. If the boss's vehicle is gone, the player is followed at once.
        engine::GameObject* follow = FollowPoint(vehicle());
        if (!follow)
            follow = game->playerTankContainer ? game->playerTankContainer->gameObject() : nullptr;
        game->cameraFollowTransform = follow;
    }
    // Called before the zoom back, so the battle already runs at its old speed and with sound
    // during the last steps.
    restore();

    // 15
    for (float t = 0; t < kBossZoomBack; t += engine::Time::unscaledDeltaTime()) {
        const float c = Eval(Ease::easeOutCirc, t / kBossZoomBack);
        // Starts from the last step's zoom, where the main camera was left, and leads back to the
        // size read in step 4.
        SetSize(MainCamera(game.get()), Blend(last.zoom, Z0, c));
        SetSize(game ? game->backgroundCamera.get() : nullptr, Blend(GT, G0, c));
        co_await engine::NextFrame();
    }
    // The blend ends just short of its goal. Setting both sizes exactly keeps the remainder from
    // staying for the rest of the battle.
    SetSize(MainCamera(game.get()), Z0);
    SetSize(game ? game->backgroundCamera.get() : nullptr, G0);
    co_await engine::WaitForSecondsRealtime(kBossSettle);

    // 16
    SetActive(self->otherThanBossContainer, true);
    SetActive(self->bossHealthbarBase, true);
    // The base has just become visible, so the fill is emptied in the same frame and the bar first
    // appears at 0.
    if (self->bossHealthbar)
        if (auto* image = self->bossHealthbar->GetComponent<engine::Image>())
            image->SetFillAmount(0);
    // Corrects the last blended frame, so the name stands exactly at its original place and scale.
    placeName(O, Q);
    if (game)
        if (TankContainer* player = game->playerTankContainer.get())
            game->cameraFollowTransform = FollowPoint(player);
    // Unlike after the arena introduction, pausing and the coin counter come back here. This is
    // reached only when the routine runs to its end, since `restore` does not cover them.
    self->pauseBlocked = false;
    SetActive(self->coinsContainer, true);
}

}  // namespace game
