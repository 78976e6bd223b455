#pragma once
// A burst of sparks thrown out from the middle of its rectangle, slowing and
// fading as they fly (game time): the chest bursting open, the shine behind a
// newly unlocked tank.
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
class UiNode;
}  // namespace engine

namespace game {

class RewardBurst : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Image>> sparks;
    float duration = 0.9f;
    float minSpeed = 450, maxSpeed = 1100;  // canvas units per second
    engine::Color color = engine::Color::white();

    // Throws every spark again from the middle.
    void Play();
    bool isPlaying() const { return run_.IsRunning(); }
    void OnDisable() override;

  private:
    static engine::Routine Run(engine::Ref<RewardBurst> self);
    void HideSparks();
    std::vector<engine::Vector2> velocity_;
    engine::Coroutine run_;
};

// A burst of `count` sparks under `parent`, filling it.
RewardBurst* BuildRewardBurst(engine::UiNode parent, const char* name, engine::Color color,
                              int count);

}  // namespace game
