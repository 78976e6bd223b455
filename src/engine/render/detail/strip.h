#pragma once
// A ribbon through points with a width and colour per point, for lines and
// trails. Joins are mitred (capped so sharp turns stay tidy).
#include <vector>

#include "engine/math_types.h"
#include "engine/render/renderer.h"

namespace engine {
class Texture;
namespace detail {

struct StripPoint {
    Vector2 position;  // world
    float width;       // world units
    Color color;
};

// Buffers a renderer keeps from frame to frame so drawing a strip allocates
// nothing once they have grown.
struct StripSegment {
    float length;
    Vector2 direction;
};
struct StripScratch {
    std::vector<StripPoint> points;  // the caller's input, if it likes
    std::vector<const StripPoint*> kept;
    std::vector<StripSegment> segments;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Draws the ribbon through Graphics.
void DrawStrip(const RenderContext& ctx, const std::vector<StripPoint>& points, Texture* texture,
               StripScratch& scratch);

}  // namespace detail
}  // namespace engine
