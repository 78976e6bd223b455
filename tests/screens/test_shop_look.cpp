// The shop's sections and the bundle popup as the player sees them at
// 1280 x 720, 4:3 and 21:9: shop_offers.png, shop_chests.png, shop_gems.png,
// shop_coins.png, bundle_popup.png (and _4x3, _21x9) in the build folder (or
// the folder named by TREADFIRE_SHOTS) for a person to look over.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "engine/localization.h"
#include "engine/render/render_system.h"
#include "screens/shop_menu.h"
#include "screens/shop_popups.h"
#include "support/shots.h"
#include "test_meta_fixture.h"

namespace {

using testsupport::PixelAt;
using testsupport::ShotFolder;

using game::MenuController;
using game::ShopMenu;
using PDM = game::PlayerDataManager;

class ShopLook : public metatest::MetaScreenTest {
  protected:
    void TearDown() override {
        ShopMenu::ResetForTests();
        MetaScreenTest::TearDown();
    }
    void Use(int w, int h) {
        testsupport::DrawOffscreen(eng().GetSystem<engine::RenderSystem>(), w, h);
    }
    // Draws a frame into `name`; answers how many of a row of samples across
    // the middle differ from the left edge (something is drawn there).
    int Capture(const std::string& name, int w, int h) {
        return testsupport::SamplesOffTheEdge(
            testsupport::CaptureShot(eng().GetSystem<engine::RenderSystem>(), name,
                                     [this] { Frames(1); }),
            w, h / 2);
    }
};

TEST_F(ShopLook, EverySectionAndTheBundlePopupAtThreeAspects) {
    Own(1, 3);
    Own(4, 2);
    Own(5, 1);
    PDM::AddGems(250, false);
    PDM::AddCoins(4800, false, false);
    for (auto [w, h, tag] : {std::tuple{1280, 720, ""}, std::tuple{960, 720, "_4x3"},
                             std::tuple{1680, 720, "_21x9"}}) {
        Use(w, h);
        ShopMenu* shop = MenuController::ShowMenu<ShopMenu>();
        ASSERT_NE(shop, nullptr);
        Frames(10);
        EXPECT_GT(Capture(std::string("shop_offers") + tag + ".png", w, h), 8);
        for (auto [section, name] : {std::pair{ShopMenu::Section::Chests, "shop_chests"},
                                     {ShopMenu::Section::Gems, "shop_gems"}}) {
            ShopMenu::ScrollToSection(section);
            Frames(40);
            EXPECT_GT(Capture(std::string(name) + tag + ".png", w, h), 8);
        }
        // The coins end the list: the view scrolled up by the gems' height.
        shop->SetScrollPosition(0);
        Frames(2);
        EXPECT_GT(Capture(std::string("shop_coins") + tag + ".png", w, h), 8);
        MenuController::HideMenu<ShopMenu>();

        game::Product bundle;
        bundle.definition.id = "bundle_starter";
        bundle.definition.payouts = {{120, "gems"}, {3000, "coins"}, {1, "tank7Cards"}};
        auto* popup = MenuController::ShowMenu<game::BundlePopup>();
        ASSERT_NE(popup, nullptr);
        popup->SetIAP(bundle);
        Frames(10);
        EXPECT_GT(Capture(std::string("bundle_popup") + tag + ".png", w, h), 8);
        MenuController::HideMenu<game::BundlePopup>();
    }
}

// The longest of the four languages' shop terms, at 1280 x 720.
TEST_F(ShopLook, TheShopInGerman) {
    ASSERT_TRUE(engine::Localization::SetLanguage("German"));
    Use(1280, 720);
    Own(1, 3);
    ASSERT_NE(MenuController::ShowMenu<ShopMenu>(), nullptr);
    Frames(10);
    EXPECT_GT(Capture("shop_offers_de.png", 1280, 720), 8);
    ShopMenu::ScrollToSection(ShopMenu::Section::Chests);
    Frames(40);
    EXPECT_GT(Capture("shop_chests_de.png", 1280, 720), 8);
    engine::Localization::SetLanguage("English");
}

}  // namespace
