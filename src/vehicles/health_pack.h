#pragma once
// A falling box of repairs: the first tank of either side that it touches is
// healed by `percentage` of its full health over a second (the battle's
// healing, with its sound and sparkles); a wrench rises over the healed tank,
// turns twice and fades, and the box then disappears. Left by a boss killed
// in Classic, and dropped by the repair-kit booster.
#include "engine/object.h"
#include "engine/routine.h"

namespace game {

class TankContainer;

class HealthPack : public engine::Component {
  public:
    // Seconds the emptied box stays before it is removed.
    static constexpr float kRemoveAfter = 5.5f;

    float percentage = 0.2f;
    engine::Ref<TankContainer> target;  // the tank healed, once picked up
    engine::Ref<engine::GameObject> wrench;
    static constexpr float kWrenchRise = 3;
    static constexpr float kWrenchRemoveAfter = 5;

    // A pack object under `parent`, inactive: a dynamic body, a box collider,
    // its sprite and this component.
    static engine::GameObject* Build(engine::GameObject* parent);

    bool pickedUp() const { return pickedUp_; }

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

  private:
    // Holds the wrench over the target; ends when the target, the wrench or
    // the pack has gone, taking only their own tweens along.
    static engine::Routine Move(HealthPack* self);
    bool pickedUp_ = false;
};

}  // namespace game
