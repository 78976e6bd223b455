#pragma once
// Which parts of the software canvas a frame changes: the frame's commands
// are compared with the last frame's, one by one, and where they differ the
// places of both the old and the new command are damaged. Everything else
// on the canvas already holds what the new frame would draw there.
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>

#include <vector>

#include "engine/render/detail/soft_raster.h"

namespace engine::detail {

// One recorded frame: its commands and the geometry they index.
struct FrameView {
    const std::vector<SoftRaster::Command>& commands;
    const std::vector<SDL_Vertex>& vertices;
    const std::vector<int>& indices;
};

// The pixels a command may change, inside its clip; empty when none.
SDL_Rect CommandBounds(const SoftRaster::Command& c, const SDL_Vertex* vertices,
                       const int* indices);

// Whether two commands draw the same pixels (each with its frame's geometry).
bool SameCommand(const SoftRaster::Command& a, const FrameView& fa, const SoftRaster::Command& b,
                 const FrameView& fb);

// Where `after` differs from `before` on a canvas of w x h: a few
// rectangles (possibly overlapping), none when the frames draw the same.
// False when it cannot tell and the whole canvas must be drawn: `after`
// does not begin by replacing every pixel, or the rectangles would cover
// most of the canvas anyway.
bool FindDamage(const FrameView& before, const FrameView& after, int w, int h,
                std::vector<SDL_Rect>& rects);

// Rectangles merged until at most `limit` remain: overlapping or touching
// ones first, then the pair whose joint bounds add the least area.
void MergeRects(std::vector<SDL_Rect>& rects, size_t limit);

}  // namespace engine::detail
