#pragma once
// Drawing tests: an engine drawing into a small offscreen software surface,
// with helpers to make plain sprites and read pixels of the last frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "support/engine_fixture.h"

namespace testsupport {

struct Rgba {
    int r, g, b, a;
};

inline std::shared_ptr<engine::Sprite> SolidSprite(engine::Color c, int w = 10, int h = 10,
                                                   float ppu = 10) {
    auto tex = engine::Texture::Create(w, h, "solid");
    SDL_Surface* s = tex->surface();
    auto ch = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, ch(c.r), ch(c.g), ch(c.b), ch(c.a)));
    tex->MarkDirty();
    return engine::Sprite::Create(tex, {0.5f, 0.5f}, ppu);
}

class RenderTest : public EngineTest {
  protected:
    static constexpr int kW = 160, kH = 90;

    void SetUp() override {
        EngineTest::SetUp();
        std::string error;
        ASSERT_TRUE(render().UseOffscreenTarget(kW, kH, &error)) << error;
        render().KeepLastFrame(true);
        cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(4.5f);  // 10 px per unit on 160 x 90
        camera->SetBackgroundColor(engine::Color::black());
    }

    engine::RenderSystem& render() { return eng().GetSystem<engine::RenderSystem>(); }

    engine::SpriteRenderer* AddSprite(engine::Color c, engine::Vector3 pos, int w = 10,
                                      int h = 10) {
        auto* o = engine::GameObject::Create("sprite");
        o->transform().SetPosition(pos);
        return o->AddComponent<engine::SpriteRenderer>(SolidSprite(c, w, h));
    }

    // A pixel of the last frame, in screen space (y up from the bottom).
    Rgba Pixel(int x, int yUp) {
        SDL_Surface* s = render().lastFrame();
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        int y = s->h - 1 - yUp;
        Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }
    // The pixel at a world point as seen by the main camera.
    Rgba WorldPixel(float wx, float wy) {
        auto sp = camera->WorldToScreenPoint({wx, wy, 0});
        return Pixel(static_cast<int>(sp.x), static_cast<int>(sp.y));
    }

    engine::GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
};

inline bool Near(Rgba p, Rgba q, int tol = 6) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
}

}  // namespace testsupport
