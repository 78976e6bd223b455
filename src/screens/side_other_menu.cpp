/*
 * Wires the second strip's buttons to the reward calendar, the shop section and the SDK, each only
 * if its button was built.
 */
#include "screens/side_other_menu.h"

#include "engine/ui/graphic.h"  // the button needs it whole

#include "engine/log.h"
#include "engine/ui/button.h"
#include "sdk/ads_manager.h"
#include "sdk/zelto_sdk.h"
#include "ui/menu_controller.h"

namespace game {

class RewardCalendarPopup;

namespace {
constexpr int kDailyOffersSection = 1;
}

void OtherMenu::Start() {
    if (dailyButton)
        dailyButton->onClick.AddListener([] {
            MenuController::Delay(0.25f, [] {
                if (!MenuController::ShowMenuOf<RewardCalendarPopup>())
                    engine::Log::Warning("OtherMenu: no reward calendar");
            });
            // This returns at once and asks for the ad two seconds later in game time, while the
            // calendar is due after a quarter of a second.
            AdsManager::ShowInterstitial();
        });
    if (specialsButton)
        specialsButton->onClick.AddListener([] {
            if (MenuController::openShopSection)
                MenuController::openShopSection(kDailyOffersSection);
            else
                engine::Log::Warning("OtherMenu: no shop to open");
        });
    if (shareButton) {
        shareButton->gameObject()->SetActive(false);
        shareButton->onClick.AddListener([] { ZeltoSdk::Instance()->ShareApp("", "", nullptr); });
    }
    if (moreGameButton)
        moreGameButton->onClick.AddListener([] { ZeltoSdk::Instance()->OpenMoreGame(); });
}

// Asked again at every enable, so the button follows the SDK's current answer.
void OtherMenu::OnEnable() {
    if (moreGameButton)
        moreGameButton->gameObject()->SetActive(ZeltoSdk::Instance()->HasMoreGame());
}

}  // namespace game
