#pragma once
// Draws a sprite at its object's transform (its size comes from the sprite
// and the transform's scale), multiplied by a tint colour whose alpha fades
// it. Flips mirror it about the object's origin.
#include <memory>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> sprite) : sprite_(std::move(sprite)) {}

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) {
        sprite_ = std::move(sprite);
        drawn_.sprite = nullptr;  // a new sprite may live where the old one did
    }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool f) { flipY_ = f; }

    // The sprite's rectangle in world space (axis-aligned around any rotation).
    Rect bounds() const;

    void Render(const RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

  private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
    // The corners last drawn and what they were made from: most sprites
    // neither move nor change from one frame to the next.
    struct Drawn {
        Transform::Affine toDevice;
        const Sprite* sprite = nullptr;
        uint64_t stamp = 0;
        Color color;
        bool flipX = false, flipY = false;
        SDL_Vertex vertices[4];
    };
    Drawn drawn_;
};

}  // namespace engine
