#pragma once
// Which contacts and query results count: by the other collider's layer and by
// whether triggers take part.
#include "engine/physics/layer_mask.h"

namespace engine {

struct ContactFilter2D {
    // When false, other colliders that are triggers are left out of touch
    // tests and results.
    bool useTriggers = false;
    // When false, every layer counts and `layerMask` is ignored.
    bool useLayerMask = false;
    LayerMask layerMask = ~0;

    // Everything counts, triggers included.
    static ContactFilter2D NoFilter() { return {true, false, ~0}; }
    ContactFilter2D& SetLayerMask(LayerMask mask) {
        layerMask = mask;
        useLayerMask = true;
        return *this;
    }
    bool IsFilteringLayerMask(int layer) const {
        return useLayerMask && (layer < 0 || layer >= 32 ||
                                (static_cast<unsigned>(layerMask.value) & (1u << layer)) == 0);
    }
};

}  // namespace engine
