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

class GameEndMenu : public MenuBase<GameEndMenu> {
  public:
    // One player card of an arena or event result.
    struct GameOverPlayerInfo {
        engine::GameObject* container = nullptr;
        engine::RawImage* profileImage = nullptr;
        engine::Image* rankImage = nullptr;
        engine::Image* flagImage = nullptr;
        engine::Label* nameText = nullptr;
        engine::Label* ratingText = nullptr;  // shown in Arena2v2 only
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
        engine::GameObject* container = nullptr;
        engine::LocalizedText* winStreakCountText = nullptr;  // parameter "AMOUNT"
        engine::Label* winStreakBonusText = nullptr;
        engine::Label* ratingChangeText = nullptr;
        engine::Label* ratingText = nullptr;
        engine::Image* prevRank = nullptr;
        engine::Image* nextRank = nullptr;
        engine::GameObject* barContainer = nullptr;
        engine::Image* barFill = nullptr;
        engine::Image* barFillIndicator = nullptr;
    };

    // ---- layout (filled by BuildGameEndMenu)
    engine::Button* gameOverBackToMainButton = nullptr;
    engine::Button* shareButton = nullptr;
    engine::Button* doubleRewardButton = nullptr;

    engine::GameObject* gameOverAdventureContainer = nullptr;
    engine::LocalizedText* oldScoreText = nullptr;  // parameter "SCORE"
    engine::Label* newScoreText = nullptr;
    engine::Label* coinsText = nullptr;
    engine::Image* gameOverShine = nullptr;
    engine::Image* newHighscoreAnnouncement = nullptr;
    engine::Image* gameOverPrevRank = nullptr;
    engine::Image* gameOverNextRank = nullptr;
    engine::Image* gameOverXpBarFill = nullptr;  // carries a FillTarget
    engine::Image* gameOverXpIndicator = nullptr;
    engine::GameObject* gameOverXpContainer = nullptr;
    engine::GameObject* gameOverLastRankImage = nullptr;
    engine::GameObject* gameOverBossDefeatedContainer = nullptr;
    engine::GameObject* gameOverDiedContainer = nullptr;

    engine::GameObject* gameOverArenaContainer = nullptr;
    std::array<engine::Label*, 3> arenaGameOverTexts{};  // loss, tie, win
    ArenaResultScreen arenaWinResult, arenaOtherResult;
    std::vector<GameOverPlayerInfo> gameOverPlayerInfos;

    engine::GameObject* gameOverArena2v2Container = nullptr;
    std::array<engine::Label*, 3> arena2v2GameOverTexts{};
    ArenaResultScreen arena2v2WinResult, arena2v2OtherResult;
    std::vector<GameOverPlayerInfo> gameOver2v2PlayerInfos;

    engine::GameObject* challengeContainer = nullptr;
    std::vector<engine::Image*> defeatCounters;
    engine::Label* winCountText = nullptr;
    engine::LocalizedText* winStreakText = nullptr;        // parameter "AMOUNT"
    std::array<engine::GameObject*, 3> gameOverBanners{};  // loss, tie, win
    std::vector<GameOverPlayerInfo> gameOverChallengeInfos;
    // The event screen's counter marks.
    std::shared_ptr<engine::Sprite> defeatedSprite, undefeatedSprite;

    engine::GameObject* promotionContainer = nullptr;
    engine::Label* promotionRankText = nullptr;
    engine::Image* promotionPrevRank = nullptr;
    engine::Image* promotionNextRank = nullptr;
    engine::Image* promotionXpBarFill = nullptr;
    engine::Image* promotionXpIndicator = nullptr;
    engine::Image* newRank = nullptr;
    engine::Image* newRankShine = nullptr;
    engine::GameObject* promotionXpContainer = nullptr;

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
    void SetXpBar(const Ranks& ranks, int currentXp, engine::Image* xpBarFill,
                  engine::Image* xpIndicator, engine::Image* prevRankImage,
                  engine::Image* nextRankImage, engine::GameObject* xpBarContainer,
                  engine::GameObject* lastRankImage);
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
// Fills the battle's seam that shows the PvE results.
void RegisterGameEndMenuSeams();

}  // namespace game
