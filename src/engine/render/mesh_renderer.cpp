/*
 * Draws a mesh through two caches: the cut triangles, and the device vertices made from them with
 * the current matrix and tint. Render must call split() before it tests the vertices, because a
 * new cut is what marks them stale. When nothing has changed, the stored buffers are submitted
 * again as they are.
 */
#include "engine/render/mesh_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/render/graphics.h"

namespace engine {

const SplitMesh& MeshRenderer::split() {
    // The pointer is compared as well because two meshes can have the same version number.
    // Versions start at 1, so a cached 0 forces a new cut.
    if (cachedVersion_ != mesh_->version() || cachedMesh_ != mesh_.get()) {
        split_ = SplitRepeatingUVs(*mesh_, repeatU_, repeatV_);
        scratchValid_ = false;
        cachedVersion_ = mesh_->version();
        cachedMesh_ = mesh_.get();
    }
    return split_;
}

bool MeshRenderer::WorldBounds(Rect& out) const {
    if (mesh_->vertices().empty()) return false;
    out = transform().LocalToWorld().Bounds(mesh_->bounds());
    return true;
}

void MeshRenderer::Render(const RenderContext& ctx) {
    if (color_.a <= 0) return;
    const SplitMesh& s = split();
    if (s.indices.empty()) return;
    auto m = ctx.worldToDevice * transform().LocalToWorld();
    // Compared bit for bit: equal inputs give equal vertices.
    if (!scratchValid_ || std::memcmp(&scratchToDevice_, &m, sizeof m) != 0 ||
        std::memcmp(&scratchColor_, &color_, sizeof color_) != 0) {
        scratch_.resize(s.positions.size());
        for (size_t i = 0; i < s.positions.size(); ++i)
            scratch_[i] = MakeDeviceVertex(m.Apply(s.positions[i]), s.colors[i] * color_, s.uv[i]);
        scratchValid_ = true;
        scratchToDevice_ = m;
        scratchColor_ = color_;
    }
    Graphics::SubmitDevice(texture_.get(), scratch_.data(), static_cast<int>(scratch_.size()),
                           s.indices.data(), static_cast<int>(s.indices.size()));
}

}  // namespace engine
