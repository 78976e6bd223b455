#pragma once
// A small anti-aliased vector rasteriser for the art library: filled paths
// (non-zero winding, exact horizontal coverage, 4 sub-rows per pixel),
// round-jointed strokes, solid or linear-gradient paint, source-over onto a
// premultiplied float canvas.
#include <cstdint>
#include <vector>

#include "engine/math_types.h"

namespace engine::detail {

using Contour = std::vector<Vector2>;  // closed, in canvas pixels (y down)

struct Paint {
    struct Stop {
        float t;
        Color color;
    };
    bool gradient = false;
    Color color = Color::white();
    Vector2 from, to;  // canvas pixels
    std::vector<Stop> stops;

    Color At(Vector2 p) const;
};

class Canvas {
  public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    void Fill(const std::vector<Contour>& contours, const Paint& paint, float opacity);
    // A stroke of `width` pixels centred on each closed contour.
    void Stroke(const std::vector<Contour>& contours, float width, const Paint& paint,
                float opacity);
    // Straight-alpha ARGB8888 pixels, row by row.
    std::vector<uint32_t> ToArgb() const;
    // The premultiplied colour at a pixel (tests).
    Color At(int x, int y) const;

  private:
    struct Mask {
        int x0 = 0, y0 = 0, w = 0, h = 0;
        std::vector<float> cov;
    };
    Mask Coverage(const std::vector<Contour>& contours) const;
    static void MaxInto(Mask& into, const Mask& m);
    void Composite(const Mask& m, const Paint& paint, float opacity);

    int w_, h_;
    std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace engine::detail
