#pragma once
// A remnant of further reporting: it only becomes the instance, and nothing
// calls even that.
#include "core/manager.h"

namespace game {

class AnalyticsManagerV2 : public Manager<AnalyticsManagerV2> {
  public:
    void Initialize() { SetInstance(this); }
};

}  // namespace game
