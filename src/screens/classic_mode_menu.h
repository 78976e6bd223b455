#pragma once
// The classic levels and the boss rush. Each level is locked until bought
// once with coins, then shows its best score and coin multiplier; the boss
// rush costs an entry fee unless an entry is already paid for. Choosing one
// sets the game mode and opens the garage, whose Play starts the match.
#include <vector>

#include "core/game_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_builder.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Label;
}  // namespace engine

namespace game {

// One classic level's card.
class ClassicModeButton : public engine::Component {
  public:
    // Also the level's index in the configuration and the key of its unlock
    // and best score.
    LeaderboardID leaderboard = LeaderboardID::SolsticeSiege;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Label> scoreText;
    engine::Ref<engine::CanvasGroup> scoreGroup;
    engine::Ref<engine::CanvasGroup> scoreBackground;
    engine::Ref<engine::Button> unlockButton;
    engine::Ref<engine::CanvasGroup> unlockGroup;
    engine::Ref<engine::Label> unlockPriceText;
    engine::Ref<engine::Label> coinMultiplierText;

    int level() const { return static_cast<int>(leaderboard); }
    // The unlock price, fixed once wired.
    int price = 0;

    void Wire();
    void OnEnable() override;
    void Play();
    void Unlock();
    static engine::Routine UnlockAnimation(engine::Ref<ClassicModeButton> self);

  private:
    bool wired_ = false;
};

class ClassicModeMenu : public MenuBase<ClassicModeMenu> {
  public:
    engine::Ref<engine::Button> bossRushButton;
    engine::Ref<engine::Button> bossRushBuyButton;
    engine::Ref<engine::GameObject> bossRushFreeContainer;
    engine::Ref<engine::GameObject> bossRushPayContainer;
    engine::Ref<engine::Label> bossRushPriceText;
    std::vector<engine::Ref<ClassicModeButton>> levelButtons;

    void Wire();
    void OnEnable() override;
    void OnBossRushButton();
    void StartBossRush();

  private:
    void ShowBossRushLook(bool free);
    bool wired_ = false;
};

ClassicModeMenu* BuildClassicModeMenu(engine::UiNode container);

}  // namespace game
