#pragma once
// The battle's ground as numbers: a height function of x summed from the
// level's hills, a cache of heights (10 cells per unit, 1000 cells) that
// slides along with the player, the ground, middle-ground and collider
// buffers built around a centre, the wall search of the back wall and the
// samples the arena AI reads. No objects: the match controller (TankGame)
// owns one, feeds it the level's hills and the mode's ground settings, and
// hands the buffers to the theme's meshes and collider.
//
// Heights are in the ground's own frame: the world y of the surface is the y
// of the theme's ground-mesh holder plus the height. Units are world units.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/variables.h"
#include "engine/math_types.h"

namespace game {

class GroundGenerator {
  public:
    using Hill = Variables::Hill;
    using Settings = Variables::GroundGenerationSettings;
    // A height source for the operations that must see the whole battle's
    // ground (the arena plateau included): x -> height.
    using HeightFunction = std::function<float(float)>;

    static constexpr int CacheSize = 1000;
    static constexpr int CellsPerUnit = 10;
    static constexpr int CacheShiftInterval = 20;  // units per slide
    static constexpr int CacheShiftCells = CacheShiftInterval * CellsPerUnit;
    static constexpr int InitialCacheOffset = -100;
    static constexpr float MiddleGroundInset = 0.4f;  // the surface strip left to the ground mesh

    GroundGenerator();

    // The level's hills (in list order) and the mode's ground settings.
    // Clears nothing: the battle scene starts every match with a fresh one.
    void Configure(std::vector<Hill> hills, const Settings& settings);
    const std::vector<Hill>& hills() const { return hills_; }
    const Settings& settings() const { return settings_; }
    // Phase added to every hill: 0, or in the arena modes a level offset.
    float themeOffset = 0;

    // ---- heights

    // The sum of the enabled hills at x, never cached. A term that is not a
    // number (a negative wave to a fractional power) counts as 0, logged once.
    float ComputeHeight(float x) const;
    // The cached height when `approximate` is set, `cacheReadable` (the
    // player's tank exists) and the cell holds one; otherwise computes it and
    // stores it in its cell. Cell 0 is never read or written.
    float Height(float x, bool approximate, bool cacheReadable) {
        const int i = CellIndex(x);
        if (approximate && cacheReadable && i >= 1 && i < CacheSize) {
            const float c = cache_[i];
            if (!std::isnan(c)) {
                if (i + 1 < CacheSize) {
                    const float next = cache_[i + 1];
                    if (!std::isnan(next)) {
                        const float scaled = x * static_cast<float>(CellsPerUnit);
                        const float t = scaled - std::floor(scaled);
                        return c + (next - c) * t;
                    }
                }
                return c;
            }
        }
        const float h = ComputeHeight(x);
        if (i >= 1 && i < CacheSize) cache_[i] = h;
        return h;
    }
    // Cache cell of x: floor(10 x) - offset; outside 0..999 for far x.
    int CellIndex(float x) const {
        const float cell = std::floor(x * static_cast<float>(CellsPerUnit));
        if (!(cell > -1e9f && cell < 1e9f)) return -1;
        return static_cast<int>(cell) - groundHeightCacheOffset;
    }
    // A cell's height, or nothing while it is empty (or out of range).
    bool CachedHeight(int cell, float& out) const {
        if (cell < 0 || cell >= CacheSize || std::isnan(cache_[cell])) return false;
        out = cache_[cell];
        return true;
    }

    // Slides the window by one interval when `playerX` has reached the next
    // slide point: cell k takes cell k + 200 and the last 200 empty. Answers
    // whether it slid (at most once per call).
    bool UpdateCache(float playerX);
    int groundHeightCacheOffset = InitialCacheOffset;
    int nextGroundHeightCacheShiftX = CacheShiftInterval;

    // ---- mesh and collider

    // Sizes the buffers for the settings' precision (once per level).
    void AllocateBuffers();
    // Fills every buffer around the centre `offset` with `height` (exact
    // heights, so the cache fills along the mesh). Answers false, and builds
    // nothing, when the settings cannot make a mesh (fewer than two columns
    // or no width); that is logged once.
    bool BuildMesh(float offset, const HeightFunction& height);
    // Whether the centre has moved far enough from the last build to rebuild:
    // more than groundWidth / groundPrecision x groundRefreshInterval.
    bool NeedsRebuild(float centre) const;

    std::vector<engine::Vector3> groundVertices;
    std::vector<engine::Vector3> middleGroundMaskVertices;
    std::vector<engine::Vector2> groundUvs, middleGroundUvs;
    std::vector<int> groundIndices;
    std::vector<engine::Vector2> groundColliderVertices;
    float previousGroundMeshBuiltAtOffset = 0;

    // ---- walls

    // Where the back wall of a PvE match stands after this frame's search:
    // from `x` (the wall's x after trailing the player), the farthest of nine
    // half-unit steps whose direction from the first point is steeper than
    // 20 degrees, stopping once a step passes playerX - 35. `a` is the ground
    // holder's y.
    static float BackWallSearch(float x, float playerX, float a, const HeightFunction& height);

    // ---- arena AI samples

    // Four samples per unit from the front wall toward the back wall (the
    // back wall excluded), their slopes, hill tops and valley floors, and the
    // samples where the slope is locally largest or smallest.
    void InitAiSamplePoints(float backX, float frontX, const HeightFunction& height);
    std::vector<engine::Vector2> aiSamplePoints;
    std::vector<float> aiSampleDerivatives;
    std::vector<engine::Vector2> aiSamplePointMaxima, aiSamplePointMinima;
    std::vector<engine::Vector3> aiSamplePointMaximaDerivatives, aiSamplePointMinimaDerivatives;

  private:
    std::vector<Hill> hills_;
    Settings settings_;
    std::array<float, CacheSize> cache_;  // NaN: empty
    mutable bool warnedNaN_ = false;
    bool warnedSettings_ = false;
};

}  // namespace game
