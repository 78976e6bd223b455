#pragma once
// Draws a Mesh at its object's transform with a texture (or plain colour),
// multiplied by a tint. The texture repeats along u (and v when asked), which
// the drawing API cannot do itself: the mesh is cut at whole-number
// coordinates once per change.
#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    MeshRenderer() : mesh_(std::make_shared<Mesh>()) {}

    // The mesh drawn; edit it in place (its setters bump its version).
    Mesh& mesh() { return *mesh_; }
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) {
        if (!m) return;
        mesh_ = std::move(m);
        cachedVersion_ = 0;  // a new mesh may live where the old one did
    }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool repeatU() const { return repeatU_; }
    bool repeatV() const { return repeatV_; }
    void SetRepeat(bool u, bool v) {
        repeatU_ = u;
        repeatV_ = v;
        cachedVersion_ = 0;
    }

    void Render(const RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;
    // The cut triangles last drawn (tests and the benchmark look at them).
    const SplitMesh& split();

  private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Texture> texture_;
    Color color_ = Color::white();
    bool repeatU_ = true;
    bool repeatV_ = false;
    SplitMesh split_;
    uint64_t cachedVersion_ = 0;
    const Mesh* cachedMesh_ = nullptr;
    // The device vertices last drawn, good while the cut mesh, the
    // transform with the camera and the tint stay as they were.
    std::vector<SDL_Vertex> scratch_;
    bool scratchValid_ = false;
    Transform::Affine scratchToDevice_;
    Color scratchColor_;
};

}  // namespace engine
