#pragma once
// A triangle mesh in its object's local space: positions, texture coordinates,
// optional vertex colours and indices in threes. Setting any part bumps the
// version, so drawers rebuild what they derived from it.
#include <cstdint>
#include <vector>

#include "engine/math_types.h"

namespace engine {

class Mesh {
  public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<int>& triangles() const { return triangles_; }

    void SetVertices(std::vector<Vector3> v) {
        vertices_ = std::move(v);
        ++version_;
    }
    void SetUVs(std::vector<Vector2> uv) {
        uv_ = std::move(uv);
        ++version_;
    }
    // Empty for white vertices.
    void SetColors(std::vector<Color> c) {
        colors_ = std::move(c);
        ++version_;
    }
    void SetTriangles(std::vector<int> t) {
        triangles_ = std::move(t);
        ++version_;
    }
    void Clear();
    uint64_t version() const { return version_; }
    // Local bounds of the vertices (empty rect when there are none).
    Rect bounds() const;

  private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    uint64_t version_ = 1;
};

// Triangles ready for a drawer that cannot repeat textures: every triangle
// whose u (and, when asked, v) spans several whole numbers is cut at them,
// and each piece's coordinates are moved into 0..1. A coordinate that does
// not repeat is clamped to 0..1 (the texture's edge stretches).
struct SplitMesh {
    std::vector<Vector2> positions;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> indices;
};
SplitMesh SplitRepeatingUVs(const Mesh& mesh, bool repeatU, bool repeatV);

}  // namespace engine
