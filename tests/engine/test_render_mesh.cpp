// Meshes with repeating textures, lines and trails.
#include <cmath>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/time.h"
#include "render_fixture.h"

using namespace engine;
using testsupport::Near;
using testsupport::Rgba;

namespace {

// Checks drawn geometry in two ways. The first test calls the UV splitter directly and measures
// the triangles it returns; the others put a mesh, line or trail on an object, run frames and
// compare pixels at chosen world positions. Quad builds the mesh for both kinds, and its corner
// order fixes which vertex colour lands where. Each change to a mesh, tint or position is followed
// by Frames before pixels are read, since the picture being sampled comes from the last frame run.
const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// 20 x 10 pixels: the left half red, the right half blue.
std::shared_ptr<Texture> HalfAndHalf() {
    // The colours meet at column 10, so u below 0.5 samples red and u above it blue.
    auto tex = Texture::Create(20, 10, "halves");
    SDL_Surface* s = tex->surface();
    SDL_Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    return tex;
}

// Corners run from (x0, y0) to (x1, y0), (x1, y1) and (x0, y1), and the two triangles share the
// diagonal from corner 0 to corner 2. v is 1 along y0 and 0 along y1. Per-vertex data set later
// must follow this order.
void Quad(Mesh& m, float x0, float x1, float y0, float y1, float u0, float u1) {
    m.SetVertices({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    m.SetUVs({{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});
}

// Sums half the absolute cross product of each triangle's edges, so winding does not matter. An
// empty index list gives 0.
float Area(const SplitMesh& s) {
    float a = 0;
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        Vector2 p = s.positions[s.indices[i]], q = s.positions[s.indices[i + 1]],
                r = s.positions[s.indices[i + 2]];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

TEST(MeshSplit, TrianglesAreCutAtWholeNumbersAndKeepTheirArea) {
    struct Case {
        float u0, u1;
        bool repeat;
        size_t minTriangles;
    };
    // The triangle counts are lower bounds, because the diagonal may add pieces. For 0.5..2.5 the
    // cuts fall at u = 1 and u = 2, leaving three cells of at least two triangles each.
    const Case cases[] = {
        {0, 1, true, 2},                           // one cell: nothing to cut
        {0.5f, 2.5f, true, 6},                     // three cells
        {-1.5f, 0.25f, true, 4}, {3, 4, true, 2},  // whole cell far along: moved back into 0..1
        {0, 3, false, 2},                          // not repeating: clamped, not cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u0 << ".." << c.u1);
        Mesh m;
        Quad(m, 0, 4, 0, 1, c.u0, c.u1);
        SplitMesh s = SplitRepeatingUVs(m, c.repeat, false);
        // The quad is 4 by 1, so lost or doubled pieces would move the sum away from 4.
        EXPECT_NEAR(Area(s), 4.0f, 1e-4);
        EXPECT_GE(s.indices.size() / 3, c.minTriangles);
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 3; ++k) {
                float u = s.uv[s.indices[i + k]].x;
                lo = std::min(lo, u);
                hi = std::max(hi, u);
            }
            EXPECT_GE(lo, 0.0f);
            EXPECT_LE(hi, 1.0f);
        }
        // Clamped coordinates no longer equal the fractional part of the original u, so the check
        // below would not apply.
        if (!c.repeat) continue;
        // Each piece's position still matches its texture coordinate's place.
        for (size_t i = 0; i < s.positions.size(); ++i) {
            // u runs linearly over the quad's width of 4. With 0.5..2.5, x = 2 gives 1.5 and a
            // fraction of 0.5.
            float uAtX = c.u0 + (c.u1 - c.u0) * s.positions[i].x / 4;
            float frac = uAtX - std::floor(uAtX);
            float u = s.uv[i].x;
            // On a cut, the piece on one side ends at u = 1 and its neighbour starts at 0, while
            // the fraction has a single value there, so both ends are accepted.
            EXPECT_TRUE(std::fabs(u - frac) < 1e-3f || std::fabs(u - 1) < 1e-3f ||
                        std::fabs(u) < 1e-3f)
                << u << " vs " << frac;
        }
    }
    Mesh bad;
    bad.SetVertices({{0, 0, 0}, {1, 0, 0}});
    bad.SetTriangles({0, 1, 7});  // a bad index draws nothing rather than crashing
    EXPECT_TRUE(SplitRepeatingUVs(bad, true, false).indices.empty());
}

class RenderMesh : public testsupport::RenderTest {};

TEST_F(RenderMesh, RepeatingGroundTextureShowsEachRepeat) {
    auto* ground = GameObject::Create("ground")->AddComponent<MeshRenderer>();
    ground->SetTexture(HalfAndHalf());
    Quad(ground->mesh(), -4, 4, -1, 1, 0, 2);  // the texture twice across 8 units
    Frames(1);
    // Each repeat covers 4 units and each colour 2, so the four samples sit mid-band, away from
    // the colour edges.
    EXPECT_TRUE(Near(WorldPixel(-3, 0), kRed));
    EXPECT_TRUE(Near(WorldPixel(-1, 0), kBlue));
    EXPECT_TRUE(Near(WorldPixel(1, 0), kRed));  // without the cut this reads blue
    EXPECT_TRUE(Near(WorldPixel(3, 0), kBlue));
    EXPECT_TRUE(Near(WorldPixel(0, 2), kBlack));

    // Editing the mesh is picked up on the next frame.
    Quad(ground->mesh(), -4, 4, -1, 1, 0, 1);
    Frames(1);
    // One repeat now spans all 8 units, which swaps the colours at x = -1 and x = 1; a stale mesh
    // would fail both checks.
    EXPECT_TRUE(Near(WorldPixel(-1, 0), kRed));
    EXPECT_TRUE(Near(WorldPixel(1, 0), kBlue));
}

TEST_F(RenderMesh, VertexColoursAndTintMultiply) {
    auto* mr = GameObject::Create("mesh")->AddComponent<MeshRenderer>();
    Quad(mr->mesh(), -4, 4, -1, 1, 0, 1);
    // In Quad's corner order, this makes the y = -1 edge red and the y = 1 edge white.
    mr->mesh().SetColors({Color::red(), Color::red(), Color::white(), Color::white()});
    mr->SetColor({1, 1, 0, 1});
    Frames(1);
    // At y = -0.9 the blend is 5% of the way to white, adding about 13 of green, hence the
    // tolerance of 20.
    EXPECT_TRUE(Near(WorldPixel(0, -0.9f), Rgba{255, 0, 0, 255}, 20));   // red row
    EXPECT_TRUE(Near(WorldPixel(0, 0.9f), Rgba{255, 255, 0, 255}, 20));  // white x yellow
    // A new tint, then the object moved: the next frames follow.
    mr->SetColor({0, 1, 1, 1});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0.9f), Rgba{0, 255, 255, 255}, 20));
    mr->transform().SetPosition({0, 3, 0});
    Frames(1);
    // The quad now spans y = 2 to 4, so its old place is empty and 3.9 matches the earlier sample
    // at 0.9.
    EXPECT_TRUE(Near(WorldPixel(0, 0.9f), kBlack, 20));
    EXPECT_TRUE(Near(WorldPixel(0, 3.9f), Rgba{0, 255, 255, 255}, 20));
}

class RenderLine : public testsupport::RenderTest {};

TEST_F(RenderLine, TwoPointLineBlendsItsEndColoursAndKeepsItsWidth) {
    auto* line = GameObject::Create("tracer")->AddComponent<LineRenderer>();
    line->SetPositions({{-6, 0, 0}, {6, 0, 0}});
    line->SetWidth(1, 1);
    line->SetColors(Color::red(), Color::blue());
    Frames(1);
    // The end samples lie 0.2 inside a 12-unit line, about 1/60 of the blend, so nearly pure
    // colour is expected.
    Rgba left = WorldPixel(-5.8f, 0), right = WorldPixel(5.8f, 0), mid = WorldPixel(0, 0);
    EXPECT_GT(left.r, 230);
    EXPECT_LT(left.b, 25);
    EXPECT_GT(right.b, 230);
    EXPECT_LT(right.r, 25);
    EXPECT_NEAR(mid.r, 128, 12);
    EXPECT_NEAR(mid.b, 128, 12);
    // A width of 1 reaches 0.5 to either side, so 0.8 is already background.
    EXPECT_TRUE(Near(WorldPixel(0, 0.8f), kBlack));
    EXPECT_TRUE(Near(WorldPixel(-7, 0), kBlack));

    // Local space follows the object.
    line->SetUseWorldSpace(false);
    line->gameObject()->transform().SetPosition({0, 2, 0});
    Frames(1);
    EXPECT_TRUE(Near(WorldPixel(0, 0), kBlack));
    // The middle of the blend has only about 128 red, hence the low threshold.
    EXPECT_GT(WorldPixel(0, 2).r, 100);
}

class RenderTrail : public testsupport::RenderTest {};

TEST_F(RenderTrail, TrailFollowsTheObjectAndFadesAwayAfterItStops) {
    auto* shell = GameObject::Create("shell");
    auto* trail = shell->AddComponent<TrailRenderer>();
    trail->SetTime(0.2f);
    trail->SetWidth(0.6f, 0.6f);
    trail->SetColors(Color::white(), Color::white());
    shell->transform().SetPosition({-6, 0, 0});
    // Moving in small steps with a frame after each lets the trail gather points along the path;
    // the shell ends near x = 0.
    for (int i = 0; i < 20; ++i) {
        shell->transform().Translate({0.3f, 0, 0});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(trail->time(), 0.2f);
    // At 60 frames a second, 0.2 s holds about 12 points. They reach back roughly 3.6 units, so x
    // = -5.5 has expired while one unit behind the head is still covered.
    EXPECT_GT(trail->positionCount(), 8);
    EXPECT_LT(trail->positionCount(), 16);
    // The newest part is drawn behind the shell, the oldest has already gone.
    Vector3 head = shell->transform().position();
    EXPECT_GT(WorldPixel(head.x - 1, 0).r, 200);
    EXPECT_TRUE(Near(WorldPixel(-5.5f, 0), kBlack));

    // The shell stops (its sprite hidden, body asleep): the trail still fades out.
    Frames(40);
    // Forty frames last over three times the trail's time. One point may remain, but it spans no
    // length to draw.
    EXPECT_LE(trail->positionCount(), 1);
    EXPECT_TRUE(Near(WorldPixel(head.x - 1, 0), kBlack));

    trail->Clear();
    EXPECT_LE(trail->positionCount(), 1);
}

}  // namespace
