/*
 * Holds one shared override of the usable screen rectangle and, while none is set, answers with
 * the current screen size.
 */
#include "engine/ui/safe_area.h"

#include "engine/screen.h"

namespace engine {

namespace {
std::optional<Rect>& Reported() {
    static std::optional<Rect> area;
    return area;
}
}  // namespace

Rect SafeArea::Get() {
    if (Reported()) return *Reported();
    return {0, 0, float(Screen::width()), float(Screen::height())};
}

void SafeArea::Set(std::optional<Rect> area) {
    Reported() = area;
}

}  // namespace engine
