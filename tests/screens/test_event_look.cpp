// The weekly event screen mid-run and the unclaimed-rewards popup as the
// player sees them, against the loopback game server: event_run_*.png and
// event_unclaimed.png in the build folder (or TREADFIRE_SHOTS) for a
// person to look over, at 16:9, 4:3 and 21:9.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/render_system.h"
#include "event_fixture.h"
#include "support/shots.h"

namespace {

using testsupport::PixelAt;
using testsupport::ShotFolder;

using eventtest::EventMenu;
using eventtest::MenuController;
using eventtest::PDM;

class EventLook : public eventtest::EventScreenTest {
  protected:
    void Use(int w, int h) {
        testsupport::DrawOffscreen(eng().GetSystem<engine::RenderSystem>(), w, h);
    }
    // Draws a frame into `name`; answers how many samples along the row at
    // `yFraction` of the height differ from the left edge.
    int Capture(const std::string& name, int w, int h, float yFraction = 0.5f) {
        return testsupport::SamplesOffTheEdge(
            testsupport::CaptureShot(eng().GetSystem<engine::RenderSystem>(), name,
                                     [this] { Frames(1); }),
            w, static_cast<int>(h * yFraction));
    }
};

TEST_F(EventLook, RunInProgressAtThreeAspects) {
    auto& event = Serve();
    event.With([](auto& s) {
        s.run.active = true;
        s.run.wins = 6;
        s.run.losses = 1;
        s.run.rewardsClaimed = 3;
        s.run.vipRewardsClaimed = 3;
    });
    PDM::AddGems(120, false);
    PDM::AddCoins(4300, false, false);
    struct Aspect {
        const char* tag;
        int w, h;
    };
    for (const Aspect& a :
         {Aspect{"16x9", 1280, 720}, Aspect{"4x3", 1024, 768}, Aspect{"21x9", 1680, 720}}) {
        Use(a.w, a.h);
        auto* menu = OpenEvent();
        ASSERT_TRUE(PumpUntil([&] { return menu->rewardsSet && menu->runLoadingDone(); }));
        Frames(20);
        EXPECT_TRUE(menu->playButton->gameObject()->activeSelf());
        // The track crosses the screen between the bands.
        EXPECT_GT(Capture(std::string("event_run_") + a.tag + ".png", a.w, a.h, 0.42f), 20)
            << a.tag;
        MenuController::HideMenu<EventMenu>();
    }
}

TEST_F(EventLook, UnclaimedRewardsAtTheEndOfARun) {
    auto& event = Serve();
    event.With([](auto& s) {
        s.run.active = true;
        s.run.wins = 11;
        s.run.losses = 3;
        s.run.rewardsClaimed = 2;
        s.run.vipRewardsClaimed = 2;
    });
    Use(1280, 720);
    OpenEvent();
    ASSERT_TRUE(PumpUntil([&] { return MenuController::IsShown<game::UnclaimedRewardsPopup>(); }));
    Frames(20);
    EXPECT_GT(Capture("event_unclaimed.png", 1280, 720), 20);
}

}  // namespace
