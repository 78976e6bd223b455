/*
 * Turns the level's hills into a height function of x, and heights into mesh, collider and AI
 * sample buffers. Configure stores the hills and settings that ComputeHeight and BuildMesh read,
 * so it has to come before both. Height, in the header, puts a window of cached cells in front of
 * ComputeHeight, and UpdateCache slides that window to the right as the player advances.
 * BuildMesh, BackWallSearch and InitAiSamplePoints take their heights from a function passed in,
 * so the caller decides what ground they see. NeedsRebuild measures a centre against the one
 * BuildMesh stored last.
 */
#include "battle/ground_generator.h"

#include <algorithm>

#include "core/extensions.h"
#include "engine/log.h"
#include "engine/mathf.h"

namespace game {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kWallSlopeDegrees = 20;
constexpr float kWallStep = 0.5f;
constexpr int kWallSteps = 9;
constexpr float kWallNearestToPlayer = 35;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

GroundGenerator::GroundGenerator() {
    cache_.fill(kNaN);
}

void GroundGenerator::Configure(std::vector<Hill> hills, const Settings& settings) {
    hills_ = std::move(hills);
    settings_ = settings;
}

float GroundGenerator::ComputeHeight(float x) const {
    const float half = settings_.groundWidth * 0.5f;
    float sum = 0;
    for (const Hill& hill : hills_) {
        if (hill.disabled) continue;
        // For a positive frequency the phase stands still while x is below 0.5 / frequency, which
        // keeps the ground level there; the hill begins to roll beyond that. With width 40 and
        // frequency 0.1, u stays 2.5 up to x = 5 and is 2.6 at x = 6.
        const float u = std::max(half * hill.frequency + 0.5f, hill.frequency * (half + x));
        const float t = themeOffset + u + hill.offset;
        float wave = 0;
        switch (hill.mode) {
            case Hill::Mode::Sin:
                wave = std::sin(t * kPi);
                break;
            case Hill::Mode::PerlinNoise:
                wave = Variables::GetPerlinNoise(t, 0);
                break;
        }
        float term = std::pow(wave, hill.pow) * hill.amplitude;
        if (!std::isfinite(term)) {
            // A negative wave to a fractional power has no real value; such a
            // hill would put NaN into the collider, so it adds nothing here.
            if (!warnedNaN_) {
                engine::Log::Warning(
                    "a hill gives no real height (negative wave to a fractional "
                    "power, or an infinite one); it counts as 0");
                warnedNaN_ = true;
            }
            continue;
        }
        sum += hill.subtractive ? -term : term;
    }
    return sum;
}

bool GroundGenerator::UpdateCache(float playerX) {
    if (!(playerX >= static_cast<float>(nextGroundHeightCacheShiftX))) return false;
    // The trigger, the offset and the cells have to move together, or CellIndex would point at
    // another x's height. At the first slide, at x = 20, the offset goes from -100 to 100 and the
    // height of x = 10 moves from cell 200 to cell 0.
    nextGroundHeightCacheShiftX += CacheShiftInterval;
    groundHeightCacheOffset += CacheShiftCells;
    Extensions::Shift(cache_, CacheShiftCells);
    // Shift leaves default floats; empty means NaN here.
    std::fill(cache_.end() - CacheShiftCells, cache_.end(), kNaN);
    return true;
}

void GroundGenerator::AllocateBuffers() {
    // Each column has a top and a bottom vertex, and each gap between columns takes two triangles.
    // The collider has one point per column plus two bottom corners. Precision 3 gives 6 vertices,
    // 12 indices and 5 collider points.
    const int p = std::max(settings_.groundPrecision, 0);
    groundVertices.assign(2 * p, {});
    middleGroundMaskVertices.assign(2 * p, {});
    groundUvs.assign(2 * p, {});
    middleGroundUvs.assign(2 * p, {});
    groundIndices.assign(p >= 1 ? 6 * p - 6 : 0, 0);
    groundColliderVertices.assign(p + 2, {});
}

bool GroundGenerator::BuildMesh(float offset, const HeightFunction& height) {
    const int p = settings_.groundPrecision;
    const float w = settings_.groundWidth;
    const float h = settings_.groundHeight;
    if (p < 2 || !(w > 0)) {
        if (!warnedSettings_) {
            engine::Log::Warningf("the ground settings make no mesh (precision {}, width {})", p,
                                  w);
            warnedSettings_ = true;
        }
        return false;
    }
    // Configure does not resize anything, so a changed precision is noticed here by the collider's
    // length.
    if (static_cast<int>(groundColliderVertices.size()) != p + 2) AllocateBuffers();
    // A band with no depth has no middle ground: its mask starts at the bottom.
    const float middleTop = h > 0 ? 1 - MiddleGroundInset / h : 0;
    for (int n = 0; n < p; ++n) {
        // Columns stand width / precision apart from the left edge, so the last is one spacing
        // short of the right edge: width 40 and precision 4 around 0 give -20, -10, 0 and 10.
        const float x = offset - w / 2 + static_cast<float>(n) * w / static_cast<float>(p);
        const float y = height(x);
        groundVertices[2 * n] = {x, y, 0};
        groundVertices[2 * n + 1] = {x, y - h, 0};
        groundColliderVertices[n + 1] = {x, y};
        // Using x itself as the u coordinate keeps the texture fixed to the ground when the mesh
        // is rebuilt around another centre.
        groundUvs[2 * n] = {x, 1};
        groundUvs[2 * n + 1] = {x, 0};
        middleGroundMaskVertices[2 * n] = {x, y - std::min(MiddleGroundInset, h), 0};
        middleGroundMaskVertices[2 * n + 1] = {x, y - h, 0};
        middleGroundUvs[2 * n] = {x, middleTop};
        middleGroundUvs[2 * n + 1] = {x, 0};
    }
    for (int m = 1; m < p; ++m) {
        // Even indices are top vertices and odd ones bottom vertices. Both triangles wind the same
        // way: for m = 1 they are 0, 2, 1 and 2, 3, 1.
        int* t = &groundIndices[6 * (m - 1)];
        t[0] = 2 * m - 2;
        t[1] = 2 * m;
        t[2] = 2 * m - 1;
        t[3] = 2 * m;
        t[4] = 2 * m + 1;
        t[5] = 2 * m - 1;
    }
    previousGroundMeshBuiltAtOffset = offset;
    // The two bottom corners go before and after the surface points, so the list runs round the
    // outline in order.
    groundColliderVertices[0] = {groundVertices[0].x, groundVertices[1].y};
    groundColliderVertices[p + 1] = {groundVertices[2 * p - 2].x, groundVertices[2 * p - 1].y};
    return true;
}

bool GroundGenerator::NeedsRebuild(float centre) const {
    if (settings_.groundPrecision <= 0) return false;
    // Width 40, precision 400 and interval 10 give a step of 1 unit. The stored centre starts at
    // 0, so a centre near 0 does not ask for the first build.
    const float step = settings_.groundWidth / static_cast<float>(settings_.groundPrecision) *
                       static_cast<float>(settings_.groundRefreshInterval);
    return std::fabs(centre - previousGroundMeshBuiltAtOffset) > step;
}

float GroundGenerator::BackWallSearch(float x, float playerX, float a,
                                      const HeightFunction& height) {
    const engine::Vector2 from{x, a + height(x)};
    float placed = x;
    for (int i = 1; i <= kWallSteps; ++i) {
        const float e = x + kWallStep * static_cast<float>(i);
        if (e > playerX - kWallNearestToPlayer) break;
        const engine::Vector2 to{e, a + height(e)};
        const float dx = to.x - from.x, dy = to.y - from.y;
        // The angle is taken from the first point, not from the step before, and falls count like
        // rises. A difference of 0.2 at the first half unit is about 22 degrees and moves the
        // wall; 0.3 at one unit is about 17 and does not. The search still goes on, as a later
        // step may be steep enough.
        const float degrees = std::atan2(std::fabs(dy), dx) * (180.0f / kPi);
        if (degrees > kWallSlopeDegrees) placed = e;
    }
    return placed;
}

void GroundGenerator::InitAiSamplePoints(float backX, float frontX, const HeightFunction& height) {
    aiSamplePoints.clear();
    aiSampleDerivatives.clear();
    aiSamplePointMaxima.clear();
    aiSamplePointMinima.clear();
    aiSamplePointMaximaDerivatives.clear();
    aiSamplePointMinimaDerivatives.clear();

    const float span = std::fabs(backX - frontX) * 4;
    const int n = std::isfinite(span) ? static_cast<int>(std::nearbyint(span)) : 0;
    for (int k = 0; k < n; ++k) {
        const float x = frontX + (backX - frontX) * static_cast<float>(k) / static_cast<float>(n);
        aiSamplePoints.push_back({x, height(x)});
    }
    for (int k = 0; k + 1 < n; ++k) {
        const engine::Vector2 a = aiSamplePoints[k], b = aiSamplePoints[k + 1];
        // Samples run from front to back, so dx is negative when the back wall is on the left; the
        // quotient is still the slope toward positive x.
        const float dx = b.x - a.x;
        aiSampleDerivatives.push_back(dx != 0 ? (b.y - a.y) / dx : 0.0f);
    }
    for (int k = 1; k + 1 < n; ++k) {
        const float y = aiSamplePoints[k].y;
        if (y > aiSamplePoints[k - 1].y && y > aiSamplePoints[k + 1].y)
            aiSamplePointMaxima.push_back(aiSamplePoints[k]);
        if (y < aiSamplePoints[k - 1].y && y < aiSamplePoints[k + 1].y)
            aiSamplePointMinima.push_back(aiSamplePoints[k]);
    }
    const auto& d = aiSampleDerivatives;
    // There is one slope fewer than there are samples, hence the earlier stop: d[k + 1] must
    // exist. The slope travels in the z of the point.
    for (int k = 1; k + 2 < n; ++k) {
        const engine::Vector3 at{aiSamplePoints[k].x, aiSamplePoints[k].y, d[k]};
        if (d[k - 1] < d[k] && d[k] > d[k + 1]) aiSamplePointMaximaDerivatives.push_back(at);
        if (d[k - 1] > d[k] && d[k] < d[k + 1]) aiSamplePointMinimaDerivatives.push_back(at);
    }
}

}  // namespace game
