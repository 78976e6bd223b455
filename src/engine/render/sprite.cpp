/*
 * Builds sprites from a rectangle of a texture and works out their bounds and texture coordinates
 * when asked. Both factories end in the first Create, which settles the fallbacks for name and
 * scale.
 */
#include "engine/render/sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    auto s = std::make_shared<Sprite>();
    if (name.empty() && texture) name = texture->name();
    s->name_ = std::move(name);
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // size() divides by this, so a zero or negative scale becomes 100.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    // Measured before the texture is moved from below.
    Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0,
           texture ? static_cast<float>(texture->height()) : 0};
    return Create(std::move(texture), r, pivot, pixelsPerUnit, std::move(name));
}

Rect Sprite::localBounds() const {
    Vector2 s = size();
    // A 200x100 rect at 100 pixels per unit with a centred pivot gives {-1, -0.5, 2, 1}.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

float Sprite::u0() const {
    return texture_ && texture_->width() ? rect_.x / texture_->width() : 0;
}
float Sprite::v0() const {
    return texture_ && texture_->height() ? rect_.y / texture_->height() : 0;
}
float Sprite::u1() const {
    // Without a texture, u runs from 0 to 1.
    return texture_ && texture_->width() ? (rect_.x + rect_.width) / texture_->width() : 1;
}
float Sprite::v1() const {
    return texture_ && texture_->height() ? (rect_.y + rect_.height) / texture_->height() : 1;
}

}  // namespace engine
