// Cost of drawing a battle-sized scene with the software renderer at
// 1280 x 720: a 300-column ground mesh with a repeating texture, 6 vehicles of
// 40 sprites each, 400 particles, 30 trails and 3 parallax layers of 3 tiles
// behind, seen by a main and a background camera. Targets: 4 ms a frame on
// one thread, 1.5 ms on all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/render/art.h"
#include "engine/render/camera.h"
#include "engine/render/detail/soft_raster.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"

using namespace engine;

namespace {

constexpr int kBackgroundLayer = 9;

void UseTempDataDir() {
    static bool done = false;
    if (done) return;
    done = true;
    Paths::SetDataDir(std::filesystem::temp_directory_path() / "treadfire-bench");
}

float Surface(float x) {
    return -2.5f + std::sin(x * 0.35f) * 1.2f + std::sin(x * 1.3f) * 0.3f;
}

void BuildBattle() {
    Random::InitState(11);
    // Cameras: the background first, the battle over it.
    auto* bgCam = GameObject::Create("Background Camera")->AddComponent<Camera>();
    bgCam->SetDepth(-1);
    bgCam->SetCullingMask(1u << kBackgroundLayer);
    bgCam->SetOrthographicSize(7.5f);
    bgCam->SetBackgroundColor(*Art::PaletteColor("sky"));
    auto* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetOrthographicSize(7.5f);
    cam->SetCullingMask(~(1u << kBackgroundLayer));
    cam->SetClearFlags(CameraClearFlags::Nothing);

    // Three parallax layers of three tiles each, filling the view.
    auto hills = Art::GetSprite("hills_far");
    for (int layer = 0; layer < 3; ++layer)
        for (int tile = 0; tile < 3; ++tile) {
            auto* o = GameObject::Create("tile", bgCam->gameObject());
            o->SetLayer(kBackgroundLayer);
            o->transform().SetLocalPosition({(tile - 1) * 8.0f + layer * 1.5f, -7.5f + layer, 10});
            o->transform().SetLocalScale({1.0f, 1.0f + layer * 0.5f, 1});
            auto* r = o->AddComponent<SpriteRenderer>(hills);
            r->SetSortingOrder(layer);
            r->SetColor(
                Color::Lerp(Color::white(), *Art::PaletteColor("sky"), 0.5f - layer * 0.2f));
        }

    // The ground: 300 columns over 60 units, its texture repeating every 2 units
    // along and stretched over the depth.
    auto* ground = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
    ground->SetTexture(Art::GetSprite("ground_tile")->texture());
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    const int columns = 300;
    const float x0 = -30, width = 60, bottom = -9;
    for (int i = 0; i <= columns; ++i) {
        float x = x0 + width * i / columns;
        v.push_back({x, Surface(x), 0});
        v.push_back({x, bottom, 0});
        uv.push_back({x / 2, 0});
        uv.push_back({x / 2, 1});
        if (i > 0) {
            int b = 2 * i;
            tri.insert(tri.end(), {b - 2, b - 1, b, b - 1, b + 1, b});
        }
    }
    ground->mesh().SetVertices(v);
    ground->mesh().SetUVs(uv);
    ground->mesh().SetTriangles(tri);

    // Six vehicles of 40 sprites: hull, turret, wheels, plates, bolts.
    const char* parts[] = {"crate", "wheel", "shell", "white_square", "coin", "star", "gem"};
    for (int vIdx = 0; vIdx < 6; ++vIdx) {
        auto* tank = GameObject::Create("Vehicle");
        float x = -11 + vIdx * 4.4f;
        tank->transform().SetPosition({x, Surface(x) + 0.8f, 0});
        tank->transform().SetRotation(std::sin(x) * 8);
        if (vIdx >= 3) tank->transform().SetLocalScale({-1, 1, 1});
        tank->AddComponent<SortingGroup>()->SetSortingOrder(vIdx == 0 ? 100 : 0);
        for (int s = 0; s < 40; ++s) {
            auto* part = GameObject::Create("part", tank);
            part->transform().SetLocalPosition(
                {Random::Range(-1.2f, 1.2f), Random::Range(-0.5f, 0.7f), 0});
            part->transform().SetLocalRotation(s % 3 == 0 ? 0.0f : Random::Range(-30.0f, 30.0f));
            float scale = Random::Range(0.5f, 1.2f);
            part->transform().SetLocalScale({scale, scale, 1});
            auto* r = part->AddComponent<SpriteRenderer>(Art::GetSprite(parts[s % 7]));
            r->SetSortingOrder(s);
            if (s % 5 == 0) r->SetColor({1, 0.9f, 0.8f, 0.85f});
        }
    }

    // 400 particles in four systems (smoke, sparks, dust, flame).
    for (int p = 0; p < 4; ++p) {
        auto* o = GameObject::Create("Effect");
        o->transform().SetPosition({-8.0f + p * 5, 0, 0});
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main().maxParticles = 100;
        ps->main().startLifetime = 100;
        ps->main().startSize = ParticleRange(0.2f, 0.8f);
        ps->main().startColor = Color{1, 0.6f, 0.2f, 0.8f};
        ps->main().startSpeed = 0;
        ps->emission().rateOverTime = 0;
        ps->shape().radius = 2;
        ps->Emit(100);
        ps->Simulate(0);
    }

    // 30 trails of shells in flight.
    for (int t = 0; t < 30; ++t) {
        auto* o = GameObject::Create("Shell");
        auto* trail = o->AddComponent<TrailRenderer>();
        trail->SetTime(100);
        trail->SetWidth(0.15f, 0.02f);
        trail->SetColors(Color{1, 1, 0.8f, 0.9f}, Color{1, 1, 1, 0});
        trail->SetMinVertexDistance(0);
        float sx = Random::Range(-12.0f, 12.0f), sy = Random::Range(-1.0f, 5.0f);
        for (int k = 0; k < 20; ++k) {
            o->transform().SetPosition({sx + k * 0.25f, sy + std::sin(k * 0.3f) * 0.8f, 0});
            trail->LateUpdate();
        }
    }
}

// The battle scene on a 1280x720 offscreen target, rasterised by the
// benchmark's argument in threads (0 = one per core, as the game runs); null
// when there is no target.
RenderSystem* BattleSceneFor(benchmark::State& state, Engine& eng) {
    UseTempDataDir();
    detail::SoftRaster::SetThreadLimit(static_cast<int>(state.range(0)));
    auto& rs = eng.GetSystem<RenderSystem>();
    if (!rs.UseOffscreenTarget(1280, 720)) {
        state.SkipWithError("no offscreen target");
        return nullptr;
    }
    BuildBattle();
    return &rs;
}

// Every frame is drawn whole, as in a battle where everything moves.
void BM_DrawBattleScene(benchmark::State& state) {
    detail::SoftRaster::SetPartialRedraw(false);
    Engine eng;
    RenderSystem* scene = BattleSceneFor(state, eng);
    if (!scene) {
        detail::SoftRaster::SetPartialRedraw(true);
        return;
    }
    RenderSystem& rs = *scene;
    eng.Frame(0);  // activates everything; drawing as in the game
    for (auto _ : state) rs.DrawFrame();
    state.counters["renderers"] = rs.renderersDrawn();
    state.counters["batches"] = rs.batches();
    detail::SoftRaster::SetThreadLimit(0);
    detail::SoftRaster::SetPartialRedraw(true);
}
BENCHMARK(BM_DrawBattleScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene with one small sprite moving (a menu where little moves):
// only what changed is drawn again.
void BM_DrawSmallChange(benchmark::State& state) {
    Engine eng;
    RenderSystem* rs = BattleSceneFor(state, eng);
    if (!rs) return;
    auto* mover = GameObject::Create("mover");
    mover->AddComponent<SpriteRenderer>(Art::GetSprite("hills_far"))->SetSortingOrder(500);
    mover->transform().SetLocalScale({0.1f, 0.1f, 1});
    eng.Frame(0);
    int frame = 0;
    for (auto _ : state) {
        mover->transform().SetPosition({std::sin(++frame * 0.1f), 4, 0});
        rs->DrawFrame();
    }
    detail::SoftRaster::SetThreadLimit(0);
}
BENCHMARK(BM_DrawSmallChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
