#pragma once
// A line through points (world space, or the object's local space), with a
// width and a colour at each end blended along its length.
#include <memory>
#include <vector>

#include "engine/render/detail/strip.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class LineRenderer : public Renderer {
  public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin, or drops the last ones.
    void SetPositionCount(int n) { positions_.resize(n < 0 ? 0 : n); }
    Vector3 GetPosition(int i) const;
    void SetPosition(int i, Vector3 p);
    void SetPositions(std::vector<Vector3> p) { positions_ = std::move(p); }
    const std::vector<Vector3>& positions() const { return positions_; }

    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool w) { useWorldSpace_ = w; }
    float startWidth() const { return startWidth_; }
    float endWidth() const { return endWidth_; }
    void SetWidth(float start, float end) {
        startWidth_ = start;
        endWidth_ = end;
    }
    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }
    // Optional: stretched along the line (u) and across it (v).
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

    void Render(const RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

  private:
    std::vector<Vector3> positions_;
    bool useWorldSpace_ = true;
    float startWidth_ = 0.1f, endWidth_ = 0.1f;
    Color startColor_ = Color::white(), endColor_ = Color::white();
    std::shared_ptr<Texture> texture_;
    detail::StripScratch strip_;
};

}  // namespace engine
