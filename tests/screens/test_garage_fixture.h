#pragma once
// The menu scene as the game builds it, with the shipped configuration and a
// fresh profile, for the garage's tests. Garage positions of the shipped
// order: 0 Viper (cannon), 1 Jester (small gun, starter), 2 Marlin (grenade),
// 3 Bison (flame), 4 Colossus (starter), 5 Falcon (missile, starter),
// 6 Crawler, 7 Wraith (laser), 8 Volta (lightning), 9 Golem (battery).
#include <gtest/gtest.h>

#include "app/menu_scene.h"
#include "battle/tank_game.h"
#include "core/config_loader.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "screens/garage_menu.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "support/engine_fixture.h"
#include "ui/menu_controller.h"
#include "ui/ui_helpers.h"
#include "vehicles/tank_container.h"

namespace garagetest {

using game::GarageMenu;
using game::MenuController;
using PDM = game::PlayerDataManager;

inline const game::Variables* Shipped() {
    static game::ConfigLoadResult result = game::ConfigLoader::LoadDefault();
    return result.ok() ? result.variables.get() : nullptr;
}

inline bool Shown(const engine::GameObject* o) {
    return o && o->activeSelf();
}
template <class T>
bool Shown(const T* c) {
    return c && c->gameObject()->activeSelf();
}
template <class T>
bool Shown(const engine::Ref<T>& c) {
    return Shown(c.get());
}

class GarageTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MenuController::ResetForTests();
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
        PDM::ResetRunState();
        game::AdsManager::ResetForTests();
        game::TarvokAdManager::ResetForTests();
        ASSERT_NE(Shipped(), nullptr) << "the shipped configuration must load";
        game::Variables::SetInstance(Shipped());
        GarageMenu::showNewTankPopup = nullptr;
        GarageMenu::showBundlePopup = nullptr;
        mc = game::BuildMenu();
        Frames(2);
    }
    void TearDown() override {
        GarageMenu::showNewTankPopup = nullptr;
        MenuController::ResetForTests();
        EngineTest::TearDown();
        game::TankPrefs::ResetForTests();
        game::Variables::SetInstance(nullptr);
    }

    const game::Tank& At(int position) const { return Shipped()->GetTank(position); }
    void Own(int position, int cards = 1) { PDM::AddTankCards(At(position), cards, false); }
    // Opens the garage on a garage position (stored as the selected one).
    GarageMenu* Open(int position) {
        game::TankPrefs::SetInt("selectedTank", position);
        GarageMenu* g = MenuController::ShowMenu<GarageMenu>();
        EXPECT_NE(g, nullptr);
        Frames(1);
        return g;
    }

    game::MenuController* mc = nullptr;
};

}  // namespace garagetest
