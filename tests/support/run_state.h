#pragma once
// The game's class-wide run state lives for the process; a test or benchmark
// that boots the game again starts it from a fresh run with this.
#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "online/backend_manager.h"
#include "sdk/ads_manager.h"
#include "sdk/iap_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "sdk/tarvok_analytics_manager.h"
#include "sdk/zelto_init.h"

namespace testsupport {

inline void ResetGameRunState() {
    game::ZeltoInit::IsLogin = false;
    game::LoadingScreen::ResetForTests();
    game::PlayerDataManager::ResetRunState();
    game::TankPrefs::ResetForTests();
    game::BackendManager::ResetClassState();
    game::AdsManager::ResetForTests();
    game::IAPManager::ResetForTests();
    game::TarvokAdManager::ResetForTests();
    game::TarvokAnalyticsManager::ResetForTests();
    game::TankGame::Running = false;
}

}  // namespace testsupport
