/*
 * Turns an amount into a stream of icons that fly along random curves and report their share of it
 * as they land. The static Animate calls fill a settings record through Launch, and
 * AnimateCurrencies moves entries from free_ to inFlight_. A coroutine runs Step once a frame,
 * which ages the flights, places their icons and returns finished ones to free_. Both lists point
 * into pool_, which OnEnable builds, so nothing can fly before the controller has been enabled.
 */
#include "ui/animated_currency_controller.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui/audio_map.h"

namespace game {

using engine::Vector3;

namespace {
void Launch(const char* startSound, bool playStart, int count, Vector3 from, Vector3 to,
            int perSprite, AnimatedCurrencyController::Tick onLeave,
            AnimatedCurrencyController::Tick onArrive,
            std::shared_ptr<engine::Sprite> AnimatedCurrencyController::*icon, const char* landing);
}  // namespace

void AnimatedCurrencyController::PlayStart(const char* name, Vector3 fromViewport) {
    auto* map = AudioMap::instance();
    if (!map) return;
    AudioMap::PlayClipAt(name, fromViewport, map->uiMixerGroup(), 0);
}

namespace {
// The icon comes as a pointer to member because the static callers name a sprite before the live
// controller is known. With no controller the launch ends early and neither callback runs, so
// callers cannot count on onArrive to credit the amount.
void Launch(const char* startSound, bool playStart, int count, Vector3 from, Vector3 to,
            int perSprite, AnimatedCurrencyController::Tick onLeave,
            AnimatedCurrencyController::Tick onArrive,
            std::shared_ptr<engine::Sprite> AnimatedCurrencyController::*icon,
            const char* landing) {
    auto* self = AnimatedCurrencyController::instance();
    if (!self) return;
    if (playStart) {
        auto* map = AudioMap::instance();
        if (map) AudioMap::PlayClipAt(startSound, from, map->uiMixerGroup(), 0);
    }
    AnimatedCurrencySettings s;
    s.onLeave = std::move(onLeave);
    s.onArrive = std::move(onArrive);
    s.count = count;
    s.countPerSprite = perSprite;
    s.audioName = landing;
    s.icon = self->*icon;
    s.fromViewportSpace = from;
    s.toViewportSpace = to;
    self->AnimateCurrencies(s);
}
}  // namespace

void AnimatedCurrencyController::AnimateCoins(int count, Vector3 from, Vector3 to,
                                              int countPerSprite, Tick onLeaveTick,
                                              Tick onArriveTick, bool departureSound) {
    Launch("coinDeparture", departureSound, count, from, to, countPerSprite, std::move(onLeaveTick),
           std::move(onArriveTick), &AnimatedCurrencyController::coinSprite, "coinroll");
}

void AnimatedCurrencyController::AnimateGems(int count, Vector3 from, Vector3 to,
                                             int countPerSprite, Tick onLeaveTick,
                                             Tick onArriveTick) {
    Launch("gemCollect", true, count, from, to, countPerSprite, std::move(onLeaveTick),
           std::move(onArriveTick), &AnimatedCurrencyController::gemSprite, "gemroll");
}

void AnimatedCurrencyController::AnimateSilverStars(int count, Vector3 from, Vector3 to,
                                                    int countPerSprite, Tick onLeaveTick,
                                                    Tick onArriveTick) {
    Launch("starCollect", true, count, from, to, countPerSprite, std::move(onLeaveTick),
           std::move(onArriveTick), &AnimatedCurrencyController::silverStarSprite, "starCollected");
}

void AnimatedCurrencyController::AnimateGoldenStars(int count, Vector3 from, Vector3 to,
                                                    int countPerSprite, Tick onLeaveTick,
                                                    Tick onArriveTick) {
    Launch("starCollect", true, count, from, to, countPerSprite, std::move(onLeaveTick),
           std::move(onArriveTick), &AnimatedCurrencyController::goldenStarSprite, "starCollected");
}

void AnimatedCurrencyController::CancelAllAnimations() {
    auto* self = instance();
    if (!self) return;
    // Cancelled icons go back to free_ without onArrive, so their values are not reported. If this
    // happens during Step, the loop there notices that the entry has left inFlight_.
    for (auto* a : self->inFlight_) {
        if (a->image) a->image->gameObject()->SetActive(false);
        self->free_.push_back(a);
    }
    self->inFlight_.clear();
}

Vector3 AnimatedCurrencyController::ViewportToWorld(Vector3 v) const {
    engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    float w = canvas ? float(canvas->pixelWidth()) : float(engine::Screen::width());
    float h = canvas ? float(canvas->pixelHeight()) : float(engine::Screen::height());
    return {v.x * w, v.y * h, 0};
}

void AnimatedCurrencyController::AnimateCurrencies(const AnimatedCurrencySettings& s) {
    if (free_.empty()) return;
    Vector3 start = ViewportToWorld(s.fromViewportSpace);
    Vector3 target = ViewportToWorld(s.toViewportSpace);
    Vector3 d{start.x - target.x, start.y - target.y, 0};
    if (s.countPerSprite <= 0) return;
    // Whole division: 10 coins at 3 per icon make 3 icons. An amount below one icon's worth gives
    // 0 and returns without a flight or a callback.
    int n = s.count / s.countPerSprite;
    if (n <= 0) return;
    engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    float h = canvas ? float(canvas->pixelHeight()) : float(engine::Screen::height());
    float radius = bendRadius * h;
    auto inCircle = [radius] {
        // Rejection keeps the points uniform over the disc.
        for (;;) {
            float x = engine::Random::Range(-1.0f, 1.0f), y = engine::Random::Range(-1.0f, 1.0f);
            if (x * x + y * y <= 1) return Vector3{x * radius, y * radius, 0};
        }
    };
    for (int i = 0; i < n; ++i) {
        if (free_.empty()) break;
        Vector3 r1 = inCircle(), r2 = inCircle();
        // The vector d points from target to start, so before the random offset both bend points
        // lie behind the start: with start.x 100 and target.x 600, d.x is -500 and they sit at 0
        // and 75. This pulls the path away from the target first.
        std::vector<Vector3> pts{start,
                                 start,
                                 {start.x + r1.x + 0.2f * d.x, start.y + r1.y + 0.2f * d.y, 0},
                                 {start.x + r2.x + 0.05f * d.x, start.y + r2.y + 0.05f * d.y, 0},
                                 target,
                                 target};
        // Read before the pop, so it marks the last free icon, which takes the whole rest of the
        // amount: 10 coins at 3 each with two icons free fly as 3 and 7. With enough icons they
        // fly as 3, 3 and 4, so the values add up to count either way.
        bool last = free_.size() == 1;
        AnimatedCurrency* a = free_.back();
        free_.pop_back();
        if (a->image) {
            a->image->SetSprite(s.icon);
            if (s.icon) a->image->SetNativeSize();
            a->image->gameObject()->SetActive(false);
        }
        a->onLeave = s.onLeave;
        a->onArrive = s.onArrive;
        a->spline = engine::Spline(std::move(pts));
        // A negative time is a wait: the icon with i = 5 starts at -0.05 and stays hidden until
        // its time has passed zero.
        a->time = -kDepartureGap * float(i);
        a->audioName = s.audioName;
        if (last)
            a->value = s.count - i * s.countPerSprite;
        else
            a->value = i == n - 1 ? s.count - (n - 1) * s.countPerSprite : s.countPerSprite;
        inFlight_.insert(inFlight_.begin(), a);
        if (last) break;
    }
}

void AnimatedCurrencyController::TryPlayAudio(const std::string& audioName) {
    // The first idle source plays the clip. When all are busy the sound is dropped, so the size of
    // this list limits how many overlap.
    for (const auto& src : sounds) {
        if (!src || src->isPlaying()) continue;
        AudioMap::PlayClip(AudioMap::instance() ? (*AudioMap::instance())[audioName] : std::nullopt,
                           src.get());
        return;
    }
}

void AnimatedCurrencyController::Step(float dt) {
    // Callbacks may cancel or launch flights, which changes inFlight_, so the loop walks a copy.
    // The lookup below skips an entry that was removed in the meantime.
    auto snapshot = inFlight_;
    for (auto* a : snapshot) {
        if (std::find(inFlight_.begin(), inFlight_.end(), a) == inFlight_.end()) continue;
        if (a->time > 0) {
            if (a->onLeave) a->onLeave(a->value);
            if (a->image) a->image->gameObject()->SetActive(true);
            if (a->time > kFlightTime) {
                inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), a));
                free_.push_back(a);
                if (a->image) a->image->gameObject()->SetActive(false);
                // The entry is already free, so the callback may launch new flights that overwrite
                // it. Calling a copy keeps the running function from being replaced under itself.
                auto arrive = a->onArrive;
                int value = a->value;
                if (arrive) arrive(value);
                TryPlayAudio(a->audioName);
            } else if (a->image) {
                Vector3 p = a->spline.Point(a->time / kFlightTime);
                a->image->rectTransform()->SetPosition({p.x, p.y});
            }
        } else if (a->time + dt > 0) {
            // The one step in which time crosses zero plays the departure sound: with dt 0.016, a
            // time of -0.004 becomes 0.012. The icon appears in the next step.
            TryPlayAudio(a->audioName);
        }
        a->time += dt;
    }
}

engine::Routine AnimatedCurrencyController::AnimateRoutine(AnimatedCurrencyController* self) {
    for (;;) {
        co_await engine::NextFrame();
        self->Step(engine::Time::unscaledDeltaTime());
    }
}

void AnimatedCurrencyController::OnEnable() {
    instance_ = this;
    if (running_) return;
    // The pool is refilled on every activation: a routine stopped by a
    // deactivation would otherwise leave icons frozen in the air.
    pool_.assign(animatedCurrencyImages.size(), {});
    free_.clear();
    inFlight_.clear();
    for (size_t i = 0; i < pool_.size(); ++i) {
        pool_[i].image = animatedCurrencyImages[i];
        if (pool_[i].image) pool_[i].image->gameObject()->SetActive(false);
        // Both lists hold raw pointers into pool_, so pool_ must keep its size until they are
        // cleared again.
        free_.push_back(&pool_[i]);
    }
    running_ = true;
    animateRoutine_ = StartCoroutine(AnimateRoutine(this));
}

void AnimatedCurrencyController::OnDisable() {
    running_ = false;
    // The lists keep their entries until the next OnEnable rebuilds them, and flights dropped that
    // way do not call onArrive.
    for (auto* a : inFlight_)
        if (a->image) a->image->gameObject()->SetActive(false);
}

void AnimatedCurrencyController::OnDestroy() {
    // A controller enabled later may have taken over instance_, and it must stay registered when
    // this one goes.
    if (instance_.get() == this) instance_.Reset();
}

}  // namespace game
