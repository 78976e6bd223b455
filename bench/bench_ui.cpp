// Cost of a menu screen of 300 widgets laid out and drawn each frame with the
// software renderer at 1280 x 720: a top bar, a scrolling list of 42 rows
// (background, icon, two labels, a button with its label), a grid of tiles
// and a tab row, under a reference-resolution canvas. Target: 2 ms a frame,
// with no text rasterized again while nothing changes.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

// Builds a shop-like screen from three generated swatch sprites and times whole engine frames over
// it, so layout and drawing are measured together. The benchmark creates the engine and its
// offscreen target first, since the screen is built into the current UI system. A few untimed
// frames then settle the screen before the text render total is noted. The same total is read
// again after the timed loop, and the difference shows whether labels were rasterized while
// nothing changed.
std::shared_ptr<Sprite> Swatch(Uint8 r, Uint8 g, Uint8 b) {
    auto tex = Texture::Create(32, 32, "swatch");
    SDL_Surface* s = tex->surface();
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    // Inset by 4 on each side (4 + 24 + 4 = 32), which leaves a full-colour border around a centre
    // at half brightness.
    SDL_Rect inner{4, 4, 24, 24};
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, Uint8(r / 2), Uint8(g / 2), Uint8(b / 2), 255));
    // The pixels were written straight into the surface, so the texture has to be told that they
    // changed.
    tex->MarkDirty();
    return Sprite::Create(tex);
}

// Builds the screen; answers the number of widgets (graphics) in it.
int BuildScreen() {
    auto panel = Swatch(60, 90, 140), icon = Swatch(230, 180, 40), button = Swatch(80, 170, 90);
    // The reference is portrait while the render target is landscape, so the sizes below are
    // reference units, not pixels.
    UiNode screen = UiNode::CreateCanvas("Shop", 0, {1080, 1920}, 1);
    screen.AddImage("Background").Stretch().Color({0.1f, 0.12f, 0.16f, 1});

    UiNode bar =
        screen.AddImage("TopBar", panel).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 160);
    bar.rect()->SetSizeDelta({0, 160});
    bar.HorizontalLayout(20, {20, 20, 20, 20}, TextAnchor::MiddleLeft);
    for (const char* name : {"Coins", "Gems", "Chests"}) {
        UiNode slot = bar.AddImage(name, panel).Size(300, 110);
        slot.AddImage("Icon", icon).Anchor(anchor::Left).Pos(60, 0).Size(80, 80);
        slot.AddText("Count", "12,345", 44)
            .Anchor(anchor::Right)
            .Pivot({1, 0.5f})
            .Pos(-16, 0)
            .Size(180, 70)
            .Align(TextAnchor::MiddleRight);
    }

    UiNode list =
        screen.AddScrollView("List", false, true).Anchors({0, 0}, {1, 1}).Pivot({0.5f, 0.5f});
    // The bottom edge at 620 clears the tile grid, which spans 180 to 600; the top inset of 200
    // clears the 160 high bar.
    list.rect()->SetOffsetMin({40, 620});
    list.rect()->SetOffsetMax({-40, -200});
    UiNode content = list.Content().VerticalLayout(12, {0, 0, 0, 0});
    // Each row takes 150 plus the spacing of 12, so 42 rows give 6804. Change this together with
    // the row height, the spacing or the row count.
    content.rect()->SetSizeDelta({0, 42 * 162.0f});
    for (int i = 0; i < 42; ++i) {
        UiNode row = content.AddImage("Row" + std::to_string(i), panel).Size(1000, 150);
        row.AddImage("Icon", icon).Anchor(anchor::Left).Pos(90, 0).Size(120, 120);
        row.AddText("Title", "Armoured offer " + std::to_string(i + 1), 40)
            .Anchor(anchor::Left)
            .Pivot({0, 0.5f})
            .Pos(170, 25)
            .Size(500, 56);
        // Centred at -30 and 40 high, this spans -50 to -10, just below the title's -3 to 53; both
        // fit the row's 75 either side of its middle.
        row.AddText("Detail", "Three cards and a chest", 28)
            .Anchor(anchor::Left)
            .Pivot({0, 0.5f})
            .Pos(170, -30)
            .Size(500, 40)
            .Color({0.8f, 0.8f, 0.8f, 1});
        row.AddButton("Buy", "BUY", button)
            .Anchor(anchor::Right)
            .Pivot({1, 0.5f})
            .Pos(-20, 0)
            .Size(220, 100)
            .FontSize(40);
    }

    UiNode grid = screen.AddPanel("Tiles").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Pos(0, 180);
    grid.rect()->SetSizeDelta({-80, 420});
    grid.Grid({190, 190}, {20, 20}, {}, TextAnchor::MiddleCenter);
    for (int i = 0; i < 10; ++i) {
        UiNode tile = grid.AddImage("Tile" + std::to_string(i), panel);
        // The fill runs from a tenth of the circle on the first tile to a full one on the last, so
        // partial radial fills are part of the cost.
        tile.AddImage("Icon", icon)
            .Size(120, 120)
            .Fill(Image::FillMethod::Radial360, 0.1f * (i + 1));
        tile.AddText("Label", "x" + std::to_string(i * 5), 30)
            .Anchor(anchor::Bottom)
            .Pos(0, 24)
            .Size(170, 40)
            .Align(TextAnchor::MiddleCenter);
    }
    UiNode tabs = screen.AddPanel("Tabs").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0});
    tabs.rect()->SetSizeDelta({0, 150});
    // Five buttons of 190, four gaps of 10 and the side padding of 20 come to 1010 units, within
    // the reference width of 1080.
    tabs.HorizontalLayout(10, {10, 10, 10, 10}, TextAnchor::MiddleCenter);
    for (const char* name : {"Garage", "Shop", "Play", "Events", "Settings"})
        tabs.AddButton(name, name, button).Size(190, 120).FontSize(34);
    screen.Activate();
    UISystem::Current().ForceUpdateCanvases();
    // By the calls above: 2 for background and bar, 9 in the slots, 252 in the rows, 30 in the
    // tiles and 10 in the tabs, 303 before anything the scroll view adds itself.
    return UISystem::Current().graphicCount();
}

// Sums the labels' running render counts, so a single reading includes the first rasterizing; the
// caller subtracts two readings.
int TextRenders() {
    int n = 0;
    for (auto* t : GameObject::FindObjectsOfType<Label>()) n += t->renderCount();
    return n;
}

void BM_UiScreen(benchmark::State& state) {
    Paths::SetDataDir(std::filesystem::temp_directory_path() / "treadfire-bench");
    Engine eng;
    auto& render = eng.GetSystem<RenderSystem>();
    std::string error;
    if (!render.UseOffscreenTarget(1280, 720, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int widgets = BuildScreen();
    eng.RunFrames(3);  // every text rasterized once
    int before = TextRenders();
    // The fixed step advances the engine by the same amount each iteration, however long the frame
    // really took.
    for (auto _ : state) eng.Frame(1.0 / 60.0);
    state.counters["widgets"] = widgets;
    // An average over the timed frames: 0 when no label was redrawn, 1 if a single label was
    // redrawn on each frame.
    state.counters["textRendersPerFrame"] =
        benchmark::Counter(double(TextRenders() - before) / double(state.iterations()));
}
BENCHMARK(BM_UiScreen)->Unit(benchmark::kMillisecond);

}  // namespace
