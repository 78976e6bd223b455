#pragma once
// Plays a named sound when its object lands on the ground (a crew figure's
// body hitting the hill), at most once every timeLimit seconds of game time.
// Contacts with anything not on the physics layer "Ground" are ignored.
#include <string>

#include "engine/object.h"

namespace game {

class PlayOnCollision : public engine::Component {
  public:
    PlayOnCollision() = default;
    explicit PlayOnCollision(std::string audioName) : audioName(std::move(audioName)) {}

    // Seconds of game time between two sounds.
    static inline float timeLimit = 0.5f;

    std::string audioName;
    // Game time before which it stays quiet.
    float nextTime = 0;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
