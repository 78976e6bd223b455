#pragma once
// The screen over the battle for the whole of a match: score and best score,
// the coins picked up, the stage progress bar of the PvE modes, the reload
// bar of the player's weapon, the boss panel, the arena panels, the pause and
// surrender buttons and the touch controls. The battle shows it at the start
// of a match and hides it at the end. While it is active it listens to the
// battle's thirteen events; the routines it hands back for the match start,
// the end of a life, the boss's arrival and the arena introduction run on
// this screen, so they stop when it is hidden: the introductions
// (game_menu_intro.cpp), the revive offer (RevivePopup) and the pause menu
// (PauseMenu) it opens.
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "screens/arena_player_hud.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class RawImage;
class RectTransform;
class Transform;
}  // namespace engine

namespace game {

class CountText;
class Enemy;
class TankGame;
class TouchScreenController;
class TouchButtonsVisibility;

class GameMenu : public MenuBase<GameMenu> {
  public:
    // ---- scene references (filled by BuildGameMenu)
    engine::Ref<TouchScreenController> touchScreenController;
    engine::Ref<TouchButtonsVisibility> touchButtons;  // fades the four buttons
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::GameObject> arenaContainer;  // carries a canvas group
    engine::Ref<engine::GameObject> adventureContainer;
    engine::Ref<engine::GameObject> bossContainer;
    engine::Ref<engine::GameObject> bossHealthbar;  // a filled image
    engine::Ref<engine::GameObject> bossHealthbarBase;
    engine::Ref<engine::Label> bossName;
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::GameObject> progressStarIcon;
    engine::Ref<engine::GameObject> progressSkullIcon;
    engine::Ref<engine::Image> progressBarFill;  // pivot on its left edge
    engine::Ref<engine::Image> progressBarFillHighlight;
    engine::Ref<engine::GameObject> otherThanBossContainer;
    engine::Ref<engine::Image> reloadFillBar;
    engine::Ref<engine::Label> scoreText;
    engine::Ref<engine::Label> highscoreText;
    engine::Ref<engine::GameObject> coinsContainer;
    engine::Ref<engine::GameObject> coinAnimationTarget;
    engine::Ref<CountText> coinsText;
    engine::Ref<engine::RectTransform> classicStageClearedContainer;
    std::vector<engine::Ref<engine::GameObject>> arenaPlayerHealthbar, arenaPlayerHealthbarBase;
    engine::Ref<engine::GameObject> arenaMultiplayerContainer;
    engine::Ref<engine::GameObject> hideDuringArenaMultiplayer;
    std::vector<engine::Ref<ArenaPlayerHUD>> arenaPlayerHUDs, arenaMultiplayerHUDs;
    std::vector<engine::Ref<engine::Label>> arenaAllyNames, arenaOpponentNames;
    engine::Ref<engine::Label> arenaTimeText;
    engine::Ref<engine::Label> suddenDeathText;
    engine::Ref<engine::Button> arenaSurrenderButton;

    // ---- run-time state
    engine::Vector3 BossNameOriginalPosition, BossNameOriginalScale{1, 1, 1};
    float progressBarVel = 0;
    int score = 0;       // the match score as the screen knows it
    int scoreToAdd = 0;  // the part not yet rolled into the label
    bool pauseBlocked = false;
    engine::Vector3 scoreScaleOriginal{1, 1, 1};

    // Opens the pause menu unless blocked; asks for an interstitial either way.
    void Pause();
    // The part of the screen (pixels, from the bottom-left) that the HUD
    // leaves free: below everything drawn in the upper half, above
    // everything drawn in the lower half. The battle frames its action there.
    engine::Rect FreeScreenRect() const;
    // Flies `count` coins, one each, from `from` (a battle object) into the
    // coin counter, which ticks as each lands.
    void AnimateGameCoins(int count, engine::Transform* from);
    // The coin counter's place on screen, 0..1 each way.
    engine::Vector3 CoinPositionViewport() const;
    // Shows the Classic stage-cleared banner (growing in over 0.4 s) or, when
    // it is shown, shrinks it away over 0.2 s and hides it. Real time; run
    // on whichever component the caller likes.
    static engine::Routine ToggleStageClearedText(engine::Ref<GameMenu> self);
    // The element's uniform scale from `scaleFrom` to `scaleTo` over `time`
    // seconds of real time along an exponential ease-in, ending exactly on `scaleTo`.
    static engine::Routine ResizeElement(engine::Ref<engine::RectTransform> element,
                                         float scaleFrom, float scaleTo, float time);
    // The reload bar from the player's weapon (the per-frame step).
    void UpdateReloadBar();
    // Narrows the stage bar (and its star) to the room between the coin
    // counter and the score panel, which a narrow window leaves short.
    void FitProgressBar();

    // ---- the battle's events while active
    void OnSetHighscore(int highscore);
    void OnScoreAdded(int addedScore);
    void OnSetStageProgress(float t);
    engine::Routine OnGameBegin(TankGame* game, GameMode mode);
    engine::Routine OnGameEnd(TankGame* game, GameMode mode);
    engine::Routine OnBossIntro(TankGame* game, Enemy* boss);
    engine::Routine OnArenaIntro(TankGame* game);

    // ---- the introductions' name slides (real time)
    // Slides each name in on its label, 0.4 s apart, holds, slides them out
    // the same way and puts the labels back. A name without a label is skipped.
    engine::Routine AnimateTextRoutine(std::vector<std::string> names,
                                       std::vector<engine::Ref<engine::Label>> labels);
    // In from one screen width to the right over 1 s; out one screen width to
    // the left over 1 s, then hidden and back in place.
    static engine::Routine AnimateTextIn(engine::Ref<engine::Label> label);
    static engine::Routine AnimateTextOut(engine::Ref<engine::Label> label);
    // The opponents and allies as the arena introduction names them: the
    // player first, then the payload's ally (2v2); each through the name filter.
    static std::vector<std::string> ArenaAllyNames(GameMode mode);
    static std::vector<std::string> ArenaOpponentNames(GameMode mode);
    // Hears the thirteen events of `battle` (once, however often it is asked)
    // until the screen is hidden.
    void Listen(TankGame& battle);

    void OnEnter() override;
    void OnLeave() override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Surrender();
    // The screen's routine as one the battle can await: it ends when the
    // screen's routine ends or stops.
    static engine::Routine Await(engine::Coroutine running);
    static engine::Routine ScoreRoutine(GameMenu* self);
    static engine::Routine GameBeginRoutine(GameMenu* self, GameMode mode);
    static engine::Routine BossIntroRoutine(GameMenu* self, engine::Ref<TankGame> game,
                                            Enemy* boss);
    static engine::Routine ArenaIntroRoutine(GameMenu* self, engine::Ref<TankGame> game);
    static engine::Routine OneFrame();
    static engine::Routine NameRoutine(GameMenu* self, std::vector<std::string> names,
                                       std::vector<engine::Ref<engine::Label>> labels);
    engine::CanvasGroup* Group() const;
};

// Fills a waking battle's seams to the in-battle screen; a screen already up
// hears the new battle.
void RegisterGameMenuSeams(TankGame& battle);

// Builds the in-battle screen under the screen container.
GameMenu* BuildGameMenu(engine::UiNode container);

}  // namespace game
