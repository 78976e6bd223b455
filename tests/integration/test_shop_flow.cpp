// From the hub's side menu into the shop, headless on the fake clock: a chest
// bought with gems opens in the chest popup, and the profile and the save
// files (read back by a restart) hold the price and the contents together.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/ui/button.h"
#include "screens/chest_popup.h"
#include "screens/main_menu.h"
#include "screens/reward_calendar_popup.h"
#include "screens/shop_menu.h"
#include "screens/side_menu.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"

namespace {

using game::MenuController;
using game::ShopMenu;
using PDM = game::PlayerDataManager;

using ShopFlow = testsupport::GameTest;

TEST_F(ShopFlow, HubToShopBuysAChestWithGemsAndTheSaveKeepsIt) {
    BootToMenus();
    Restart();
    RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 120);
    MenuController::HideMenu<game::RewardCalendarPopup>();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<game::MainMenu>());

    const game::Rarity rarity = game::Rarity::Epic;
    const int price = PDM::Config().GetChest(rarity).gemValue;
    PDM::AddGems(price + 11, true);
    const int gems = PDM::GetGems();
    const int coins = PDM::GetCoins();
    const int opened = PDM::GetChestsOpenedCount(rarity);
    const int spent = game::TankPrefs::GetInt("gemsSpent", 0);

    auto* side = MenuController::instance()->sideMenu->GetComponent<game::SideMenu>();
    ASSERT_NE(side, nullptr);
    side->shopMenuButton->Press();
    Frames(2);
    ASSERT_TRUE(MenuController::IsShown<ShopMenu>());
    ShopMenu* shop = MenuController::GetMenu<ShopMenu>();
    auto item = std::find_if(shop->chestItems.begin() + 2, shop->chestItems.end(),
                             [&](const auto& i) { return i.rarity == rarity; });
    ASSERT_NE(item, shop->chestItems.end());
    item->button->Press();
    Frames(2);
    EXPECT_TRUE(MenuController::IsShown<game::ChestPopup>());
    EXPECT_EQ(game::TankPrefs::GetInt("gemsSpent", 0), spent + price);
    EXPECT_GE(PDM::GetGems(), gems - price) << "the price, less any gems in the chest";
    EXPECT_LT(PDM::GetGems(), gems);
    EXPECT_GT(PDM::GetCoins(), coins) << "the chest's coins are granted";
    const int gemsAfter = PDM::GetGems();
    EXPECT_EQ(PDM::GetChestsOpenedCount(rarity), opened + 1);
    const int coinsAfter = PDM::GetCoins();

    // The chest popup closes back into the shop's chests.
    MenuController::HideMenu<game::ChestPopup>();
    Frames(3);
    EXPECT_TRUE(MenuController::IsShown<ShopMenu>());

    // A restart reads the same from the save files.
    Restart();
    EXPECT_EQ(PDM::GetGems(), gemsAfter);
    EXPECT_EQ(game::TankPrefs::GetInt("gemsSpent", 0), spent + price);
    EXPECT_EQ(PDM::GetCoins(), coinsAfter);
    EXPECT_EQ(PDM::GetChestsOpenedCount(rarity), opened + 1);
}

}  // namespace
