#pragma once
// The software drawing path: triangles (textured or not, with colours per
// vertex), fills and clips are recorded during the frame and rasterised at
// its end into an ARGB surface, in horizontal bands on several threads. Each
// band keeps the drawing order, so the picture is the same as one thread's.
// Sampling is nearest-texel, except where a smooth texture is magnified: there
// the texels along edges (alpha or colour changing sharply) are filtered, so
// the edges of shapes drawn into it stay smooth rather than stair-stepped.
// Blending is source-over with straight alpha. A frame drawn on the canvas
// the last one left draws again only the rows where its commands differ
// (damage.h): a row is always drawn whole, since a span's samples step from
// its first pixel inside the command's clip.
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
    // `canvasId` names the canvas as this raster last left it (0: unknown,
    // or something else may have drawn into it since); with the same id as
    // the frame before, only what changed is drawn again.
    void Begin(SDL_Surface* canvas, uint64_t canvasId = 0);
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
    // Rasterises everything recorded into the canvas: where the last frame
    // drawn on the same canvas left pixels this one would draw alike, they
    // are kept, so only what changed is drawn.
    void Finish();
    // What the last Finish changed on the canvas (the whole canvas when it
    // was drawn whole; none when it drew the same picture).
    const std::vector<SDL_Rect>& damage() const { return damage_; }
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
    // not; on (the default): four or eight at a time where the processor
    // can, and nothing under a later opaque layer. Both give the same picture.
    static void SetFastPaths(bool on);
    // On (the default): a frame drawn on the canvas of the last one draws
    // only what changed; off: every frame is drawn whole (benchmarks).
    static void SetPartialRedraw(bool on);

    // A row's run of pixels [x0, x1) that later opaque layers cover.
    struct Run {
        int x0, x1;
    };
    // Where a texture's texels change sharply (see soft_raster.cpp).
    struct EdgeMap;
    // Where each texel row of a texture holds texels that are not clear.
    struct RowBounds;

    // A mesh's triangles worked out once a frame for all bands.
    struct MeshPlan;

    // One recorded fill or batch of triangles.
    struct Command {
        enum Kind { Fill, Tris } kind;
        int x0, y0, x1, y1;  // clip, exclusive ends
        SDL_Color color;
        std::shared_ptr<SDL_Surface> texture;
        uint64_t stamp;
        int firstIndex, indexCount;
        std::shared_ptr<const EdgeMap> edges;     // smooth and with edges to smooth
        std::shared_ptr<const RowBounds> bounds;  // large textured triangles: the clear texels
        int rowFrom, rowTo;                       // inside the clip, the rows it can draw on
    };

  private:
    void RasterBand(int y0, int y1, std::vector<Run>& scratch) const;
    bool IsOpaque(const Command& c);
    bool CoversOpaqueRuns(const Command& c) const;
    // Lists the meshes' chunks, each worked out by PlanChunk before any band draws.
    void PlanMeshes();
    void PlanChunk(int chunk);

    SDL_Surface* canvas_ = nullptr;
    uint64_t canvasId_ = 0;
    int clip_[4] = {0, 0, 0, 0};
    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> occluders_;        // indices of opaque commands, in drawing order
    std::vector<bool> opaqueRunsOnly_;  // of each: only its opaque texels cover
    std::vector<std::vector<Run>> scratch_;
    std::vector<std::shared_ptr<MeshPlan>> meshPlans_;   // kept from frame to frame for their room
    std::vector<const MeshPlan*> planOf_;                // each command's, or none
    std::vector<std::pair<MeshPlan*, int>> planChunks_;  // a plan and its chunk's first triangle
    int threadsWanted_ = 64;                             // under a frame budget
    int calmFrames_ = 0;
    std::map<std::pair<uintptr_t, uint64_t>, bool> opaqueTextures_;
    std::map<std::pair<uintptr_t, uint64_t>, std::shared_ptr<const EdgeMap>> edgeMaps_;
    // The frame last drawn and the canvas it is on, to find what the next
    // one changes; it holds its textures, so no other texture takes their
    // addresses meanwhile.
    std::vector<Command> lastCommands_;
    std::vector<SDL_Vertex> lastVertices_;
    std::vector<int> lastIndices_;
    uint64_t lastCanvasId_ = 0;
    uint64_t lastGeneration_ = 0;
    int lastW_ = 0, lastH_ = 0;
    std::vector<SDL_Rect> damage_;
    std::vector<std::pair<int, int>> jobs_;  // rows [y0, y1) to rasterise
    std::map<std::pair<uintptr_t, uint64_t>, std::shared_ptr<const RowBounds>> rowBounds_;
};

}  // namespace engine::detail
