#include "battle/modes/event_mode.h"

namespace game {

engine::Routine EventMode::Play(TankGame* self) const {
    return Clock(self);
}

}  // namespace game
