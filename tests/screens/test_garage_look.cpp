// The garage as the player sees it at 1280 x 720, with an owned and with a
// locked tank: garage_unlocked.png and garage_locked.png in the build folder
// (or the folder named by TREADFIRE_GALLERY_DIR) for a person to look over.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/render_system.h"
#include "test_garage_fixture.h"

namespace {

using garagetest::GarageTest;
using PDM = game::PlayerDataManager;

std::filesystem::path OutDir() {
    const char* dir = std::getenv("TREADFIRE_GALLERY_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

uint32_t PixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

class GarageLook : public GarageTest {
  protected:
    void SetUp() override {
        GarageTest::SetUp();
        auto& render = eng().GetSystem<engine::RenderSystem>();
        std::string error;
        ASSERT_TRUE(render.UseOffscreenTarget(1280, 720, &error)) << error;
        render.KeepLastFrame(true);
    }
    // Draws a frame into `name` and answers whether the middle of the picture
    // (where the shown tank stands) differs from the sky above it.
    bool Capture(const char* name) {
        auto& render = eng().GetSystem<engine::RenderSystem>();
        auto out = OutDir() / name;
        std::filesystem::remove(out);
        render.RequestCapture(out);
        Frames(1);
        EXPECT_TRUE(std::filesystem::exists(out)) << out;
        SDL_Surface* frame = render.lastFrame();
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

}  // namespace
