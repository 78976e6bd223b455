#pragma once
// The part of the screen not covered by notches or rounded corners, in
// pixels from the bottom-left. On the desktop it is the whole window; a
// platform (or a test) may report another.
#include <optional>

#include "engine/math_types.h"

namespace engine {

class SafeArea {
  public:
    static Rect Get();
    // Reports a safe area; nullopt goes back to the whole screen.
    static void Set(std::optional<Rect> area);
};

}  // namespace engine
