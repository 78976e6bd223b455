#pragma once
// The results screen that closes every match. The battle shows it through
// the screen stack and calls one of the three Init forms: PvE (score and
// experience roll, then a coin count), Arena / Arena2v2 (a rating scroll) or
// Event (banners and counters). It offers a video that doubles the match
// coins, shows a promotion panel when a new rank was reached, and finally
// saves and reloads back to the menus. It lives in the menu scene, so its
// state is carried from one match to the next: every Init starts afresh.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/match_result.h"
#include "core/variables.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class LocalizedText;
class RawImage;
class Sprite;
class Texture;
class UiNode;
}  // namespace engine

namespace game {

class FillTarget;
class TankGame;

class GameEndMenu : public MenuBase<GameEndMenu> {
  public:
    // One player card of an arena or event result.
    struct GameOverPlayerInfo {
        engine::Ref<engine::GameObject> container;
        engine::Ref<engine::RawImage> profileImage;
        engine::Ref<engine::Image> rankImage;
        engine::Ref<engine::Image> flagImage;
        engine::Ref<engine::Label> nameText;
        engine::Ref<engine::Label> ratingText;  // shown in Arena2v2 only
    };
    // What the battle hands in for one player card.
    struct ArenaGameOverStats {
        std::shared_ptr<engine::Texture> profileTexture;  // may be empty
        std::shared_ptr<engine::Sprite> flagSprite;
        std::shared_ptr<engine::Sprite> rankSprite;
        std::string name;
        std::string rating;  // Arena2v2 only
        bool isVip = false;  // carried, not shown here
    };
    // The rating panel of an arena result.
    struct ArenaResultScreen {
        engine::Ref<engine::GameObject> container;
        engine::Ref<engine::LocalizedText> winStreakCountText;  // parameter "AMOUNT"
        engine::Ref<engine::Label> winStreakBonusText;
        engine::Ref<engine::Label> ratingChangeText;
        engine::Ref<engine::Label> ratingText;
        engine::Ref<engine::Image> prevRank;
        engine::Ref<engine::Image> nextRank;
        engine::Ref<engine::GameObject> barContainer;
        engine::Ref<engine::Image> barFill;
        engine::Ref<engine::Image> barFillIndicator;
    };

    // ---- layout (filled by BuildGameEndMenu)
    engine::Ref<engine::Button> gameOverBackToMainButton;
    engine::Ref<engine::Button> shareButton;
    engine::Ref<engine::Button> doubleRewardButton;

    engine::Ref<engine::GameObject> gameOverAdventureContainer;
    engine::Ref<engine::LocalizedText> oldScoreText;  // parameter "SCORE"
    engine::Ref<engine::Label> newScoreText;
    engine::Ref<engine::Label> coinsText;
    engine::Ref<engine::Image> gameOverShine;
    engine::Ref<engine::Image> newHighscoreAnnouncement;
    engine::Ref<engine::Image> gameOverPrevRank;
    engine::Ref<engine::Image> gameOverNextRank;
    engine::Ref<engine::Image> gameOverXpBarFill;  // carries a FillTarget
    engine::Ref<engine::Image> gameOverXpIndicator;
    engine::Ref<engine::GameObject> gameOverXpContainer;
    engine::Ref<engine::GameObject> gameOverLastRankImage;
    engine::Ref<engine::GameObject> gameOverBossDefeatedContainer;
    engine::Ref<engine::GameObject> gameOverDiedContainer;

    engine::Ref<engine::GameObject> gameOverArenaContainer;
    std::array<engine::Ref<engine::Label>, 3> arenaGameOverTexts{};  // loss, tie, win
    ArenaResultScreen arenaWinResult, arenaOtherResult;
    std::vector<GameOverPlayerInfo> gameOverPlayerInfos;

    engine::Ref<engine::GameObject> gameOverArena2v2Container;
    std::array<engine::Ref<engine::Label>, 3> arena2v2GameOverTexts{};
    ArenaResultScreen arena2v2WinResult, arena2v2OtherResult;
    std::vector<GameOverPlayerInfo> gameOver2v2PlayerInfos;

    engine::Ref<engine::GameObject> challengeContainer;
    std::vector<engine::Ref<engine::Image>> defeatCounters;
    engine::Ref<engine::Label> winCountText;
    engine::Ref<engine::LocalizedText> winStreakText;                  // parameter "AMOUNT"
    std::array<engine::Ref<engine::GameObject>, 3> gameOverBanners{};  // loss, tie, win
    std::vector<GameOverPlayerInfo> gameOverChallengeInfos;
    // The event screen's counter marks.
    std::shared_ptr<engine::Sprite> defeatedSprite, undefeatedSprite;

    engine::Ref<engine::GameObject> promotionContainer;
    engine::Ref<engine::Label> promotionRankText;
    engine::Ref<engine::Image> promotionPrevRank;
    engine::Ref<engine::Image> promotionNextRank;
    engine::Ref<engine::Image> promotionXpBarFill;
    engine::Ref<engine::Image> promotionXpIndicator;
    engine::Ref<engine::Image> newRank;
    engine::Ref<engine::Image> newRankShine;
    engine::Ref<engine::GameObject> promotionXpContainer;

    // ---- run state
    bool didArenaLevelUp = false;
    Ranks ranks;
    std::optional<Rank> prevRank, nextRank;
    int oldXp = 0, oldHighscore = 0, scoreGotten = 0, coinsGotten = 0;
    engine::Coroutine scoreRollRoutine, highscoreRoutine;

    // ---- the three results
    // Common to every mode; the other forms call it first.
    void Init();
    // PvE: the best score stored before the match, the experience before it
    // (the battle has already added `score`), the match score and coins.
    void Init(int highscore, int oldXp, int score, int coins, bool bossDefeated);
    // Arena / Arena2v2: `ratingDifference` is after minus before and includes
    // `winStreakBonus`; one stats record per player card.
    void Init(int ratingBefore, int ratingDifference, const std::vector<ArenaGameOverStats>& stats,
              int winStreakCount, int winStreakBonus, bool showWinStreak);
    // Event: the run's wins and defeats after this match and the streak.
    void Init(MatchResult result, int winCount, int defeatCount, int winStreak,
              const std::vector<ArenaGameOverStats>& stats);

    // Finds the ranks around `currentXp` (prevRank, nextRank) and shows them.
    // `xpBarFill` and `xpIndicator` are not used; the two objects may be null.
    void SetXpBar(const Ranks& ranks, int currentXp, const engine::Ref<engine::Image>& xpBarFill,
                  const engine::Ref<engine::Image>& xpIndicator,
                  const engine::Ref<engine::Image>& prevRankImage,
                  const engine::Ref<engine::Image>& nextRankImage,
                  const engine::Ref<engine::GameObject>& xpBarContainer,
                  const engine::Ref<engine::GameObject>& lastRankImage);
    void FinishScoreRoll();
    void InitPromotion();
    // Does nothing; the share button stays hidden.
    void Share() {}

    // The back-to-main button and the back key: finishes a running roll,
    // else shows a due promotion, else leaves for the menus (once).
    void ReturnAction();
    // The double-coins button after a PvE match: one video request at a time.
    void OfferDoubleCoins(int coins);
    // Whether a double-coins video has been asked for and not answered yet.
    bool videoRequestPending() const { return videoPending_; }
    bool leaving() const { return leaving_; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Seconds of the score and coin rolls for an amount (0.1 s a point, at most 2 s).
    static float RollTime(int amount);
    // The fill of a bar between two thresholds; 0 when they coincide.
    static float BandFill(int value, int low, int high);

  private:
    static engine::Routine ScoreRoll(GameEndMenu* self);
    static engine::Routine HighScoreIntro(GameEndMenu* self);
    static engine::Routine HighScoreRoutine(GameEndMenu* self);
    static engine::Routine PromotionAnimation(GameEndMenu* self);
    static engine::Routine RatingScroll(GameEndMenu* self, int ratingBefore, int ratingDifference,
                                        int winStreakCount, int winStreakBonus, bool showWinStreak);
    void ScoreStep(int value);
    // Experience fill between prevRank and nextRank (nextRank must be set).
    float XpFill(int xp) const;
    void DrawRatingBar(const ArenaResultScreen& record, int rating);
    void FillPlayerCards(std::vector<GameOverPlayerInfo>& cards,
                         const std::vector<ArenaGameOverStats>& stats, bool withRating);
    FillTarget* XpFillTarget() const;
    void ResetRun();

    bool leaving_ = false;
    bool videoPending_ = false;
    // Bumped by every Init, so an answer to an older match's video is dropped.
    int videoGeneration_ = 0;
    GameMode initMode_ = GameMode::Adventure;
};

// Builds the screen under the menu scene's screen container.
GameEndMenu* BuildGameEndMenu(engine::UiNode container);
// Fills a waking battle's seam that shows the PvE results.
void RegisterGameEndMenuSeams(TankGame& battle);

}  // namespace game
