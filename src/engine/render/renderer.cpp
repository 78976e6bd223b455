/*
 * Keeps renderers registered with the RenderSystem while they are enabled, and caches where a
 * sorting layer's name falls in the drawing order. Renderers and groups resolve names through the
 * same helper, which asks SortingLayer again once its version has moved. Groups share one epoch
 * counter, raised as they come and go, so that group lookups held by renderers can be told to be
 * outdated.
 */
#include "engine/render/renderer.h"

#include <SDL2/SDL.h>

#include "engine/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layer.h"

namespace engine {

Renderer::~Renderer() {
    // A renderer destroyed without OnDisable (its engine already gone) leaves no trace.
    if (Engine* e = Engine::TryCurrent())
        if (auto* rs = e->FindSystem<RenderSystem>()) rs->RemoveRenderer(this);
}

namespace {

int LayerValue(const std::string& name, int& value, unsigned& version) {
    unsigned now = SortingLayer::version();
    // SetSortingLayerName stores version 0 and the list's versions start at 1, so a renamed layer
    // is resolved again here.
    if (version != now) {
        value = SortingLayer::GetLayerValueFromName(name);
        version = now;
    }
    return value;
}

}  // namespace

int Renderer::sortingLayerValue() const {
    return LayerValue(sortingLayerName_, layerValue_, layerValueVersion_);
}

namespace {
// Starts above 0, the epoch a new or reset GroupLookup holds.
unsigned groupEpoch = 1;
}

unsigned SortingGroup::epoch() {
    return groupEpoch;
}
SortingGroup::~SortingGroup() {
    ++groupEpoch;
}
void SortingGroup::OnEnable() {
    ++groupEpoch;
}
void SortingGroup::OnDisable() {
    ++groupEpoch;
}
void SortingGroup::OnDestroy() {
    ++groupEpoch;
}

int SortingGroup::sortingLayerValue() const {
    return LayerValue(sortingLayerName_, layerValue_, layerValueVersion_);
}

void Renderer::OnEnable() {
    // Its objects may have been moved or regrouped while it was off.
    groupLookup_.epoch = 0;
    Engine::Current().GetSystem<RenderSystem>().AddRenderer(this);
}

void Renderer::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* rs = e->FindSystem<RenderSystem>()) rs->RemoveRenderer(this);
}

}  // namespace engine
