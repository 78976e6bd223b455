// The results screen: the score and coin rolls, the experience bar across a
// rank boundary, the rank walk, the presses from roll to promotion to leaving,
// the arena rating scroll, the double-coins video and a picture of the screen.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include "engine/files.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/menu_scene.h"
#include "battle/battle_fixture.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/audio/audio_source.h"
#include "engine/native_bridge.h"
#include "engine/native_desktop.h"
#include "engine/render/art.h"
#include "engine/render/render_system.h"
#include "engine/screen.h"
#include "engine/simulated_ads_native.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "screens/game_end_menu.h"
#include "screens/main_menu.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/zelto_sdk.h"
#include "sdk/zub_sdk_manager.h"
#include "support/engine_fixture.h"
#include "ui/audio_map.h"
#include "ui/fill_target.h"
#include "ui/menu_controller.h"

namespace {

using game::GameEndMenu;
using game::GameMode;
using game::MenuController;
using game::PlayerDataManager;

// Loaded once and kept for the whole run, so the references to ranks and bands, and the pointer
// given to Variables, stay valid from test to test.
const game::Variables& Shipped() {
    static const game::ConfigLoadResult result =
        game::ConfigLoader::Load(engine::Paths::SourceDir() / "assets" / "config");
    return *result.variables;
}

// A missing label gives a text no check expects, so the comparison fails readably instead of
// crashing.
std::string Text(engine::Label* l) {
    return l ? l->text() : "<none>";
}

// Builds the real menu on the shipped config for each test. Tests show the results screen through
// ShowPvE or a direct Init, then step frames and read its labels and routines.
class GameEndTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::Variables::SetInstance(&Shipped());
        MenuController::ResetForTests();
        game::LoadingScreen::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        // The mode and the games count are static and outlive a test, so both are set to known
        // values before the menu is built.
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
        PlayerDataManager::GamesThisSession = 0;
        mc = game::BuildMenu();
        Frames(2);
    }
    void TearDown() override {
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::LoadingScreen::ResetForTests();
        game::TankPrefs::ResetForTests();
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    }
    // The highscore and experience are those from before the match; the score is what the screen
    // adds on top. Callers that show the screen repeatedly hide it first.
    GameEndMenu* ShowPvE(int highscore, int oldXp, int score, int coins, bool boss = false) {
        auto* m = MenuController::ShowMenu<GameEndMenu>();
        EXPECT_NE(m, nullptr);
        m->Init(highscore, oldXp, score, coins, boss);
        return m;
    }
    // An empty label gives -1, which keeps "nothing written yet" apart from a shown 0.
    static int Number(engine::Label* l) { return l->text().empty() ? -1 : std::stoi(l->text()); }
    // Runs frames until the roll is over; answers the game time it took.
    float RunRoll(GameEndMenu* m) {
        // The loop is capped at 600 frames, ten seconds at 60 a second, so a roll that never ends
        // fails the check below instead of hanging the run.
        const float start = engine::Time::time();
        for (int i = 0; i < 600 && m->scoreRollRoutine.IsRunning(); ++i) Frames(1);
        EXPECT_FALSE(m->scoreRollRoutine.IsRunning());
        return engine::Time::time() - start;
    }
    MenuController* mc = nullptr;
};

// The time one frame is taken to last when a test adds up game time; the tolerances below are
// multiples of it.
constexpr float kFrame = 1.0f / 60;

// Sounds of that name playing now (each plays on an object named after its clip).
int Playing(const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. Each hit adds 1 to the count.
    for (auto* source : engine::GameObject::FindObjectsOfType<engine::AudioSource>())
        n += source->gameObject()->name().rfind(prefix, 0) == 0;
    return n;
}

TEST_F(GameEndTest, RollTimesAndShownValues) {
    // The sound checks need a loaded audio map. It is taken away again at the end, so it does not
    // carry over into other tests.
    game::AudioMap::SetInstance(game::AudioMap::LoadDefault());
    struct Case {
        int score, coins;
    };
    // The cases cover each phase missing or present: nothing to roll, coins alone, score alone,
    // and both in a row.
    for (const Case c : {Case{0, 0}, Case{0, 12}, Case{15, 0}, Case{40, 35}}) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << " coins " << c.coins);
        MenuController::HideMenu<GameEndMenu>();
        GameEndMenu* m = ShowPvE(1000, 5000, c.score, c.coins);
        const float scoreTime = GameEndMenu::RollTime(c.score);
        const float coinTime = GameEndMenu::RollTime(c.coins);
        if (c.score == 0) {
            // No score phase, no wait and no roll sound: the coin count is on at once.
            EXPECT_EQ(Text(m->newScoreText.get()), "0");
            EXPECT_EQ(Text(m->coinsText.get()), "0");
            EXPECT_EQ(Playing("scoreroll"), 0);
            // With no score the coin sound is on right after Init, before a frame has run, but a
            // roll of 0 coins stays silent.
            EXPECT_EQ(Playing("coinroll"), c.coins > 0 ? 1 : 0);
        } else {
            EXPECT_GE(Playing("scoreroll"), 1);
        }
        float t = 0, lastScore = 0;
        bool coinsStarted = c.score == 0;
        while (m->scoreRollRoutine.IsRunning() && t < 10) {
            Frames(1);
            t += kFrame;
            const int shown = Number(m->newScoreText.get());
            // The last frame before the one-second mark is left out, since summed frame times may
            // fall on either side of it.
            if (c.score > 0 && t < 1 - kFrame) {
                EXPECT_EQ(shown, 0) << "held at 0 for the first second, t " << t;
            } else if (c.score > 0 && t < 1 + scoreTime - 2 * kFrame) {
                // The score climbs evenly after the first second: a score of 40 should show about
                // 10 when a quarter of its roll time is over.
                const float expected = c.score * (t - 1) / scoreTime;
                // The tolerance is what the score gains in two frames, plus 1 because the label
                // shows whole numbers.
                EXPECT_NEAR(shown, expected, c.score * 2 * kFrame / scoreTime + 1) << t;
                EXPECT_GE(shown, lastScore);
                // The coin label stays blank, not 0, until the score is done; that is how the loop
                // can tell when the second phase begins.
                EXPECT_TRUE(m->coinsText->text().empty()) << "coins wait for the score";
            }
            lastScore = static_cast<float>(shown);
            if (!m->coinsText->text().empty()) coinsStarted = true;
        }
        EXPECT_TRUE(coinsStarted || c.coins == 0);
        // The phases run one after the other: the one-second hold and the score time if there is a
        // score, then the coin time. Without a score the hold falls away as well.
        const float expectedEnd = (c.score > 0 ? 1 + scoreTime : 0) + coinTime;
        EXPECT_NEAR(t, expectedEnd, 4 * kFrame);
        EXPECT_EQ(Number(m->newScoreText.get()), c.score);
        EXPECT_EQ(Number(m->coinsText.get()), c.coins);
    }
    game::AudioMap::SetInstance(nullptr);
}

TEST_F(GameEndTest, NewBestOnlyWhenStrictlyAbove) {
    struct Case {
        int best, score;
        bool announced;
    };
    // Equalling the best of 120 is not a new best, while 120 against 119 is. The third case stays
    // far below the old one.
    for (const Case c : {Case{120, 120, false}, Case{119, 120, true}, Case{500, 20, false}}) {
        MenuController::HideMenu<GameEndMenu>();
        GameEndMenu* m = ShowPvE(c.best, 0, c.score, 3);
        // Nothing is announced before the roll ends, even when the score will turn out to be a new
        // best.
        EXPECT_FALSE(m->newHighscoreAnnouncement->gameObject()->activeSelf());
        EXPECT_EQ(m->oldScoreText->parameters().at("SCORE"), std::to_string(c.best));
        RunRoll(m);
        EXPECT_EQ(m->newHighscoreAnnouncement->gameObject()->activeSelf(), c.announced) << c.best;
        EXPECT_EQ(m->gameOverShine->gameObject()->activeSelf(), c.announced);
        EXPECT_EQ(m->highscoreRoutine.IsRunning(), c.announced);
        // The old best gives way to the new score with the announcement: 119 becomes 120, while
        // 500 stays as it is.
        EXPECT_EQ(m->oldScoreText->parameters().at("SCORE"),
                  std::to_string(c.announced ? c.score : c.best));
    }
}

TEST_F(GameEndTest, RankWalk) {
    const auto& ranks = Shipped().ranks;
    // The cases reach up to index 2, so a shorter rank list has to stop the test here.
    ASSERT_GE(ranks.size(), 3u);
    const int top = ranks.back().xp;
    struct Case {
        int xp;
        int prev, next;  // indexes, -1 for none
    };
    // The boundaries are tried from both sides. One point short of a rank still belongs to the one
    // before, and hitting it exactly moves on. Negative experience has no previous rank, and from
    // the top rank on there is no next.
    const Case cases[] = {
        {-5, -1, 0},
        {0, 0, 1},
        {ranks[1].xp - 1, 0, 1},
        {ranks[1].xp, 1, 2},
        {top - 1, static_cast<int>(ranks.size()) - 2, static_cast<int>(ranks.size()) - 1},
        {top, static_cast<int>(ranks.size()) - 1, -1},
        {top * 10, static_cast<int>(ranks.size()) - 1, -1},
    };
    auto* m = MenuController::GetMenu<GameEndMenu>();
    game::Ranks all{ranks, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp);
        m->SetXpBar(all, c.xp, nullptr, nullptr, m->gameOverPrevRank, m->gameOverNextRank,
                    m->gameOverXpContainer, m->gameOverLastRankImage);
        // The walk leaves its result in the menu's two optional ranks, and an empty one means
        // there is no rank on that side.
        EXPECT_EQ(m->prevRank.has_value(), c.prev >= 0);
        if (c.prev >= 0 && m->prevRank) {
            EXPECT_EQ(m->prevRank->name, ranks[c.prev].name);
        }
        EXPECT_EQ(m->nextRank.has_value(), c.next >= 0);
        if (c.next >= 0 && m->nextRank) {
            EXPECT_EQ(m->nextRank->name, ranks[c.next].name);
            EXPECT_EQ(m->gameOverNextRank->sprite(),
                      engine::Art::GetSprite(ranks[c.next].smallSprite));
            // Below the first rank there is no previous picture to show, so the image is switched
            // off.
            EXPECT_EQ(m->gameOverPrevRank->enabled(), c.prev >= 0);
        }
        // The bar and the last-rank picture exclude each other: one of them is active for any
        // experience value.
        EXPECT_EQ(m->gameOverXpContainer->activeSelf(), c.next >= 0);
        EXPECT_EQ(m->gameOverLastRankImage->activeSelf(), c.next < 0);
    }
    // No list at all counts as the top, and the objects may be absent.
    m->SetXpBar({}, 50, nullptr, nullptr, m->gameOverPrevRank, m->gameOverNextRank, nullptr,
                nullptr);
    // Both ranks must be emptied by the call, not left over from the last case.
    EXPECT_FALSE(m->prevRank || m->nextRank);
}

TEST_F(GameEndTest, TopRankShowsNoBar) {
    const int top = Shipped().ranks.back().xp;
    GameEndMenu* m = ShowPvE(0, top + 10, 30, 5);
    // Gives the hidden bar a fill of its own before the roll, which then has to run to its end
    // with no next rank to measure against.
    m->gameOverXpBarFill->SetFillAmount(0.3f);
    RunRoll(m);
    EXPECT_FALSE(m->gameOverXpContainer->activeSelf());
    EXPECT_TRUE(m->gameOverLastRankImage->activeSelf());
    EXPECT_FALSE(m->ranks.DidLevelUp);
}

// Crossing a rank: the bar snaps back at the new rank and glides within one;
// presses finish the roll, then show the promotion, then leave, once.
TEST_F(GameEndTest, RankCrossingFromRollToPromotionToLeaving) {
    const auto& ranks = Shipped().ranks;
    // With a score of 100 the roll crosses the boundary halfway and ends 50 points into the second
    // rank.
    const int oldXp = ranks[1].xp - 50;  // 50 short of the second rank
    const int score = 100;
    GameEndMenu* m = ShowPvE(10, oldXp, score, 20);
    ASSERT_TRUE(m->ranks.DidLevelUp);
    EXPECT_EQ(m->nextRank->name, ranks[1].name);
    // Before the roll moves, the bar already shows the old experience within the first band, so
    // the climb starts from where the player stood.
    EXPECT_FLOAT_EQ(m->gameOverXpBarFill->fillAmount(),
                    GameEndMenu::BandFill(oldXp, ranks[0].xp, ranks[1].xp));
    auto* ft = m->gameOverXpBarFill->gameObject()->GetComponent<game::FillTarget>();
    ASSERT_NE(ft, nullptr);

    // Roll the score phase to its end, watching the bar.
    bool snapped = false;
    float lastTarget = ft->fillTarget;
    // Stops as soon as the full score is shown, which leaves the coin phase still running for the
    // first press. The 200 frames are just an upper bound.
    for (int i = 0; i < 200 && Number(m->newScoreText.get()) < score; ++i) {
        Frames(1);
        // The target rises while the score counts within a band, so a drop can mean nothing but
        // the step into the next one.
        if (ft->fillTarget < lastTarget) {
            snapped = true;
            // In the frame of the crossing the fill equals its target: the bar jumps back instead
            // of gliding down through the old band.
            EXPECT_FLOAT_EQ(m->gameOverXpBarFill->fillAmount(), ft->fillTarget) << "snapped";
            EXPECT_EQ(m->nextRank->name, ranks[2].name);
        }
        lastTarget = ft->fillTarget;
    }
    EXPECT_TRUE(snapped);
    EXPECT_FLOAT_EQ(ft->fillTarget, GameEndMenu::BandFill(oldXp + score, ranks[1].xp, ranks[2].xp));
    EXPECT_FLOAT_EQ(ft->smoothTime, 0.066f);
    ASSERT_TRUE(m->scoreRollRoutine.IsRunning()) << "still counting coins";

    // First press: the roll is done at once.
    m->gameOverBackToMainButton->Press();
    // The press ends the roll and writes the final 20 coins but stays on the results, so a player
    // hurrying the count does not skip the promotion.
    EXPECT_FALSE(m->scoreRollRoutine.IsRunning());
    EXPECT_EQ(Text(m->coinsText.get()), "20");
    EXPECT_TRUE(m->gameOverAdventureContainer->activeSelf());
    EXPECT_FALSE(m->promotionContainer->activeSelf());

    // Second: the promotion to the rank just reached.
    m->gameOverBackToMainButton->Press();
    EXPECT_FALSE(m->gameOverAdventureContainer->activeSelf());
    EXPECT_TRUE(m->promotionContainer->activeSelf());
    EXPECT_EQ(Text(m->promotionRankText.get()), engine::Localization::Get(ranks[1].name));
    EXPECT_EQ(m->newRank->sprite(), engine::Art::GetSprite(ranks[1].sprite));
    // The promotion's own bar starts at the final standing, 50 points into the new band; it does
    // not repeat the climb.
    EXPECT_FLOAT_EQ(m->promotionXpBarFill->fillAmount(),
                    GameEndMenu::BandFill(oldXp + score, ranks[1].xp, ranks[2].xp));
    // The game is not counted while the player is still looking at the screens; leaving does that.
    EXPECT_EQ(PlayerDataManager::GamesThisSession, 0);

    // Third: leaving; any press after that does nothing more.
    auto* loading = engine::GameObject::Create("Loading");
    // Leaving starts a reload, so a loading screen has to exist before the third press.
    loading->AddComponent<game::LoadingScreen>();
    // Classic is set so that the reset to Adventure on leaving can be seen.
    PlayerDataManager::SelectedGameMode = GameMode::Classic;
    m->gameOverBackToMainButton->Press();
    EXPECT_TRUE(m->leaving());
    EXPECT_EQ(PlayerDataManager::GamesThisSession, 1);
    EXPECT_EQ(PlayerDataManager::SelectedGameMode, GameMode::Adventure);
    EXPECT_TRUE(game::LoadingScreen::IsLoading());
    m->gameOverBackToMainButton->Press();
    MenuController::HandleBackButton();  // the back key is the same action
    // The leaving flag swallows both further presses, otherwise one match would be counted several
    // times.
    EXPECT_EQ(PlayerDataManager::GamesThisSession, 1);

    // The reload's finishing action hides the screen.
    ASSERT_TRUE(game::LoadingScreen::OnFinish);
    // Called by hand here in place of a finished reload. Besides hiding the screen it clears the
    // leaving flag, without which the next results could not be left.
    game::LoadingScreen::OnFinish();
    EXPECT_FALSE(MenuController::IsShown<GameEndMenu>());
    EXPECT_FALSE(m->leaving());
}

TEST_F(GameEndTest, BackKeyStaysWithTheResultsAndEventModeIsKept) {
    // A screen below that clears only its own hold does not take the key away.
    int other = 0;
    // A hold on the back key is tied to an owner pointer. The results screen takes it over, and
    // clearing under a different owner must then leave it alone.
    MenuController::SetBackButtonOverride([&] { ++other; }, &other);
    GameEndMenu* m = ShowPvE(0, 0, 30, 5);
    MenuController::ClearBackButtonOverride(&other);
    EXPECT_EQ(MenuController::BackButtonOverrideOwner(), m);
    MenuController::HandleBackButton();
    EXPECT_FALSE(m->scoreRollRoutine.IsRunning());
    EXPECT_EQ(other, 0);

    PlayerDataManager::SelectedGameMode = GameMode::Event;
    // The roll is already finished and 30 points from zero bring no promotion, so this press
    // leaves at once.
    MenuController::HandleBackButton();
    EXPECT_TRUE(m->leaving());
    // Unlike Classic in the test above, the event mode survives leaving.
    EXPECT_EQ(PlayerDataManager::SelectedGameMode, GameMode::Event);
    EXPECT_EQ(PlayerDataManager::GamesThisSession, 1);
    // Hiding the screen gives up its hold; a stale one would send later back presses to a menu
    // nobody sees.
    MenuController::HideMenu<GameEndMenu>();
    EXPECT_FALSE(MenuController::HasBackButtonOverride());
}

TEST_F(GameEndTest, RatingScroll) {
    const auto& bands = Shipped().rankStats;
    ASSERT_GE(bands.size(), 2u);
    PlayerDataManager::SelectedGameMode = GameMode::Arena;
    struct Case {
        int before, difference, bonus;
        bool streak;
        bool useWin;
        const char* change;  // "" when hidden
        bool levelUp;
    };
    const int low = bands[0].maxTrophies;
    // The change text leaves out the bonus: 30 with a bonus of 5 reads +25, and a change of 0
    // hides it. From 20 below the band's limit a gain of 30 crosses it, from 40 below it does not.
    const Case cases[] = {
        {low - 50, 0, 0, false, false, "", false},
        {low - 50, -12, 0, true, false, "-12", false},
        {low - 20, 30, 5, true, true, "+25", true},
        {low - 40, 30, 5, false, false, "+25", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        MenuController::HideMenu<GameEndMenu>();
        auto* m = MenuController::ShowMenu<GameEndMenu>();
        m->Init(c.before, c.difference, {}, 3, c.bonus, c.streak);
        // A gain alone does not choose the win layout: the last case gains 30 points and still
        // uses the other one.
        const auto& used = c.useWin ? m->arenaWinResult : m->arenaOtherResult;
        const auto& unused = c.useWin ? m->arenaOtherResult : m->arenaWinResult;
        EXPECT_TRUE(used.container->activeSelf());
        EXPECT_FALSE(unused.container->activeSelf());
        EXPECT_EQ(used.ratingChangeText->gameObject()->activeSelf(), *c.change != 0);
        if (*c.change) {
            EXPECT_EQ(Text(used.ratingChangeText.get()), c.change);
        }
        // The streak count follows its flag, not the result; the second case shows it while losing
        // 12 points.
        EXPECT_EQ(used.winStreakCountText->gameObject()->activeSelf(), c.streak);
        EXPECT_EQ(m->didArenaLevelUp, c.levelUp);
        EXPECT_FALSE(m->doubleRewardButton->gameObject()->activeSelf());
        EXPECT_EQ(Text(used.ratingText.get()), std::to_string(c.before));
        // One second, then a point every 0.1 s of real time.
        Frames(54);
        // 54 frames are 0.9 s, still inside the opening hold.
        EXPECT_EQ(Text(used.ratingText.get()), std::to_string(c.before));
        Frames(37);  // 1.52 s: six points
        const int sign = c.difference < 0 ? -1 : 1;
        // The scroll stops at the final value: a loss of 12 stands at -6 by now, and a change of 0
        // has not moved.
        EXPECT_EQ(Text(used.ratingText.get()),
                  std::to_string(c.before + sign * std::min(6, std::abs(c.difference))));
        // Six frames are 0.1 s, one point's worth, so this is time enough for the whole change
        // even though part of it is already done.
        Frames(6 * std::abs(c.difference));
        // The rating ends at the full difference. The bonus is missing from the change text but
        // not from the result.
        EXPECT_EQ(Text(used.ratingText.get()), std::to_string(c.before + c.difference));
    }
    // A PvE match after a promotion starts without one.
    PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    MenuController::HideMenu<GameEndMenu>();
    GameEndMenu* m = ShowPvE(0, 0, 5, 1);
    EXPECT_FALSE(m->didArenaLevelUp);
}

TEST_F(GameEndTest, ArenaPromotionShowsTheNewBand) {
    const auto& bands = Shipped().rankStats;
    for (GameMode mode : {GameMode::Arena, GameMode::Arena2v2}) {
        PlayerDataManager::SelectedGameMode = mode;
        MenuController::HideMenu<GameEndMenu>();
        auto* m = MenuController::ShowMenu<GameEndMenu>();
        const int after = bands[0].maxTrophies + 10;
        // The promotion looks its band up from the stored rating, so the new value has to be in
        // the prefs, under the mode's own key, besides being passed to Init.
        game::TankPrefs::SetInt(mode == GameMode::Arena ? "rating" : "rating2v2", after);
        // From 20 below the first band's limit to 10 above it, which is what makes this a
        // promotion.
        m->Init(after - 30, 30, {}, 0, 0, false);
        ASSERT_TRUE(m->didArenaLevelUp);
        const int rating = PlayerDataManager::GetRating(mode);
        const auto& band = Shipped().GetRankStats(rating);
        // One press is enough here, although the rating has not begun to scroll; there is no
        // separate press to finish it as in the adventure results.
        m->gameOverBackToMainButton->Press();
        EXPECT_TRUE(m->promotionContainer->activeSelf());
        // Both arena modes share the bands and their names, but two against two has its own
        // picture for each.
        EXPECT_EQ(
            m->newRank->sprite(),
            engine::Art::GetSprite(mode == GameMode::Arena2v2 ? band.sprite2v2 : band.sprite));
        EXPECT_EQ(Text(m->promotionRankText.get()), engine::Localization::Get(band.name));
    }
}

// Adds the ad services to the results screen. A test may swap the native platform for one that
// plays simulated videos.
class DoubleCoinsTest : public GameEndTest {
  protected:
    void SetUp() override {
        GameEndTest::SetUp();
        game::ZeltoSdk::Instance();
        game::ZubSDKManager::Instance();
    }
    void TearDown() override {
        // The platform belongs to the whole program, so the desktop one is put back even if a test
        // replaced it.
        engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::DesktopNative>());
        GameEndTest::TearDown();
    }
};

TEST_F(DoubleCoinsTest, NoVideoOnTheDesktopChangesNothing) {
    const int before = PlayerDataManager::GetCoins();
    // Score 0 skips the first phase, leaving just the coin count to run.
    GameEndMenu* m = ShowPvE(0, 0, 0, 25);
    RunRoll(m);
    m->doubleRewardButton->Press();
    EXPECT_FALSE(m->videoRequestPending());
    EXPECT_TRUE(m->doubleRewardButton->gameObject()->activeSelf());
    EXPECT_TRUE(m->doubleRewardButton->interactable());
    EXPECT_EQ(m->coinsGotten, 25);
    // Showing the results pays nothing; the 25 coins on the screen are not added to the balance
    // here.
    EXPECT_EQ(PlayerDataManager::GetCoins(), before);
}

TEST_F(DoubleCoinsTest, AWatchedVideoPaysOnceAndAnOldOneNothing) {
    engine::NativeBridge::Current().SetPlatform(std::make_unique<engine::SimulatedAdsNative>());
    const int before = PlayerDataManager::GetCoins();
    GameEndMenu* m = ShowPvE(0, 0, 0, 25);
    m->doubleRewardButton->Press();
    ASSERT_TRUE(m->videoRequestPending());
    EXPECT_FALSE(m->doubleRewardButton->interactable());
    // With a request pending this offer is ignored; otherwise the 25 coins would be paid twice.
    m->OfferDoubleCoins(25);  // a second press while it plays
    Frames(60 * 4);
    EXPECT_FALSE(m->videoRequestPending());
    // The video pays the second 25 alone, because the screen never pays the first. The match total
    // is what doubles, to 50.
    EXPECT_EQ(PlayerDataManager::GetCoins(), before + 25);
    EXPECT_EQ(m->coinsGotten, 50);
    // The count, held while the video played, goes on to the doubled amount.
    RunRoll(m);
    EXPECT_EQ(Text(m->coinsText.get()), "50");
    EXPECT_FALSE(m->doubleRewardButton->gameObject()->activeSelf());
    // The doubled coins were saved at once.
    game::TankPrefs::ResetForTests();
    game::TankPrefs::Initialize();
    EXPECT_EQ(PlayerDataManager::GetCoins(), before + 25);

    // A video asked for after one match and answered after the next pays nothing.
    MenuController::HideMenu<GameEndMenu>();
    m = ShowPvE(0, 0, 0, 40);
    m->doubleRewardButton->Press();
    ASSERT_TRUE(m->videoRequestPending());
    MenuController::HideMenu<GameEndMenu>();
    m = ShowPvE(0, 0, 0, 7);
    // Showing the next results drops the old request. When its answer comes in during the frames
    // below, it must find nothing to pay.
    EXPECT_FALSE(m->videoRequestPending());
    Frames(60 * 4);
    EXPECT_EQ(PlayerDataManager::GetCoins(), before + 25);
    EXPECT_EQ(m->coinsGotten, 7);
    // The new match's own offer is still open, untouched by the old video.
    EXPECT_TRUE(m->doubleRewardButton->gameObject()->activeSelf());
}

TEST_F(DoubleCoinsTest, AnEventResultCarriesNoOldOffer) {
    GameEndMenu* m = ShowPvE(0, 0, 0, 25);
    // Init attaches one listener to the button. The event result below has to remove it, or a
    // press could still offer the earlier 25 coins.
    EXPECT_EQ(m->doubleRewardButton->onClick.listenerCount(), 1);
    MenuController::HideMenu<GameEndMenu>();
    PlayerDataManager::SelectedGameMode = GameMode::Event;
    m = MenuController::ShowMenu<GameEndMenu>();
    m->Init(game::MatchResult::Win, 4, 2, 3, {});
    EXPECT_EQ(m->doubleRewardButton->onClick.listenerCount(), 0);
    EXPECT_FALSE(m->doubleRewardButton->gameObject()->activeSelf());
    EXPECT_TRUE(m->challengeContainer->activeSelf());
    EXPECT_FALSE(m->gameOverAdventureContainer->activeSelf());
    // A win uses banner 2, and the banner at index 0 must be off at the same time.
    EXPECT_TRUE(m->gameOverBanners[2]->activeSelf());
    EXPECT_FALSE(m->gameOverBanners[0]->activeSelf());
    // Two defeats out of three allowed: the first two counters change their picture and the third
    // keeps the undefeated one.
    EXPECT_EQ(m->defeatCounters[0]->sprite(), m->defeatedSprite);
    EXPECT_EQ(m->defeatCounters[1]->sprite(), m->defeatedSprite);
    EXPECT_EQ(m->defeatCounters[2]->sprite(), m->undefeatedSprite);
    EXPECT_TRUE(m->winStreakText->gameObject()->activeSelf());
    EXPECT_EQ(Text(m->winCountText.get()), "4");
}

// The screen over the main menu, drawn at three window sizes for a person to
// look at (written to TREADFIRE_SHOTS when set).
TEST_F(GameEndTest, Picture) {
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1280, 720}, Size{2560, 1080}, Size{1024, 768}}) {
        // The window size and the offscreen target are changed together, so the layout matches the
        // surface whose pixels are read.
        engine::Screen::SetSize(s.w, s.h);
        auto& render = eng().GetSystem<engine::RenderSystem>();
        ASSERT_TRUE(render.UseOffscreenTarget(s.w, s.h));
        render.KeepLastFrame(true);
        MenuController::HideMenu<GameEndMenu>();
        const auto& ranks = Shipped().ranks;
        // 240 beats the best of 180 and carries the experience 140 past the fourth rank, so both
        // the new-best badge and a promotion appear. The widest window shows the boss variant.
        GameEndMenu* m = ShowPvE(180, ranks[3].xp - 100, 240, 36, s.w > 2000);
        Frames(60 * 6);
        SDL_Surface* frame = render.lastFrame();
        ASSERT_NE(frame, nullptr);
        auto pixel = [&](int x, int y) {
            // The pitch is in bytes and a pixel takes four, so dividing gives the row length in
            // pixels including any padding.
            Uint32 p = static_cast<Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
            Uint8 r, g, b, a;
            SDL_GetRGBA(p, frame->format, &r, &g, &b, &a);
            return (r << 16) | (g << 8) | b;
        };
        // The panel covers the middle; the dimmed menu shows at the sides.
        EXPECT_NE(pixel(s.w / 2, s.h / 2), pixel(8, s.h / 2));
        EXPECT_TRUE(m->newHighscoreAnnouncement->gameObject()->activeSelf());
        const char* dir = std::getenv("TREADFIRE_SHOTS");
        // Without the variable a size ends after its pixel and badge checks; the pictures below
        // are drawn just for viewing.
        if (!dir) continue;
        std::filesystem::create_directories(dir);
        // Asks for the last frame anew on each call, since more frames are drawn between pictures.
        // The size goes into the name, as in game_end_1280x720.png.
        auto save = [&](const std::string& name) {
            const auto path = std::filesystem::path(dir) / (name + "_" + std::to_string(s.w) + "x" +
                                                            std::to_string(s.h) + ".png");
            IMG_SavePNG(render.lastFrame(), path.string().c_str());
        };
        save("game_end");
        m->gameOverBackToMainButton->Press();  // the promotion
        Frames(30);
        save("game_end_promotion");

        std::vector<GameEndMenu::ArenaGameOverStats> stats(4);
        const char* names[] = {"Player", "Ironclad", "Rookie", "Brute"};
        for (int i = 0; i < 4; ++i) {
            stats[i].name = names[i];
            stats[i].rating = std::to_string(200 + 40 * i);
            stats[i].flagSprite = engine::Art::GetSprite("flag_unknown");
            stats[i].rankSprite = engine::Art::GetSprite("arena_bronze_small");
        }
        for (GameMode mode : {GameMode::Arena, GameMode::Arena2v2, GameMode::Event}) {
            PlayerDataManager::SelectedGameMode = mode;
            MenuController::HideMenu<GameEndMenu>();
            m = MenuController::ShowMenu<GameEndMenu>();
            // The event overload takes the result, wins and defeats with two players, while both
            // arena modes take a rating change and all four.
            if (mode == GameMode::Event)
                m->Init(game::MatchResult::Win, 5, 1, 3, {stats[0], stats[1]});
            else
                m->Init(230, 26, stats, 3, 4, true);
            Frames(60 * 5);
            save(mode == GameMode::Event   ? "game_end_event"
                 : mode == GameMode::Arena ? "game_end_arena"
                                           : "game_end_arena2v2");
        }
        // The next window size opens with an adventure result again, so the mode must not stay on
        // the last one drawn.
        PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    }
}

// ---------------------------------------------------------------- after a real match

class GameEndInBattle : public battletest::BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        MenuController::ResetForTests();
        game::BuildMenu();
        // Connects the battle to the results screen; ExitLevel in the test below relies on this to
        // bring it up.
        Wire([](game::TankGame& battle) { game::RegisterGameEndMenuSeams(battle); });
        Frames(2, kStep);
    }
    void TearDown() override {
        MenuController::ResetForTests();
        BattleTest::TearDown();
    }
};

TEST_F(GameEndInBattle, TheBattlesResultsAreShownAndLeftOnce) {
    engine::Screen::SetSize(1280, 720);
    auto& render = eng().GetSystem<engine::RenderSystem>();
    ASSERT_TRUE(render.UseOffscreenTarget(1280, 720));
    render.KeepLastFrame(true);
    PlayerDataManager::SetLeaderboardScore(game::LeaderboardID::Adventure, 90);
    game::TankGame* battle = StartMatch(GameMode::Adventure);
    ASSERT_NE(battle, nullptr);
    // Read before the match's 120 points are added. The screen must start its bar from this value
    // although the total has already grown when it opens.
    const int xpBefore = PlayerDataManager::GetXP();
    battle->score = 120;
    battle->coinsGotten = 14;
    PlayerDataManager::AddXP(120);
    // Ending the level as won is what selects the boss-defeated heading instead of the one for
    // dying.
    battle->ExitLevel(true);

    ASSERT_TRUE(MenuController::IsShown<GameEndMenu>());
    GameEndMenu* m = GameEndMenu::instance();
    EXPECT_EQ(m->oldXp, xpBefore);
    EXPECT_EQ(m->oldHighscore, 90);
    EXPECT_TRUE(m->gameOverBossDefeatedContainer->activeSelf());
    EXPECT_FALSE(m->gameOverDiedContainer->activeSelf());
    EXPECT_EQ(MenuController::BackButtonOverrideOwner(), m);
    RunUntil([&] { return !m->scoreRollRoutine.IsRunning(); }, 400);
    EXPECT_EQ(Text(m->newScoreText.get()), "120");
    EXPECT_EQ(Text(m->coinsText.get()), "14");
    EXPECT_TRUE(m->newHighscoreAnnouncement->gameObject()->activeSelf());
    if (const char* dir = std::getenv("TREADFIRE_SHOTS")) {
        Frames(40, kStep);  // the new-best badge grows in
        std::filesystem::create_directories(dir);
        IMG_SavePNG(render.lastFrame(),
                    (std::filesystem::path(dir) / "game_end_over_battle.png").string().c_str());
    }
    const int games = PlayerDataManager::GamesThisSession;
    // The roll is over, so the first press either opens a promotion or leaves. In both cases two
    // presses count exactly one game.
    m->gameOverBackToMainButton->Press();
    m->gameOverBackToMainButton->Press();
    EXPECT_EQ(PlayerDataManager::GamesThisSession, games + 1);
}

}  // namespace
