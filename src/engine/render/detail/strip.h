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

// Draws the ribbon through Graphics; `scratch` buffers are reused.
void DrawStrip(const RenderContext& ctx, const std::vector<StripPoint>& points, Texture* texture,
               std::vector<SDL_Vertex>& vertices, std::vector<int>& indices);

}  // namespace detail
}  // namespace engine
