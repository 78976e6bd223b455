#pragma once
// The software drawing path: triangles (textured or not, with colours per
// vertex), fills and clips are recorded during the frame and rasterised at
// its end into an ARGB surface, in horizontal bands on several threads. Each
// band keeps the drawing order, so the picture is the same as one thread's.
// Sampling is nearest-texel, except where a smooth texture is magnified: there
// the texels along edges (alpha or colour changing sharply) are filtered, so
// the edges of shapes drawn into it stay smooth rather than stair-stepped.
// Blending is source-over with straight alpha.
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace engine::detail {

class SoftRaster {
  public:
    void Begin(SDL_Surface* canvas);
    // Replaces every pixel (inside the clip for FillOpaque).
    void Clear(SDL_Color color);
    void FillOpaque(SDL_Rect rect, SDL_Color color);
    // Clip for what follows; nullptr for the whole canvas.
    void SetClip(const SDL_Rect* rect);
    // `texture` may be null (plain colour); positions in canvas pixels,
    // texture coordinates 0..1.
    // `stamp` names the texture's current pixels (see Texture::stamp);
    // `smooth`: the texture asks for filtering when magnified.
    void Triangles(std::shared_ptr<SDL_Surface> texture, uint64_t stamp, const SDL_Vertex* vertices,
                   int vertexCount, const int* indices, int indexCount, bool smooth = false);
    // A hash of everything recorded: two frames with the same hash, drawn
    // into the same canvas, give the same picture.
    uint64_t Hash() const;
    // Rasterises everything recorded into the canvas.
    void Finish();
    // Forgets what was recorded without drawing it.
    void Discard();

    // At most this many threads rasterise (0: one per core, up to 8).
    static void SetThreadLimit(int threads);
    // With a budget (seconds a frame, 0 for none), as few of those threads
    // as keep each frame's rasterising within it.
    static void SetFrameBudget(double seconds);
    // The threads that rasterised the last frame.
    static int LastThreads();
    // Off: every pixel drawn one at a time on the portable path, hidden or
    // not; on (the default): four at a time where the processor can, and
    // nothing under a later opaque layer. Both give the same picture.
    static void SetFastPaths(bool on);

    // A row's run of pixels [x0, x1) that later opaque layers cover.
    struct Run {
        int x0, x1;
    };
    // Where a texture's texels change sharply (see soft_raster.cpp).
    struct EdgeMap;
    // Where each texel row of a texture holds texels that are not clear.
    struct RowBounds;

  private:
    struct Command {
        enum Kind { Fill, Tris } kind;
        int x0, y0, x1, y1;  // clip, exclusive ends
        SDL_Color color;
        std::shared_ptr<SDL_Surface> texture;
        uint64_t stamp;
        int firstIndex, indexCount;
        std::shared_ptr<const EdgeMap> edges;     // smooth and with edges to smooth
        std::shared_ptr<const RowBounds> bounds;  // large textured triangles: the clear texels
    };
    void RasterBand(int y0, int y1, std::vector<Run>& scratch) const;
    bool IsOpaque(const Command& c);

    SDL_Surface* canvas_ = nullptr;
    int clip_[4] = {0, 0, 0, 0};
    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> occluders_;  // indices of opaque commands, in drawing order
    std::vector<std::vector<Run>> scratch_;
    int threadsWanted_ = 64;  // under a frame budget
    int calmFrames_ = 0;
    std::map<std::pair<uintptr_t, uint64_t>, bool> opaqueTextures_;
    std::map<std::pair<uintptr_t, uint64_t>, std::shared_ptr<const EdgeMap>> edgeMaps_;
    std::map<std::pair<uintptr_t, uint64_t>, std::shared_ptr<const RowBounds>> rowBounds_;
};

}  // namespace engine::detail
