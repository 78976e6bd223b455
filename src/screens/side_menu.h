#pragma once
// The button strip beside the hub and the other full screens: shop,
// achievements, leaderboards, settings and mailbox. It is not a stacked
// screen: the screen stack switches it on and off with the top screen's
// settings, and dims it (not touchable) when they ask for that.
#include <functional>

#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class MenuController;

class SideMenu : public MenuBase<SideMenu> {
  public:
    engine::Ref<engine::GameObject> shopMenuAlert;  // the shop's free daily chest is due
    engine::Ref<engine::Button> shopMenuButton;
    engine::Ref<engine::Button> achievementsButton;
    engine::Ref<engine::Button> leaderboardsButton;
    engine::Ref<engine::Button> settingsButton;
    engine::Ref<engine::Button> mailboxButton;
    engine::Ref<engine::GameObject> mailboxAlert;

    // The platform's own achievements and leaderboard views, opened only for
    // a signed-in player; the platform layer fills these.
    static inline std::function<void()> showPlatformAchievements;
    static inline std::function<void()> showPlatformLeaderboards;

    void OnEnter() override;
    void OnEnable() override;
    void Start() override;
};

// Builds both strips into the stack's side-menu panels (the menu scene calls it).
void BuildSideMenus(MenuController* menuController);

}  // namespace game
