/*
 * Collects triangles into batches that share a texture and a clip, and draws them either through
 * the software rasteriser or through SDL's renderer. Between Begin and End, drawing calls append
 * to the current batch, and a change of texture or clip flushes it first to keep the drawing
 * order. In both modes a flush only records; End hashes the recorded frame and may drop it when it
 * equals the last one shown on the same target. All state sits in one shared object without
 * locking.
 */
#include "engine/render/graphics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/log.h"
#include "engine/render/detail/frame_hash.h"
#include "engine/render/detail/soft_raster.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// One recorded renderer call. Record hashes the rectangles and colour whatever the kind, so an op
// must start zeroed: leftover bytes in an unused field would make equal frames look different.
// Geometry is held as offsets, since the arrays move as they grow.
struct GpuOp {
    enum Kind { Clip, NoClip, Clear, Fill, Geometry } kind;
    SDL_Rect rect;
    SDL_FRect frect;
    SDL_Color color;
    SDL_Texture* texture;
    int firstVertex, vertexCount, firstIndex, indexCount;
};

using detail::HashBytes;
using detail::HashMix;

struct State {
    RenderTarget* target = nullptr;
    detail::SoftRaster soft;
    bool software = false;
    int width = 0, height = 0;
    std::vector<Rect> clips;  // screen space
    bool deviceClip = false;
    SDL_Rect deviceClipRect{};
    Texture* texture = nullptr;
    SDL_Texture* sdlTexture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    int batches = 0;
    bool reportedGeometryError = false;
    // What the software canvas last showed.
    uint64_t lastHash = 0;
    uint64_t lastCanvas = 0;
    // SDL's renderer: the frame is recorded, hashed and only then sent, so
    // a frame like the last one shown can be dropped whole.
    std::vector<GpuOp> ops;
    std::vector<SDL_Vertex> opVertices;
    std::vector<int> opIndices;
    uint64_t gpuHash = 0;
    bool gpuSentEarly = false;  // part of this frame already went to SDL
    uint64_t lastGpuHash = 0;
    uint64_t lastGpuTarget = 0;
};

State& S() {
    static State s;
    return s;
}

// For geometry, the vertices and indices must already be in opVertices and opIndices, because
// their bytes are hashed here. The stamp makes the hash change when a texture's pixels do, even if
// its pointer stays the same.
void Record(const GpuOp& op, uint64_t stamp = 0) {
    auto& s = S();
    s.ops.push_back(op);
    uint64_t h = HashMix(s.gpuHash, op.kind);
    h = HashBytes(h, &op.rect, sizeof op.rect);
    h = HashBytes(h, &op.frect, sizeof op.frect);
    h = HashBytes(h, &op.color, sizeof op.color);
    h = HashMix(h, reinterpret_cast<uintptr_t>(op.texture));
    h = HashMix(h, stamp);
    if (op.kind == GpuOp::Geometry) {
        h = HashBytes(h, s.opVertices.data() + op.firstVertex, op.vertexCount * sizeof(SDL_Vertex));
        h = HashBytes(h, s.opIndices.data() + op.firstIndex, op.indexCount * sizeof(int));
    }
    s.gpuHash = h;
}

// Sends what was recorded to SDL.
void Replay() {
    auto& s = S();
    SDL_Renderer* r = s.target->sdl();
    for (const GpuOp& op : s.ops) {
        switch (op.kind) {
            case GpuOp::Clip:
                SDL_RenderSetClipRect(r, &op.rect);
                break;
            case GpuOp::NoClip:
                SDL_RenderSetClipRect(r, nullptr);
                break;
            case GpuOp::Clear:
                // Clearing also drops the clip, so whoever records a Clear has to record the clip
                // again after it.
                SDL_RenderSetClipRect(r, nullptr);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, 255);
                SDL_RenderClear(r);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                break;
            case GpuOp::Fill:
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, 255);
                SDL_RenderFillRectF(r, &op.frect);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                break;
            case GpuOp::Geometry:
                // Indices count from the batch's own first vertex, which matches the offset vertex
                // pointer passed here.
                if (SDL_RenderGeometry(r, op.texture, s.opVertices.data() + op.firstVertex,
                                       op.vertexCount, s.opIndices.data() + op.firstIndex,
                                       op.indexCount) != 0 &&
                    !s.reportedGeometryError) {
                    s.reportedGeometryError = true;
                    Log::Errorf("drawing: {}", SDL_GetError());
                }
                break;
        }
    }
    // gpuHash is left alone, so after an early replay it still covers the whole frame.
    s.ops.clear();
    s.opVertices.clear();
    s.opIndices.clear();
}

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<Uint8>(v * 255.0f + 0.5f);
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Rectangles that do not meet give zero width or height, never a negative size.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Works out the clip from the top of the stack and the device clip, and sends it to the active
// path. Callers flush first; otherwise triangles already batched would be cut by the new clip.
void ApplyClip() {
    auto& s = S();
    if (!s.target) return;
    bool have = false;
    SDL_Rect r{};
    if (!s.clips.empty()) {
        const Rect& c = s.clips.back();
        int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.x + c.width));
        // Screen y runs up and device y down: at height 600, a clip from y = 100 to 150 becomes
        // rows 450 to 500. Rounding goes outwards, so partly covered pixels stay inside.
        int top = static_cast<int>(std::floor(s.height - (c.y + c.height)));
        int bottom = static_cast<int>(std::ceil(s.height - c.y));
        r = {x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
        have = true;
    }
    if (s.deviceClip) {
        if (have) {
            SDL_Rect out;
            // Clips that do not meet must stay an empty clip, which hides everything, rather than
            // turn into no clip.
            if (!SDL_IntersectRect(&r, &s.deviceClipRect, &out)) out = {0, 0, 0, 0};
            r = out;
        } else {
            r = s.deviceClipRect;
            have = true;
        }
    }
    if (s.software) {
        s.soft.SetClip(have ? &r : nullptr);
        return;
    }
    // SDL treats an empty clip rect as "no clip", so clip to one dead pixel.
    if (have && (r.w <= 0 || r.h <= 0)) r = {-2, -2, 1, 1};
    GpuOp op{};
    op.kind = have ? GpuOp::Clip : GpuOp::NoClip;
    if (have) op.rect = r;
    Record(op);
}

// Makes `texture` the one for the next triangles. The flush comes before the change because Flush
// draws with the texture still set in the state. An empty batch binds again even for the same
// texture, so each new batch acquires its SDL texture afresh.
void Bind(Texture* texture) {
    auto& s = S();
    if (texture == s.texture && !s.vertices.empty()) return;
    Graphics::Flush();
    s.texture = texture;
    s.sdlTexture = texture && !s.software ? texture->Acquire(*s.target) : nullptr;
}

SDL_Vertex ToDevice(const Vertex& v) {
    return {{v.position.x, static_cast<float>(S().height) - v.position.y},
            ToSdl(v.color),
            {v.uv.x, v.uv.y}};
}

}  // namespace

bool Graphics::drawing() {
    return S().target != nullptr;
}
int Graphics::width() {
    return S().width;
}
int Graphics::height() {
    return S().height;
}
int Graphics::batchCount() {
    return S().batches;
}

// Resets what belongs to one frame but keeps the last hashes, which End compares with. The target
// must outlive the frame, as only its address is kept.
void Graphics::Begin(RenderTarget& target) {
    auto& s = S();
    s.target = &target;
    s.width = target.width();
    s.height = target.height();
    s.clips.clear();
    s.deviceClip = false;
    s.texture = nullptr;
    s.sdlTexture = nullptr;
    s.vertices.clear();
    s.indices.clear();
    s.batches = 0;
    s.software = target.canvas() != nullptr;
    s.ops.clear();
    s.opVertices.clear();
    s.opIndices.clear();
    s.gpuHash = HashMix(0, target.serial());
    s.gpuSentEarly = false;
    if (s.software) {
        s.soft.Begin(target.canvas(), target.canvasSerial());
    } else {
        // Starts from no clip, so one left set on the renderer cannot cut this frame.
        GpuOp op{};
        op.kind = GpuOp::NoClip;
        Record(op);
    }
}

bool Graphics::End(bool skipIfUnchanged) {
    auto& s = S();
    if (!s.target) return false;
    // The last batch has to be recorded before the hash is taken, or a change in it would go
    // unseen.
    Flush();
    bool drawn = true;
    if (s.software) {
        uint64_t hash = s.soft.Hash();
        uint64_t canvas = s.target->canvasSerial();
        // The canvas has to match too: the same commands on another canvas still need drawing.
        if (skipIfUnchanged && hash == s.lastHash && canvas == s.lastCanvas) {
            s.soft.Discard();
            drawn = false;
        } else {
            s.soft.Finish();
            // A frame that may not be skipped is shown whole: the window may have lost its picture.
            if (skipIfUnchanged)
                s.target->AddDamage(s.soft.damage());
            else
                s.target->DamageAll();
            s.lastHash = hash;
            s.lastCanvas = canvas;
        }
    } else {
        uint64_t target = s.target->serial();
        // Once part of the frame has gone to SDL, the rest must follow, even if the hash matches.
        if (skipIfUnchanged && !s.gpuSentEarly && s.gpuHash == s.lastGpuHash &&
            target == s.lastGpuTarget) {
            s.ops.clear();
            s.opVertices.clear();
            s.opIndices.clear();
            drawn = false;
        } else {
            Replay();
            SDL_RenderSetClipRect(s.target->sdl(), nullptr);
            s.lastGpuHash = s.gpuHash;
            s.lastGpuTarget = target;
        }
    }
    // From here until the next Begin, drawing calls do nothing; width and height keep their last
    // values.
    s.target = nullptr;
    s.texture = nullptr;
    s.sdlTexture = nullptr;
    s.clips.clear();
    s.deviceClip = false;
    return drawn;
}

// Turns the pending batch into one recorded command and empties it. Vertices without indices, as
// when every triangle had a bad index, are simply dropped.
void Graphics::Flush() {
    auto& s = S();
    if (!s.target || s.indices.empty()) {
        s.vertices.clear();
        s.indices.clear();
        return;
    }
    if (s.software) {
        s.soft.Triangles(s.texture ? s.texture->sharedSurface() : nullptr,
                         s.texture ? s.texture->stamp() : 0, s.vertices.data(),
                         static_cast<int>(s.vertices.size()), s.indices.data(),
                         static_cast<int>(s.indices.size()),
                         s.texture && s.texture->filterMode() == FilterMode::Bilinear);
        ++s.batches;
    } else if (!s.texture || s.sdlTexture) {
        // A texture that could not be uploaded draws nothing rather than a blank quad.
        // SDL refuses a whole batch over one coordinate outside 0..1 (rounding
        // leaves some just outside), so clamp them.
        for (auto& v : s.vertices) {
            v.tex_coord.x = std::clamp(v.tex_coord.x, 0.0f, 1.0f);
            v.tex_coord.y = std::clamp(v.tex_coord.y, 0.0f, 1.0f);
        }
        GpuOp op{};
        op.kind = GpuOp::Geometry;
        op.texture = s.sdlTexture;
        op.firstVertex = static_cast<int>(s.opVertices.size());
        op.vertexCount = static_cast<int>(s.vertices.size());
        op.firstIndex = static_cast<int>(s.opIndices.size());
        op.indexCount = static_cast<int>(s.indices.size());
        // Copied before Record, which hashes them from here.
        s.opVertices.insert(s.opVertices.end(), s.vertices.begin(), s.vertices.end());
        s.opIndices.insert(s.opIndices.end(), s.indices.begin(), s.indices.end());
        Record(op, s.texture ? s.texture->stamp() : 0);
        ++s.batches;
    }
    s.vertices.clear();
    s.indices.clear();
}

// Adds triangles already in device pixels, copying both arrays, so the caller can reuse its
// buffers at once. One or two indices left over after the last full triangle are ignored.
void Graphics::SubmitDevice(Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                            const int* indices, int indexCount) {
    auto& s = S();
    if (!s.target || vertexCount <= 0 || indexCount <= 0) return;
    Bind(texture);
    // Read after Bind, which may have flushed and emptied the batch. The caller's indices start at
    // 0, so base moves them past the vertices already waiting.
    int base = static_cast<int>(s.vertices.size());
    s.vertices.insert(s.vertices.end(), vertices, vertices + vertexCount);
    // Written through a pointer: push_back stores the vector's end after every index.
    const size_t first = s.indices.size();
    // Room for all full triangles: 7 indices reserve 6. The resize after the loop takes back what
    // skipped triangles left unused.
    s.indices.resize(first + indexCount - indexCount % 3);
    int* out = s.indices.data() + first;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with a bad index draws nothing.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        out[0] = base + a;
        out[1] = base + b;
        out[2] = base + c;
        out += 3;
    }
    s.indices.resize(static_cast<size_t>(out - s.indices.data()));
}

// As SubmitDevice, but for screen-space vertices, which ToDevice flips in y and converts to 8-bit
// colour.
void Graphics::DrawGeometry(Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    auto& s = S();
    if (!s.target || vertices.empty() || indices.size() < 3) return;
    Bind(texture);
    int base = static_cast<int>(s.vertices.size());
    for (const auto& v : vertices) s.vertices.push_back(ToDevice(v));
    size_t n = indices.size() - indices.size() % 3;
    for (size_t i = 0; i < n; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        int count = static_cast<int>(vertices.size());
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        s.indices.push_back(base + a);
        s.indices.push_back(base + b);
        s.indices.push_back(base + c);
    }
}

void Graphics::DrawQuad(Texture* texture, const Vector2 corners[4], const Color colors[4],
                        const Vector2 uvs[4]) {
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], colors[i], uvs[i]};
    // Corners go round the quad in order, and the two triangles share the diagonal from 0 to 2.
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometry(texture, v, kIdx);
}

void Graphics::FillRect(Rect r, Color color) {
    const Vector2 c[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Color col[4] = {color, color, color, color};
    const Vector2 uv[4] = {};
    DrawQuad(nullptr, c, col, uv);
}

void Graphics::DrawTexture(Texture& texture, Rect r, Color tint, Rect uv) {
    const Vector2 c[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Color col[4] = {tint, tint, tint, tint};
    // v runs down the image: the bottom edge of the rect takes the larger v.
    const Vector2 t[4] = {{uv.x, uv.y + uv.height},
                          {uv.x + uv.width, uv.y + uv.height},
                          {uv.x + uv.width, uv.y},
                          {uv.x, uv.y}};
    DrawQuad(&texture, c, col, t);
}

void Graphics::DrawSprite(const Sprite& sprite, Rect rect, Color tint) {
    if (!sprite.texture()) return;
    DrawTexture(*sprite.texture(), rect, tint,
                {sprite.u0(), sprite.v0(), sprite.u1() - sprite.u0(), sprite.v1() - sprite.v0()});
}

// The new rectangle is cut to the current one, so a nested clip can only shrink the area. The
// flush keeps earlier triangles under the old clip.
void Graphics::PushClipRect(Rect rect) {
    auto& s = S();
    if (!s.target) return;
    Flush();
    Rect current = s.clips.empty()
                       ? Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)}
                       : s.clips.back();
    s.clips.push_back(Intersect(current, rect));
    ApplyClip();
}

// Going back to the entry below restores the outer clip; popping an empty stack does nothing.
void Graphics::PopClipRect() {
    auto& s = S();
    if (!s.target || s.clips.empty()) return;
    Flush();
    s.clips.pop_back();
    ApplyClip();
}

Rect Graphics::clipRect() {
    auto& s = S();
    if (!s.clips.empty()) return s.clips.back();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Graphics::ClearDevice(Color color) {
    auto& s = S();
    if (!s.target) return;
    Flush();
    SDL_Color c = ToSdl(color.WithAlpha(1));
    if (s.software) {
        s.soft.Clear(c);
        return;
    }
    GpuOp op{};
    op.kind = GpuOp::Clear;
    op.color = c;
    Record(op);
    // Replaying a Clear removes the clip, so the current one is recorded again for what follows.
    ApplyClip();
}

// Overwrites pixels instead of blending, with alpha forced to 1. The software path cuts
// coordinates to whole pixels, so x = 10.7 starts at 10, while SDL's path keeps the fraction.
void Graphics::FillDeviceRect(Rect d, Color color) {
    auto& s = S();
    if (!s.target) return;
    Flush();
    SDL_Color c = ToSdl(color.WithAlpha(1));
    if (s.software) {
        s.soft.FillOpaque({static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.width),
                           static_cast<int>(d.height)},
                          c);
        return;
    }
    GpuOp op{};
    op.kind = GpuOp::Fill;
    op.frect = {d.x, d.y, d.width, d.height};
    op.color = c;
    Record(op);
}

// Recorded geometry holds bare SDL_Texture pointers until Replay, so this has to be called before
// the texture is destroyed. The software path records no such pointers and has nothing to do here.
void Graphics::ReleasingTexture(SDL_Texture* texture) {
    auto& s = S();
    if (!s.target || s.software || !texture) return;
    for (const GpuOp& op : s.ops)
        if (op.kind == GpuOp::Geometry && op.texture == texture) {
            // It is drawn in this frame: send what was recorded while it lives.
            Replay();
            s.gpuSentEarly = true;
            // Replay has emptied the list being walked, so the loop cannot go on.
            return;
        }
}

// Sets a second clip, in device pixels, beside the clip stack; ApplyClip intersects the two. Null
// removes it and leaves the stack as it was.
void Graphics::SetDeviceClip(const Rect* deviceRect) {
    auto& s = S();
    if (!s.target) return;
    Flush();
    s.deviceClip = deviceRect != nullptr;
    if (deviceRect)
        s.deviceClipRect = {static_cast<int>(deviceRect->x), static_cast<int>(deviceRect->y),
                            static_cast<int>(deviceRect->width),
                            static_cast<int>(deviceRect->height)};
    ApplyClip();
}

}  // namespace engine
