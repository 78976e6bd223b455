#include "screens/side_menu.h"

#include "engine/ui/graphic.h"  // the button needs it whole

#include "core/player_data_manager.h"
#include "engine/log.h"
#include "engine/platform/social.h"
#include "engine/ui/button.h"
#include "online/backend_manager.h"
#include "ui/menu_controller.h"

namespace game {

namespace {
void ShowByName(const char* name) {
    if (!MenuController::ShowMenuByName(name))
        engine::Log::Warningf("SideMenu: no screen {}", name);
}
void IfSignedIn(const std::function<void()>& view) {
    if (!engine::Social::Platform().IsSignedIn()) return;
    if (view) view();
}
}  // namespace

void SideMenu::Start() {
    if (shopMenuButton) shopMenuButton->onClick.AddListener([] { ShowByName("ShopMenu"); });
    if (achievementsButton)
        achievementsButton->onClick.AddListener([] { IfSignedIn(showPlatformAchievements); });
    if (leaderboardsButton) {
        leaderboardsButton->gameObject()->SetActive(false);
        leaderboardsButton->onClick.AddListener([] { IfSignedIn(showPlatformLeaderboards); });
    }
    if (settingsButton) settingsButton->onClick.AddListener([] { ShowByName("SettingsMenu"); });
    // The mailbox button opens nothing yet.
}

void SideMenu::OnEnable() {
    if (shopMenuAlert) shopMenuAlert->SetActive(PlayerDataManager::IsTimeForDailyChestAlert());
    if (mailboxAlert) mailboxAlert->SetActive(false);
}

void SideMenu::OnEnter() {
    // Never pushed on the stack, so this does not run; kept for when it is.
    if (mailboxAlert) mailboxAlert->SetActive(BackendManager::HasNewMail());
}

}  // namespace game
