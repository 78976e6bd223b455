#pragma once
// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale,
// so that its size in the world is rect / pixelsPerUnit.
#include <memory>
#include <string>

#include "engine/math_types.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
  public:
    // `rect` in texture pixels (origin top-left of the image); `pivot` in
    // 0..1 of the rect, (0, 0) the bottom-left corner, (0.5, 0.5) the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f, std::string name = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f, std::string name = {});

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // World size in units.
    Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // The local-space rectangle the sprite covers around its pivot, in units
    // (x, y = bottom-left corner).
    Rect localBounds() const;
    // Texture coordinates (0..1) of the rect's corners: u0/v0 at the top-left.
    float u0() const, v0() const, u1() const, v1() const;

  private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
};

}  // namespace engine
