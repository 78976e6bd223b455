// The player's controls: what the touch buttons send each frame, the
// booster button, the banner request, the buttons' press reporting, desktop
// keys and the mouse holding the same buttons, and the scripted driver.
#include <SDL2/SDL.h>

#include <limits>

#include "battle/scripted_input.h"
#include "battle_fixture.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "vehicles/base_controller.h"
#include "vehicles/enemy.h"
#include "vehicles/vehicle_builder.h"

namespace {

using battletest::BattleTest;
using game::TouchButton;
using game::TouchScreenController;

// Drives TouchScreenController through real frames and records what it sends. SetUp hooks
// listeners that append each move and shot to a vector and count boosters, so a test sets buttons
// directly or queues SDL events, runs Frames, then compares the records. The vectors keep growing
// until a test clears them, so a test clears them just before the frames it wants to measure. The
// last test needs a loaded battle instead and uses BattleTest directly.
class Controls : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The SDL event queue is process-wide, so anything left in it would reach this test's
        // first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        engine::Screen::SetSize(1280, 720);
        controls = MakeControls(false);
        controls->OnMove.Add([this](float m) { moves.push_back(m); });
        controls->OnShoot.Add([this](bool v) -> engine::GameObject* {
            shots.push_back(v);
            return nullptr;
        });
        controls->OnUseBooster.Add([this]() -> engine::Routine {
            ++boosters;
            return engine::Routine();
        });
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        BattleTest::TearDown();
        // Balances the SDL_InitSubSystem in SetUp, which SDL counts by reference; it comes last
        // because the base teardown may still use events.
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // SDL_PushEvent copies the event, so the local may go out of scope. Nothing changes until a
    // later frame reads the queue.
    static void Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    static void Mouse(Uint32 type, int x, int yUp) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        // Tests give y upward from the bottom while SDL counts down from the top: yUp 100 becomes
        // 620. The 720 must match the screen height set in SetUp.
        e.button.y = 720 - yUp;
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
    }
    game::Booster ActiveBooster(int count) {
        game::Booster b;
        b.type = game::BoosterGameplayType::Mine;
        b.activationType = game::BoosterGameplayActivation::Active;
        b.Count = count;
        return b;
    }
    bool BoosterShown() const { return controls->boosterButton->gameObject()->activeSelf(); }

    TouchScreenController* controls = nullptr;
    std::vector<float> moves;
    std::vector<bool> shots;
    int boosters = 0;
};

TEST_F(Controls, MovesEveryFrameAndLeftWins) {
    struct Case {
        bool left, right;
        float move;
    };
    // Left sends 1 and right sends -1. Both together give 1, so left wins, and neither still sends
    // 0.
    const Case cases[] = {{true, false, 1}, {false, true, -1}, {true, true, 1}, {false, false, 0}};
    for (const auto& c : cases) {
        controls->buttonLeft->isDown = c.left;
        controls->buttonRight->isDown = c.right;
        moves.clear();
        Frames(3, kStep);
        ASSERT_EQ(moves.size(), 3u) << "a move every frame, 0 included";
        for (float m : moves) EXPECT_EQ(m, c.move) << c.left << c.right;
    }
    controls->buttonShoot->isDown = true;
    shots.clear();
    Frames(1, kStep);
    // Comparing whole vectors also checks the count: one frame sends exactly one shot value.
    EXPECT_EQ(shots, std::vector<bool>{true});
}

TEST_F(Controls, TheBoosterButtonShowsOnlyForAnActiveBoosterInStock) {
    // Each hidden case fails for one reason alone: this one has stock but is passive, the next is
    // active with a count of 0, and the null pointer stands for no booster.
    game::Booster passive = ActiveBooster(3);
    passive.activationType = game::BoosterGameplayActivation::Passive;
    game::Booster none = ActiveBooster(0);
    const game::Booster* hidden[] = {nullptr, &passive, &none};
    for (const game::Booster* b : hidden) {
        controls->SetBooster(b);
        EXPECT_FALSE(BoosterShown());
    }
    game::Booster mine = ActiveBooster(2);
    controls->SetBooster(&mine);
    EXPECT_TRUE(BoosterShown());
    // Read before any frame runs: the button is already active but starts the bounce at scale 0.
    EXPECT_EQ(controls->boosterButton->transform().localScale().x, 0);
    Frames(60, kStep);  // the one-second bounce
    EXPECT_NEAR(controls->boosterButton->transform().localScale().x, 1, 1e-4);

    // One press: one booster, and the button hides (which releases it), so
    // holding the key does not fire again.
    Key(SDL_KEYDOWN, SDLK_b);
    // The key stays down for all five frames, so a button that fired while held would count more
    // than one booster.
    Frames(5, kStep);
    EXPECT_EQ(boosters, 1);
    EXPECT_FALSE(BoosterShown());
    EXPECT_FALSE(controls->buttonBooster->IsDown());
    Key(SDL_KEYUP, SDLK_b);
    Frames(1, kStep);
}

TEST_F(Controls, TheBannerWaitsASecondAndIsCancelledWithTheControls) {
    engine::LogCapture log;
    // Switching off and on starts a new wait, so the frames below count from a known moment.
    controls->gameObject()->SetActive(false);
    controls->gameObject()->SetActive(true);
    Frames(25, kStep);  // half a second
    controls->gameObject()->SetActive(false);
    EXPECT_FALSE(controls->co);
    // With 25 frames to half a second, 60 frames are 1.2 seconds, longer than the whole wait; a
    // wait that survived the switch-off would have logged by now.
    Frames(60, kStep);
    const int beforeShown = log.Count("显示横幅");
    EXPECT_EQ(beforeShown, 0);
    controls->gameObject()->SetActive(true);
    engine::Time::SetTimeScale(0);
    Frames(100, kStep);
    EXPECT_EQ(log.Count("显示横幅"), 0) << "game time stands still";
    // The time scale is global, so it must go back to 1 for the wait to finish and for later
    // tests.
    engine::Time::SetTimeScale(1);
    // 55 frames are 1.1 seconds, just past the wait. A count of 1 also shows that the cancelled
    // wait left no second banner behind.
    Frames(55, kStep);
    EXPECT_EQ(log.Count("显示横幅"), 1);
}

TEST_F(Controls, TouchButtonsReportPressesOnceAndReleaseWhenHidden) {
    TouchButton* b = controls->buttonShoot.get();
    engine::PointerEventData e;
    b->OnPointerDown(e);
    EXPECT_TRUE(b->IsDown());
    EXPECT_TRUE(b->IsTriggered());
    // Reading the trigger uses it up, while IsDown stays true for as long as the press lasts.
    EXPECT_FALSE(b->IsTriggered());
    b->OnPointerUp(e);
    EXPECT_FALSE(b->IsDown());
    EXPECT_FALSE(b->IsTriggered());
    b->OnPointerDown(e);
    // Hidden while still pressed, with no pointer-up sent: the switch-off itself must release the
    // button, and showing it again must not bring the press back.
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(b->IsDown());
    b->gameObject()->SetActive(true);
    EXPECT_FALSE(b->IsDown());
}

TEST_F(Controls, KeysAndTheMouseHoldTheSameButtons) {
    // Arrows or A/D drive, Space fires: the keys hold the buttons, so the
    // vehicle still gets one move a frame.
    const std::pair<SDL_Keycode, float> drive[] = {
        {SDLK_LEFT, 1}, {SDLK_a, 1}, {SDLK_RIGHT, -1}, {SDLK_d, -1}};
    for (auto [key, move] : drive) {
        Key(SDL_KEYDOWN, key);
        moves.clear();
        Frames(2, kStep);
        // Exactly two moves for two frames: a key that sent its own move beside the button's would
        // make the vector longer.
        EXPECT_EQ(moves, (std::vector<float>{move, move})) << SDL_GetKeyName(key);
        // The release needs a frame to be read. Were a left key still held, left would win and the
        // next right key would report 1 instead of -1.
        Key(SDL_KEYUP, key);
        Frames(1, kStep);
    }
    Key(SDL_KEYDOWN, SDLK_SPACE);
    shots.clear();
    Frames(1, kStep);
    EXPECT_EQ(shots, std::vector<bool>{true});
    EXPECT_TRUE(controls->buttonShoot->IsTriggered()) << "a key press is a press";
    Key(SDL_KEYUP, SDLK_SPACE);
    Frames(1, kStep);

    // The mouse on the on-screen left button (centred on 100, 100).
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    moves.clear();
    Frames(2, kStep);
    EXPECT_EQ(moves.back(), 1);
    // A key for the other side while the mouse holds left: left still wins.
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    Frames(1, kStep);
    EXPECT_EQ(moves.back(), 1);
    // With the mouse gone, the right key that was held all along takes over, so the move turns to
    // -1 without a new key press.
    Mouse(SDL_MOUSEBUTTONUP, 100, 100);
    Frames(2, kStep);
    EXPECT_EQ(moves.back(), -1);
    Key(SDL_KEYUP, SDLK_RIGHT);
    Frames(1, kStep);
    EXPECT_EQ(moves.back(), 0);
}

TEST_F(Controls, UnregisteredControlsReachNobody) {
    controls->Unregister();
    controls->buttonLeft->isDown = true;
    // The button is held, so an empty vector means that not even the per-frame move gets through.
    moves.clear();
    Frames(2, kStep);
    EXPECT_TRUE(moves.empty());
    controls->DoBooster();  // no listener: nothing
    EXPECT_EQ(boosters, 0);
}

TEST_F(BattleTest, TheScriptedDriverDrivesTowardTheEnemyAndFires) {
    game::TankGame* game = LoadBattle(game::GameMode::Adventure);
    // The player's tank is not there at once after loading; the script and the positions below
    // depend on it.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(game->playerTankContainer); }));
    // No group comes within reach: the enemies here are the test's own.
    game->nextSpawnPosition = std::numeric_limits<float>::max();
    TouchScreenController* controls = MakeControls();
    auto* script = game->gameObject()->AddComponent<game::ScriptedInput>();
    Frames(1, kStep);
    // No enemy: on toward larger x (the right button), firing.
    EXPECT_TRUE(controls->buttonRight->IsDown());
    EXPECT_FALSE(controls->buttonLeft->IsDown());
    EXPECT_TRUE(controls->buttonShoot->IsDown());
    // An enemy behind cannot be shot (the gun points ahead): it is left
    // behind. Ahead and far: on toward it; near: hold position and fire.
    auto enemy = std::make_shared<game::Enemy>();
    const float x = game->playerTankContainer->transform().position().x;
    // The target is built from the player's own vehicle template and placed 30 units behind the
    // player.
    auto* target = game::VehicleBuilder::Instantiate(game->playerTank->vehicleTemplate, nullptr,
                                                     {x - 30, 10, 0});
    ASSERT_NE(target, nullptr);
    target->CurrentHealth = 10;
    enemy->vehicleContainer = target;
    game->enemies.push_back(enemy);
    Frames(1, kStep);
    EXPECT_FALSE(controls->buttonLeft->IsDown());
    EXPECT_TRUE(controls->buttonRight->IsDown());
    target->transform().SetPosition({x + 40, 10, 0});
    Frames(1, kStep);
    EXPECT_TRUE(controls->buttonRight->IsDown());
    // The player has been driving, so its position is read again; 5 units from the old x might no
    // longer be 5 units ahead.
    target->transform().SetPosition(
        {game->playerTankContainer->transform().position().x + 5, 10, 0});
    Frames(1, kStep);
    EXPECT_FALSE(controls->buttonLeft->IsDown());
    EXPECT_FALSE(controls->buttonRight->IsDown());
    EXPECT_TRUE(controls->buttonShoot->IsDown());
    // No frame runs before the check: disabling the script must itself let go of the buttons it
    // holds.
    script->SetEnabled(false);
    EXPECT_FALSE(controls->buttonShoot->IsDown());
}

}  // namespace
