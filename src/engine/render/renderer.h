#pragma once
// Base of everything drawn in the world. A renderer is drawn by every camera
// whose culling mask holds its object's layer, in sorting order: sorting layer,
// then order in layer (both taken from the nearest enabled SortingGroup above
// it when there is one, which keeps the group's renderers together), then
// depth (larger z further back), then age.
//
// Subclasses overriding OnEnable/OnDisable must call the base versions, which
// add the renderer to the drawing list and take it out.
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <string>

#include "engine/math_types.h"
#include "engine/object.h"

namespace engine {

class Camera;
class RenderSystem;
class SortingGroup;

// What a renderer draws with: the camera and its world -> device-pixel map.
struct RenderContext {
    const Camera* camera = nullptr;
    Transform::Affine worldToDevice;  // world units -> SDL pixels (y down)
    float pixelsPerUnit = 1;          // device pixels per world unit
    Rect viewWorld;                   // the camera's world bounds

    Vector2 ToDevice(Vector2 world) const { return worldToDevice.Apply(world); }
};

class Renderer : public Component {
  public:
    ~Renderer() override;

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) {
        sortingLayerName_ = std::move(name);
        layerValueVersion_ = 0;
    }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // The layer's place in the drawing order (0 = back).
    int sortingLayerValue() const;

    // Draws through Graphics::SubmitDevice.
    virtual void Render(const RenderContext& context) = 0;
    // World-space bounds for culling; false means "always draw".
    virtual bool WorldBounds(Rect& out) const { return false; }

    void OnEnable() override;
    void OnDisable() override;

    // Engine internal: order of first registration, the last tie-breaker.
    uint64_t sequence() const { return sequence_; }
    void SetSequence(uint64_t s) { sequence_ = s; }

  private:
    friend class RenderSystem;

    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    uint64_t sequence_ = 0;
    // The name resolved, and the layer list's version it was resolved for
    // (every renderer asks every frame).
    mutable int layerValue_ = 0;
    mutable unsigned layerValueVersion_ = 0;
    // Where the drawing walk last found this renderer's group: the objects
    // from its own up to the group's (or to the root without one). Good
    // while no group anywhere has come or gone (SortingGroup::epoch) and the
    // objects still hang together that way.
    struct GroupLookup {
        static constexpr int kMaxDepth = 8;
        unsigned epoch = 0;
        int depth = 0;
        GameObject* chain[kMaxDepth];
        SortingGroup* group = nullptr;
    };
    GroupLookup groupLookup_;
};

// Draws every renderer below it as one unit at its own layer and order;
// inside the group the renderers keep their own sorting.
class SortingGroup : public Component {
  public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) {
        sortingLayerName_ = std::move(name);
        layerValueVersion_ = 0;
    }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // The layer's place in the drawing order (0 = back).
    int sortingLayerValue() const;

    // Engine internal: order of first use, the tie-breaker between units.
    uint64_t sequence() const { return sequence_; }
    void SetSequence(uint64_t s) { sequence_ = s; }
    // Engine internal: changes whenever a group starts or stops counting.
    static unsigned epoch();

    ~SortingGroup() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    uint64_t sequence_ = 0;
    mutable int layerValue_ = 0;
    mutable unsigned layerValueVersion_ = 0;
};

// Helpers for renderers; inline, as every vertex of a frame goes through them.
inline SDL_Color ToDeviceColor(Color color) {
    auto ch = [](float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<Uint8>(v * 255.0f + 0.5f);
    };
    return {ch(color.r), ch(color.g), ch(color.b), ch(color.a)};
}
inline SDL_Vertex MakeDeviceVertex(Vector2 device, SDL_Color color, Vector2 uv) {
    return {{device.x, device.y}, color, {uv.x, uv.y}};
}
inline SDL_Vertex MakeDeviceVertex(Vector2 device, Color color, Vector2 uv) {
    return MakeDeviceVertex(device, ToDeviceColor(color), uv);
}

}  // namespace engine
