#pragma once
// A coin of the coin rows the spawn director lays out. The player's tank
// picks it up by driving through it: one coin flies to the in-battle counter
// and is added to the match and the profile, and the coin goes. Anything
// else passing through (enemies, wrecks, shells) leaves it where it is.
#include "engine/object.h"

namespace game {

class Coin : public engine::Component {
  public:
    static constexpr float kRadius = 0.24f;

    // A coin object under `parent`, inactive: its sprite, a trigger circle
    // and this component.
    static engine::GameObject* Build(engine::GameObject* parent);

    bool collected() const { return collected_; }

    void OnTriggerEnter2D(engine::Collider2D* other) override;

  private:
    // Destruction waits for the end of the frame, and a tank touches the coin
    // with several colliders at once (hull, wheels): it pays only once.
    bool collected_ = false;
};

}  // namespace game
