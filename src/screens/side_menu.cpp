#include "screens/side_menu.h"

#include "engine/ui/graphic.h"  // the button needs it whole

#include "core/player_data_manager.h"
#include "engine/log.h"
#include "engine/platform/social.h"
#include "engine/ui/button.h"
#include "online/backend_manager.h"
#include "ui/menu_controller.h"

namespace game {

class SettingsMenu;
class ShopMenu;

namespace {
// `what` names the screen in the warning when it is not built.
template <class T>
void ShowScreen(const char* what) {
    if (!MenuController::ShowMenuOf<T>()) engine::Log::Warningf("SideMenu: no screen {}", what);
}
void IfSignedIn(const std::function<void()>& view) {
    if (!engine::Social::Platform().IsSignedIn()) return;
    if (view) view();
}
}  // namespace

void SideMenu::Start() {
    if (shopMenuButton)
        shopMenuButton->onClick.AddListener([] { ShowScreen<ShopMenu>("ShopMenu"); });
    if (achievementsButton)
        achievementsButton->onClick.AddListener([] { IfSignedIn(showPlatformAchievements); });
    if (leaderboardsButton) {
        leaderboardsButton->gameObject()->SetActive(false);
        leaderboardsButton->onClick.AddListener([] { IfSignedIn(showPlatformLeaderboards); });
    }
    if (settingsButton)
        settingsButton->onClick.AddListener([] { ShowScreen<SettingsMenu>("SettingsMenu"); });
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
