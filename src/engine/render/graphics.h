#pragma once
// Immediate drawing into the frame being drawn, for renderers and the UI.
//
// Screen space: pixels, origin at the bottom-left corner of the window, y up,
// the same as Input's pointer positions and Camera's screen points. A Rect
// gives its bottom-left corner and its size.
//
// Calls are legal only while a frame is being drawn (inside Renderer::Render or
// an overlay registered with RenderSystem::AddOverlay); elsewhere they do
// nothing. Draws are batched per texture and flushed in order, so what is
// drawn later covers what was drawn earlier.
#include <span>
#include <string_view>

#include "engine/math_types.h"

struct SDL_Vertex;
struct SDL_Texture;

namespace engine {

class RenderTarget;
class Texture;
class Sprite;

// A corner of drawn geometry in screen space; uv in 0..1 of the texture.
struct Vertex {
    Vector2 position;
    Color color = Color::white();
    Vector2 uv;
};

class Graphics {
  public:
    static bool drawing();
    // The drawing surface's size in pixels (0 outside a frame).
    static int width();
    static int height();

    static void FillRect(Rect rect, Color color);
    // The texture (or the part of it in `uv`, 0..1 with v down the image)
    // stretched over `rect` and multiplied by `tint`.
    static void DrawTexture(Texture& texture, Rect rect, Color tint = Color::white(),
                            Rect uv = {0, 0, 1, 1});
    static void DrawSprite(const Sprite& sprite, Rect rect, Color tint = Color::white());
    // Four corners counter-clockwise from the bottom-left, each with its own
    // colour (four-corner gradients); `texture` may be null for plain colour.
    static void DrawQuad(Texture* texture, const Vector2 corners[4], const Color colors[4],
                         const Vector2 uvs[4]);
    // Triangles; `indices` in threes. `texture` may be null.
    static void DrawGeometry(Texture* texture, std::span<const Vertex> vertices,
                             std::span<const int> indices);

    // Limits drawing to `rect` intersected with the current clip (nested).
    static void PushClipRect(Rect rect);
    static void PopClipRect();
    // The current clip in screen space (the whole surface when none).
    static Rect clipRect();

    // Device space (SDL pixels, origin top-left, y down), used by world
    // renderers that already project through a camera.
    static void SubmitDevice(Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount);
    static void Flush();

    // Engine internal: bracket a frame on a target.
    static void Begin(RenderTarget& target);
    // Ends the frame; answers whether it was drawn. With `skipIfUnchanged`, a
    // frame that would give the same picture as the last one drawn on that
    // target is dropped: not rasterised (software) or not sent to SDL.
    static bool End(bool skipIfUnchanged = false);
    // Engine internal: the whole surface, or an opaque device-space rect
    // (inside the clip), replaced by a colour; camera backgrounds.
    static void ClearDevice(Color color);
    static void FillDeviceRect(Rect deviceRect, Color color);
    // Engine internal: device-space clip for camera viewports (empty = none).
    static void SetDeviceClip(const Rect* deviceRect);
    // Engine internal: an SDL texture is about to be destroyed or given new
    // pixels; a frame being recorded that draws it is sent to SDL first.
    static void ReleasingTexture(SDL_Texture* texture);
    // Draw calls sent to SDL since Begin.
    static int batchCount();
};

}  // namespace engine
