#pragma once
// Flies earned coins, gems and stars as a stream of small icons along random
// curved paths from where they were earned to the counter that totals them,
// calling back as each icon lands. Flights run on real time, so they go on
// while the game is paused. Points are given in viewport coordinates (0..1
// across the screen); icons are drawn on the controller's canvas.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween/spline.h"

namespace engine {
class AudioSource;
class Canvas;
class Image;
class Sprite;
}  // namespace engine

namespace game {

struct AnimatedCurrencySettings {
    std::function<void(int)> onLeave;
    std::function<void(int)> onArrive;
    int count = 0;
    int countPerSprite = 1;
    std::string audioName;
    std::shared_ptr<engine::Sprite> icon;
    engine::Vector3 fromViewportSpace;
    engine::Vector3 toViewportSpace;
};

class AnimatedCurrencyController : public engine::Component {
  public:
    static constexpr float kFlightTime = 1.25f;
    static constexpr float kDepartureGap = 0.01f;

    struct AnimatedCurrency {
        std::function<void(int)> onLeave;
        std::function<void(int)> onArrive;
        engine::Ref<engine::Image> image;
        float time = 0;
        engine::Spline spline;
        int value = 0;
        std::string audioName;
    };

    static AnimatedCurrencyController* instance() { return instance_.get(); }

    std::shared_ptr<engine::Sprite> coinSprite, gemSprite, silverStarSprite, goldenStarSprite;
    std::vector<engine::Ref<engine::AudioSource>> sounds;
    std::vector<engine::Ref<engine::Image>> animatedCurrencyImages;
    // Radius of the random bend of each path, as a share of the screen height.
    float bendRadius = 0.25f;

    using Tick = std::function<void(int)>;
    static void AnimateCoins(int count, engine::Vector3 fromViewportSpace,
                             engine::Vector3 toViewportSpace, int countPerSprite, Tick onLeaveTick,
                             Tick onArriveTick, bool departureSound);
    static void AnimateGems(int count, engine::Vector3 fromViewportSpace,
                            engine::Vector3 toViewportSpace, int countPerSprite, Tick onLeaveTick,
                            Tick onArriveTick);
    static void AnimateSilverStars(int count, engine::Vector3 fromViewportSpace,
                                   engine::Vector3 toViewportSpace, int countPerSprite,
                                   Tick onLeaveTick, Tick onArriveTick);
    static void AnimateGoldenStars(int count, engine::Vector3 fromViewportSpace,
                                   engine::Vector3 toViewportSpace, int countPerSprite,
                                   Tick onLeaveTick, Tick onArriveTick);
    static void CancelAllAnimations();

    void AnimateCurrencies(const AnimatedCurrencySettings& settings);
    void TryPlayAudio(const std::string& audioName);
    // One frame of the flights by `realDelta` seconds (the routine's step).
    void Step(float realDelta);

    int freeCount() const { return int(free_.size()); }
    int inFlightCount() const { return int(inFlight_.size()); }
    const std::vector<AnimatedCurrency*>& inFlight() const { return inFlight_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    static engine::Routine AnimateRoutine(AnimatedCurrencyController* self);
    static void PlayStart(const char* name, engine::Vector3 fromViewport);
    engine::Vector3 ViewportToWorld(engine::Vector3 v) const;

    std::vector<AnimatedCurrency> pool_;
    std::vector<AnimatedCurrency*> free_;
    std::vector<AnimatedCurrency*> inFlight_;  // newest first
    engine::Coroutine animateRoutine_;
    bool running_ = false;
    static inline engine::Ref<AnimatedCurrencyController> instance_;
};

}  // namespace game
