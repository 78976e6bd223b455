// The garage as the player sees it at 1280 x 720, with an owned and with a
// locked tank: garage_unlocked.png and garage_locked.png in the build folder
// (or the folder named by TREADFIRE_SHOTS) for a person to look over;
// and every tank, in every skin over every level's backdrop, shows its body.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/render_system.h"
#include "layout_check.h"
#include "support/shots.h"
#include "test_garage_fixture.h"
#include "ui/count_text.h"
#include "ui/menu_controller.h"

namespace {

using testsupport::PixelAt;
using testsupport::ShotFolder;

using garagetest::GarageTest;
using PDM = game::PlayerDataManager;

class GarageLook : public GarageTest {
  protected:
    void SetUp() override {
        GarageTest::SetUp();
        testsupport::DrawOffscreen(eng().GetSystem<engine::RenderSystem>(), 1280, 720);
    }
    // Draws a frame into `name` and answers whether the middle of the picture
    // (where the shown tank stands) differs from the sky above it.
    bool Capture(const char* name) {
        SDL_Surface* frame = testsupport::CaptureShot(eng().GetSystem<engine::RenderSystem>(), name,
                                                      [this] { Frames(1); });
        if (!frame) return false;
        int differing = 0;
        for (int x = 560; x < 720; x += 8)
            differing += PixelAt(frame, x, 400) != PixelAt(frame, x, 200);
        return differing > 4;
    }
};

TEST_F(GarageLook, AnOwnedAndALockedTank) {
    Own(0, 1);
    PDM::AddCoins(1250, false, false);
    PDM::AddGems(80, false);
    game::GarageMenu* g = Open(0);
    Frames(150);  // the previews settle, the bars glide, the demo shot flies
    EXPECT_TRUE(Capture("garage_unlocked.png"));

    g->SetTank(7);
    Frames(90);
    EXPECT_TRUE(garagetest::Shown(g->lockedContainer));
    EXPECT_TRUE(Capture("garage_locked.png"));
}

// The bottom row and the name plate at 4:3, 16:9 and 21:9: Play and level up
// clear of the stats and skins panels, the plate clear of the top counters.
TEST_F(GarageLook, TheMiddleColumnAndTheNamePlateStandClearAtEveryShape) {
    Own(0, 1);
    game::GarageMenu* g = Open(0);
    auto& render = eng().GetSystem<engine::RenderSystem>();
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::string error;
        ASSERT_TRUE(render.UseOffscreenTarget(w, h, &error)) << error;
        Frames(3);
        using layoutcheck::BoxOf;
        auto* screen = g->gameObject();
        std::vector<layoutcheck::Box> middle = {BoxOf("Play", g->playButton->gameObject()),
                                                BoxOf("Upgrade", g->upgradeButton->gameObject())};
        std::vector<layoutcheck::Box> panels = {
            BoxOf("StatsPanel", screen->transform().Find("StatsPanel")->gameObject()),
            BoxOf("CustomizePanel", screen->transform().Find("CustomizePanel")->gameObject())};
        for (const auto& b : panels) layoutcheck::ExpectOnScreen(b, w, h);
        layoutcheck::ExpectApart(middle, panels);
        auto* coins = game::MenuController::instance()->topTotalCoinsText.get();
        ASSERT_NE(coins, nullptr);
        const std::vector<layoutcheck::Box> plate = {
            BoxOf("NamePlate", screen->transform().Find("NamePlate")->gameObject())};
        const std::vector<layoutcheck::Box> counters = {
            BoxOf("Counters", coins->transform().parent()->gameObject())};
        layoutcheck::ExpectApart(plate, counters);
    }
}

}  // namespace

namespace {

// Every garage position, in every skin, over every level's backdrop: the
// preview body draws something where it stands. Each picture is compared with
// the same frame with the body hidden.
class GarageBodies : public GarageLook {
  protected:
    SDL_Surface* Draw() {
        Frames(1);
        return eng().GetSystem<engine::RenderSystem>().lastFrame();
    }
};

TEST_F(GarageBodies, EveryTankSkinAndLevelShowsItsBody) {
    for (int i = 0; i < 10; ++i) Own(i, 1);
    game::GarageMenu* g = Open(0);
    const int positions = g->previewCount();
    ASSERT_EQ(positions, static_cast<int>(garagetest::Shipped()->tankOrder.size()));
    for (int position = 0; position < positions; ++position) {
        g->SetTank(position);
        Frames(45);  // the carousel glides to it and the body settles on the floor
        game::TankContainer* body = g->ShownPreview();
        ASSERT_NE(body, nullptr) << "no preview at garage position " << position;
        const game::Tank& tank = *PDM::GetGarageTank(position);
        for (size_t level = 0; level < g->garageBackgrounds.size(); ++level) {
            for (size_t b = 0; b < g->garageBackgrounds.size(); ++b)
                g->garageBackgrounds[b]->SetActive(b == level);
            body->gameObject()->SetActive(false);
            SDL_Surface* empty = Draw();
            ASSERT_NE(empty, nullptr);
            std::vector<uint32_t> without(
                static_cast<const uint32_t*>(empty->pixels),
                static_cast<const uint32_t*>(empty->pixels) + empty->h * (empty->pitch / 4));
            const int pitch = empty->pitch / 4;
            body->gameObject()->SetActive(true);
            for (size_t skin = 0; skin < tank.tankSkins.size(); ++skin) {
                g->SetSkinInfo(static_cast<int>(skin));
                SDL_Surface* frame = Draw();
                ASSERT_NE(frame, nullptr);
                // The middle band of the picture, where the shown tank stands.
                int differing = 0, sampled = 0;
                for (int y = frame->h / 3; y < frame->h * 3 / 4; y += 4)
                    for (int x = frame->w * 3 / 8; x < frame->w * 5 / 8; x += 4, ++sampled)
                        differing += PixelAt(frame, x, y) != without[y * pitch + x];
                EXPECT_GT(differing, sampled / 20)
                    << tank.name << " (garage position " << position << "), skin " << skin
                    << ", level " << level << ": its body does not show";
            }
        }
        g->SetSkinInfo(0);
    }
}

}  // namespace
