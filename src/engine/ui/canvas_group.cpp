#include "engine/ui/canvas_group.h"

namespace engine {

CanvasGroup::Effect CanvasGroup::Combined(const GameObject* obj) {
    // Collected upwards; a group that ignores its parents ends the climb.
    Effect e;
    for (const GameObject* o = obj; o; o = o->parent()) {
        bool stop = false;
        o->ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
            if (!g->enabled()) return true;
            e.alpha *= g->alpha();
            e.interactable = e.interactable && g->interactable();
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts();
            stop = stop || g->ignoreParentGroups();
            return true;
        });
        if (stop) break;
    }
    return e;
}

}  // namespace engine
