#pragma once
// Boots the real game scenes headless on the fake clock.
#include <functional>

#include "support/engine_fixture.h"

namespace testsupport {

class BootTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads "Boot" and runs frames until the first reloads are over and the
    // menu scene is up (bounded).
    void BootToMenus();
    // Runs frames until `done` answers true; fails the test after `maxFrames`.
    void RunUntil(const std::function<bool()>& done, int maxFrames = 2000);
};

// The whole game, headless: the boot with the real battle scenes, the
// scripted driver at the wheel when asked for.
class GameTest : public BootTest {
  protected:
    explicit GameTest(bool autoplay = false) : autoplay_(autoplay) {}
    void SetUp() override;
    void TearDown() override;
    // Quits as a player closing the window would and starts the game again
    // on the same data folder, up to the menus.
    void Restart();
    // A tap as a player at the keyboard gives it: Space pressed and let go,
    // a frame each.
    void Tap();

  private:
    bool autoplay_;
    bool taps_ = false;
};

}  // namespace testsupport
