#pragma once
// The system that steps every tween once per frame (see tween.h for the rules).
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

struct TweenState {
    Ref<Object> target;
    const Object* targetKey = nullptr;  // for Kill: compared, never dereferenced
    const Object* ownerKey = nullptr;   // the game object of a component target
    bool bound = false;

    double duration = 0;
    double delay = 0;
    double elapsed = 0;  // within the current cycle
    Ease ease = Ease::linear;
    EaseParams params;
    int cycles = 1;  // -1: forever
    int cycle = 0;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool started = false;
    bool finished = false;

    std::function<void()> begin;
    std::function<void(float)> apply;
    std::function<void()> onStart;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
};

class TweenSystem : public System {
  public:
    void OnInput() override { Step(); }

    std::shared_ptr<TweenState> Add(Object* target, float duration);
    // Advances every tween by its clock's frame time.
    void Step();
    int Kill(const Object* target, bool complete);
    void KillAll();
    bool IsTweening(const Object* target) const;
    int Count() const;

    // Ends one tween (see TweenHandle::Kill).
    static void Finish(TweenState& s, bool complete);

  private:
    void Advance(TweenState& s, double dt);

    std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace engine
