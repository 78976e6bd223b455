// The two introductions of the in-battle screen on the fake clock: the
// boss's (its length, the time-scale profile, what it puts back, also when
// it is cut short) and the arena's (camera, names through the filter,
// ratings per mode). The arena opponents come from a stand-in record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu_scene.h"
#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "engine/audio/audio_mixer.h"
#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "online/profanity_filter.h"
#include "screens/game_menu.h"
#include "sdk/ads_manager.h"
#include "sdk/game_setting.h"
#include "support/engine_fixture.h"
#include "ui/audio_manager.h"
#include "ui/menu_controller.h"
#include "vehicles/boss_intro_settings.h"
#include "vehicles/enemy.h"
#include "vehicles/tank_container.h"

namespace {

using engine::Vector3;
using game::GameMenu;
using game::GameMode;
using game::MenuController;
using game::PlayerDataManager;
using game::TankGame;

// Carries nothing of its own: it is a component on which the tests start the battle's coroutines,
// which then advance as the fixture runs frames.
class Runner : public engine::Component {};

// A null object counts as not shown. The check looks at the whole hierarchy, so a part that is
// active itself still reads as hidden while a parent is switched off.
bool Shown(engine::GameObject* obj) {
    return obj && obj->activeInHierarchy();
}

// The value starts at 1 so that a lookup which writes nothing cannot pass for the 0 dB the tests
// expect when the effects are on.
float EffectsDecibels() {
    float db = 1;
    engine::AudioMixer::Current().GetFloat("EffectsVolume", db);
    return db;
}

constexpr double kFrame = 0.02;  // real seconds a frame, one physics step each at scale 1

// Holds one idle battle inside the built menu. A test opens the battle screen with Show, raises an
// intro through the battle's events and then runs frames by hand, checking clock, cameras and
// panel between them. The helpers are public because MakeBoss, a free function, builds its vehicle
// with Tank.
class IntroTest : public testsupport::EngineTest {
  public:
    void SetUp() override {
        EngineTest::SetUp();
        MenuController::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        game::AdsManager::ResetForTests();
        TankGame::ResetForTests();
        // The physics step is set explicitly because the boss test compares the slowed step with
        // the time scale times 0.02.
        engine::Time::SetFixedDeltaTime(0.02f);
        engine::GameObject::Create("GameSetting")
            ->AddComponent<game::GameSetting>(game::GameSetting::ChannelType::NoAd);
        game::BuildMenu();

        // A battle that runs no match, with its camera rig and two cameras.
        auto* root = engine::GameObject::Create("Game", nullptr, false);
        battle = root->AddComponent<TankGame>();
        TankGame::instance = battle;
        auto* rig = engine::GameObject::Create("Camera Container", root);
        auto* cam = engine::GameObject::Create("Main Camera", rig)->AddComponent<engine::Camera>();
        // The two cameras get different sizes, 6 here and 8 for the background, so a restore that
        // mixed them up would fail the checks at the end of the boss intro.
        cam->SetOrthographicSize(6);
        auto* bg =
            engine::GameObject::Create("Background Camera", root)->AddComponent<engine::Camera>();
        bg->SetOrthographicSize(8);
        battle->cameraContainer = rig;
        battle->ingameCameras = {cam};
        battle->backgroundCamera = bg;
        player = Tank("Player", {0, 0, 0});
        battle->playerTankContainer = player;
        // Needs the finished battle, and has to come before any test, since Show and the intros go
        // through the screens and events of this battle object.
        game::RegisterGameMenuSeams(*battle);
        runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
        Frames(2, kFrame);
    }
    // Time scale, physics step, match data and selected mode are global, so a test that fails in
    // the middle of an intro would otherwise pass a frozen clock or an old opponent on to the next
    // one.
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Time::SetFixedDeltaTime(0.02f);
        PlayerDataManager::ArenaMatchData.reset();
        PlayerDataManager::ArenaMultiMatchData.reset();
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
        TankGame::ResetForTests();
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::TankPrefs::ResetForTests();
        game::AdsManager::ResetForTests();
    }

    static game::TankContainer* Tank(const char* name, Vector3 at) {
        auto* obj = engine::GameObject::Create(name, nullptr, false);
        obj->transform().SetPosition(at);
        return obj->AddComponent<game::TankContainer>();
    }
    // The mode is selected before the screen opens, and the begin event is raised a frame later.
    // That event's result is dropped, so callers rely on what it has done by the time it returns.
    GameMenu* Show(GameMode mode) {
        PlayerDataManager::SelectedGameMode = mode;
        battle->screens.showGameMenu();
        Frames(1, kFrame);
        GameMenu* gm = GameMenu::instance();
        (void)battle->events.OnGameBegin(battle, mode);
        return gm;
    }
    engine::Camera* Main() const { return battle->ingameCameras.front().get(); }
    // Reads the camera container, which the intros move, and not the camera inside it. The zoom is
    // checked separately through Main.
    Vector3 Rig() const { return battle->cameraContainer->transform().position(); }

    TankGame* battle = nullptr;
    game::TankContainer* player = nullptr;
    Runner* runner = nullptr;
};

// ---------------------------------------------------------------- boss

struct BossSetup {
    // Shared with the battle. The tests hand the intro a raw pointer to this record, so the setup
    // has to stay in scope for as long as the intro runs.
    std::shared_ptr<game::Enemy> record = std::make_shared<game::Enemy>();
    game::TankContainer* vehicle = nullptr;
};

// With zero steps the vehicle gets no BossIntroSettings at all, which is a different case from an
// empty list. With three, the points sit at local x 0, 2 and 4 and carry the sizes 3, 4 and 5, so
// no two steps look alike.
BossSetup MakeBoss(TankGame* battle, int steps) {
    BossSetup b;
    b.vehicle = IntroTest::Tank("Boss", {30, 2, 0});
    // Written in mixed case so that the capitals expected on the panel prove a conversion.
    b.record->settings.name = "Thunderhead";
    b.record->vehicleContainer = b.vehicle;
    battle->boss = b.record;
    if (steps > 0) {
        auto* intro = b.vehicle->gameObject()->AddComponent<game::BossIntroSettings>();
        for (int i = 0; i < steps; ++i) {
            auto* point =
                engine::GameObject::Create("Point" + std::to_string(i), b.vehicle->gameObject());
            point->transform().SetLocalPosition({float(i) * 2, 1, 0});
            intro->settings.push_back({point, 3.0f + float(i), 0.5f});
        }
    }
    return b;
}

TEST_F(IntroTest, ABossWithThreeStepsTakesAboutSevenAndAHalfSecondsAndPutsEverythingBack) {
    GameMenu* gm = Show(GameMode::Adventure);
    BossSetup boss = MakeBoss(battle, 3);
    // Taken before the intro starts, because the intro moves the name and the last checks compare
    // against this place.
    const float O_x = gm->BossNameOriginalPosition.x;
    // No frame runs between this start and the checks that follow, so blocking the pause, swapping
    // the panels and setting the name must happen before the coroutine first waits.
    engine::Coroutine intro =
        runner->StartCoroutine(battle->events.OnBossIntro(battle, boss.record.get()));
    EXPECT_TRUE(gm->pauseBlocked);
    EXPECT_TRUE(Shown(gm->bossContainer.get()));
    EXPECT_FALSE(Shown(gm->progressBar.get()));
    EXPECT_EQ(gm->bossName->text(), "THUNDERHEAD");

    // Sample the clock every real frame.
    struct Sample {
        float t, scale, step, db;
        bool held;
    };
    std::vector<Sample> samples;
    float t = 0;
    // The limit of 12 seconds keeps an intro that never ends from hanging the run; the check after
    // the loop then reports it.
    while (intro.IsRunning() && t < 12) {
        Frames(1, kFrame);
        t += float(kFrame);
        samples.push_back({t, engine::Time::timeScale(), engine::Time::fixedDeltaTime(),
                           EffectsDecibels(), battle->arenaIntroCamera});
        EXPECT_LE(engine::Time::timeScale(), 1.0f);
    }
    EXPECT_FALSE(intro.IsRunning());
    EXPECT_NEAR(t, 7.5f, 0.25f);

    // Returns the first sample at or after the given time, or the last one if the intro ended
    // earlier. Summed floats may land just beside a round value, so the times asked for lie inside
    // a phase and not on its border.
    auto at = [&](float when) {
        for (const Sample& s : samples)
            if (s.t >= when) return s;
        return samples.back();
    };
    // Before the camera moves: full speed, sound on.
    EXPECT_EQ(at(1.0f).scale, 1);
    EXPECT_EQ(at(1.0f).db, 0);
    // The first step's travel at full speed, its hold falling towards half.
    EXPECT_EQ(at(1.7f).scale, 1);
    EXPECT_TRUE(at(1.7f).held);
    EXPECT_EQ(at(1.7f).db, game::AudioManager::kSilentDecibels);
    EXPECT_LT(at(2.45f).scale, 0.6f);
    EXPECT_GE(at(2.45f).scale, 0.5f);
    // The physics step shrinks with the clock, for example 0.55 times 0.02 is 0.011, so a slowed
    // frame still gets about one step and the motion stays smooth.
    EXPECT_NEAR(at(2.45f).step, at(2.45f).scale * 0.02f, 1e-4f);
    // The next step starts from full speed again.
    EXPECT_EQ(at(2.55f).scale, 1);
    // Frozen while the name swoops in and for the second after it.
    EXPECT_EQ(at(4.8f).scale, 0);
    // The steps end at 4.5, the name arrives by 5.0 and the freeze lasts until 6.0, so this sample
    // and the one before it fall into the two different parts of the standstill.
    EXPECT_EQ(at(5.8f).scale, 0);
    // Resumed to half, then back to the start values at the end.
    EXPECT_NEAR(at(6.55f).scale, 0.5f, 1e-4f);
    // The last sample comes from the very frame in which the intro ended, so full speed must be
    // back by then and not one frame later.
    EXPECT_EQ(samples.back().scale, 1);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(EffectsDecibels(), 0);
    EXPECT_FALSE(battle->arenaIntroCamera);

    // The camera visited the last step's zoom and came back.
    EXPECT_FLOAT_EQ(Main()->orthographicSize(), 6);
    EXPECT_FLOAT_EQ(battle->backgroundCamera->orthographicSize(), 8);
    // The panel: bar bound, name back above it, pausing allowed again.
    EXPECT_EQ(boss.vehicle->healthBar.get(), gm->bossHealthbar.get());
    EXPECT_TRUE(Shown(gm->bossHealthbarBase.get()));
    EXPECT_TRUE(Shown(gm->otherThanBossContainer.get()));
    EXPECT_TRUE(Shown(gm->coinsContainer.get()));
    EXPECT_FLOAT_EQ(
        gm->bossName->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition().x,
        O_x);
    EXPECT_FALSE(gm->pauseBlocked);
    EXPECT_EQ(battle->cameraFollowTransform.get(), player->gameObject());
}

// Without a step list the boss, standing at x 30, serves as the single target. That leaves one
// travel and one hold in place of three, two seconds less than the boss with three steps.
TEST_F(IntroTest, ABossWithoutStepsIsFramedOnceOnItself) {
    Show(GameMode::Classic);
    BossSetup boss = MakeBoss(battle, 0);
    engine::Coroutine intro =
        runner->StartCoroutine(battle->events.OnBossIntro(battle, boss.record.get()));
    float t = 0;
    while (intro.IsRunning() && t < 10) {
        Frames(1, kFrame);
        t += float(kFrame);
        if (std::abs(t - 2.45f) < 0.01f) {
            EXPECT_NEAR(Rig().x, 30, 0.5f) << "on the boss";
        }
    }
    // 1.5 + 0.5 travel + 0.5 hold + 0.5 + 1 + 0.5 + 0.5 + 0.25 + 0.25
    EXPECT_NEAR(t, 5.5f, 0.25f);

    // The next stage's start puts the progress bar back.
    GameMenu* gm = GameMenu::instance();
    (void)battle->events.OnGameBegin(battle, GameMode::Classic);
    EXPECT_FALSE(Shown(gm->bossContainer.get()));
    EXPECT_TRUE(Shown(gm->progressBar.get()));
}

// Hiding the screen has to undo a half-finished intro, as the coroutine's own ending is not
// reached. The event is called directly here and its result dropped, so the test holds no handle
// with which to stop it.
TEST_F(IntroTest, ABossIntroCutShortPutsBackTimeStepSoundAndCamera) {
    Show(GameMode::Adventure);
    BossSetup boss = MakeBoss(battle, 2);
    (void)battle->events.OnBossIntro(battle, boss.record.get());
    // With two steps the first hold runs from 2.0 to 2.5, and the clock stands still from 3.5 to
    // 5.0, so the two times meet a slowed clock and a frozen one. The second pass finds the screen
    // hidden by the first and starts a new intro.
    for (float stopAt : {2.4f, 4.6f}) {  // in a hold; while frozen
        SCOPED_TRACE(stopAt);
        if (!MenuController::IsShown<GameMenu>()) {
            Show(GameMode::Adventure);
            (void)battle->events.OnBossIntro(battle, boss.record.get());
        }
        // The cast drops the fraction: 2.4 gives 120 frames, while 4.6 as a float lies just under
        // its value and gives 229. One frame less still falls within the freeze.
        Frames(int(stopAt / kFrame), kFrame);
        // These two checks make sure that camera and clock are really changed at this moment;
        // otherwise the restore below would prove nothing.
        ASSERT_TRUE(battle->arenaIntroCamera);
        EXPECT_LT(engine::Time::timeScale(), 1);
        battle->screens.hideGameMenu();  // the player died meanwhile
        // No frame runs after the hide, so everything must be put back inside that call.
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
        EXPECT_EQ(EffectsDecibels(), 0);
        EXPECT_FALSE(battle->arenaIntroCamera);
    }
}

// ---------------------------------------------------------------- arena

game::Challenge Opponent(const std::string& name, int rating, int actualRating) {
    game::Challenge c;
    c.name = name;
    c.rating = rating;
    c.actualRating = actualRating;
    return c;
}

TEST_F(IntroTest, TheArenaIntroductionLooksAtTheOpponentNamesBothSidesAndGlidesBack) {
    // An actual rating above zero is the one displayed, so 412 wins over 300, while zero falls
    // back to the plain rating of 300. The event mode hides the ratings of both sides.
    struct Case {
        GameMode mode;
        int actualRating;
        const char* opponentRating;  // nullptr: hidden
    };
    // The player's own name on the ally side is read from this preference.
    game::TankPrefs::SetString("challengeName", "Tanker");
    const std::string myRating = std::to_string(PlayerDataManager::GetRating(GameMode::Arena));
    const std::string rude = "Iron shit";
    for (const Case c : {Case{GameMode::Arena, 0, "300"}, Case{GameMode::Arena, 412, "412"},
                         Case{GameMode::Event, 0, nullptr}}) {
        SCOPED_TRACE(TankGame::GameModeToString(c.mode) + " " + std::to_string(c.actualRating));
        PlayerDataManager::ArenaMatchData =
            game::ArenaMatchData{Opponent(rude, 300, c.actualRating)};
        game::TankContainer* enemy = Tank("Opponent", {40, 1, 0});
        battle->arenaEnemies = {enemy};
        // Each case starts from the same place and zoom, since the one before leaves the rig
        // wherever its glide ended. The depth of -10 must survive the jump to the opponent.
        battle->cameraContainer->transform().SetPosition({0, 0, -10});
        Main()->SetOrthographicSize(6);
        GameMenu* gm = Show(c.mode);
        engine::Coroutine intro = runner->StartCoroutine(battle->events.OnArenaIntro(battle));
        EXPECT_TRUE(gm->pauseBlocked);
        EXPECT_FALSE(Shown(gm->otherThanBossContainer.get()));
        EXPECT_EQ(gm->arenaContainer->GetComponent<engine::CanvasGroup>()->alpha(), 0);

        // On the opponent, a little closer, while its name slides in.
        Frames(40, kFrame);
        // The opponent stands at 40 and the rig stops 7 short of it. At the end it rests about 3
        // past the player at 0, so in both views it is shifted towards the other side.
        EXPECT_FLOAT_EQ(Rig().x, 33);
        EXPECT_FLOAT_EQ(Rig().z, -10);
        EXPECT_FLOAT_EQ(Main()->orthographicSize(), 6 * 0.9f);
        engine::Label* name = gm->arenaOpponentNames[0].get();
        EXPECT_TRUE(Shown(name->gameObject()));
        EXPECT_EQ(name->text(), game::ProfanityFilter::Filter(rude, U'*'));
        // Guards the check above, which would also hold if the filter let the name through
        // unchanged.
        EXPECT_NE(name->text(), rude);

        // Continues from the 0.8 seconds already run, so the length checked below covers the whole
        // intro.
        float t = 40 * kFrame;
        while (intro.IsRunning() && t < 10) {
            Frames(1, kFrame);
            t += float(kFrame);
        }
        EXPECT_FALSE(intro.IsRunning());
        EXPECT_NEAR(t, 4.6f, 0.2f);
        EXPECT_EQ(gm->arenaAllyNames[0]->text(), "Tanker");
        EXPECT_FALSE(Shown(name->gameObject()));
        // Back over the player, at the old zoom.
        EXPECT_NEAR(Rig().x, 3, 1);
        EXPECT_NEAR(Main()->orthographicSize(), 6, 0.2f);
        EXPECT_EQ(battle->cameraFollowTransform.get(), player->gameObject());
        engine::Label* mine = gm->arenaPlayerHUDs[0]->ratingText.get();
        engine::Label* theirs = gm->arenaPlayerHUDs[1]->ratingText.get();
        if (c.opponentRating) {
            // Asks for the label's own switch and not its visibility, so a hidden parent cannot
            // stand in for a hidden rating.
            EXPECT_TRUE(mine->gameObject()->activeSelf());
            EXPECT_EQ(mine->text(), myRating);
            EXPECT_EQ(theirs->text(), c.opponentRating);
        } else {
            EXPECT_FALSE(mine->gameObject()->activeSelf());
            EXPECT_FALSE(theirs->gameObject()->activeSelf());
        }
        EXPECT_TRUE(Shown(gm->otherThanBossContainer.get()));
        EXPECT_EQ(gm->arenaContainer->GetComponent<engine::CanvasGroup>()->alpha(), 1);
        EXPECT_FALSE(Shown(gm->coinsContainer.get()));
        EXPECT_TRUE(gm->pauseBlocked) << "a PvP match is never paused";
        battle->screens.hideGameMenu();
        // The old opponent is destroyed and a frame is run before the next case places its own
        // tank.
        engine::GameObject::Destroy(enemy->gameObject());
        Frames(1, kFrame);
    }
}

// The first entry joins the player and the rest form the other side, so three entries give two
// names each. Both lists come from static calls on the match data and need no open screen.
TEST_F(IntroTest, TwoOnTwoNamesThePlayerAndTheFirstEntryAsAlliesAndTheRestAsOpponents) {
    game::TankPrefs::SetString("challengeName", "Tanker");
    PlayerDataManager::ArenaMultiMatchData = game::ArenaMultiMatchData{
        {Opponent("Cobalt", 1, 0), Opponent("Anvil", 1, 0), Opponent("Bramble", 1, 0)}};
    EXPECT_EQ(GameMenu::ArenaAllyNames(GameMode::Arena2v2),
              (std::vector<std::string>{"Tanker", "Cobalt"}));
    EXPECT_EQ(GameMenu::ArenaOpponentNames(GameMode::Arena2v2),
              (std::vector<std::string>{"Anvil", "Bramble"}));

    // Too short a payload and no opponent tank: fewer names, no camera jump.
    PlayerDataManager::ArenaMultiMatchData = game::ArenaMultiMatchData{{Opponent("Cobalt", 1, 0)}};
    // The single entry is used up by the ally side, which leaves nobody to name as an opponent.
    EXPECT_TRUE(GameMenu::ArenaOpponentNames(GameMode::Arena2v2).empty());
    battle->arenaEnemies.clear();
    GameMenu* gm = Show(GameMode::Arena2v2);
    const Vector3 before = Rig();
    engine::Coroutine intro = runner->StartCoroutine(battle->events.OnArenaIntro(battle));
    Frames(10, kFrame);
    // With no opponent tank there is nothing to look at, so the rig must stay put while the rest
    // of the intro still runs to its end.
    EXPECT_EQ(Rig().x, before.x);
    for (int i = 0; i < 400 && intro.IsRunning(); ++i) Frames(1, kFrame);
    EXPECT_FALSE(intro.IsRunning());
    EXPECT_EQ(gm->arenaAllyNames[1]->text(), "Cobalt");
}

}  // namespace
