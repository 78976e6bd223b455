// The chest opening as the player sees it: the chest winding up, the reward
// cards after the doubling and the reveal of a new tank, at 1280 x 720, and
// the cards at 4:3 and 21:9 with every card inside the window:
// chest_windup.png, chest_cards.png, new_tank.png, chest_cards_4x3.png,
// chest_cards_21x9.png, and the hub's chest buttons, hub_chests.png, in the
// build folder (or TREADFIRE_SHOTS).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "chest_fixture.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "screens/main_menu.h"
#include "support/shots.h"

namespace chesttest {
namespace {

using testsupport::ShotFolder;

class ChestLook : public ChestTest {
  protected:
    void Use(int w, int h) {
        testsupport::DrawOffscreen(eng().GetSystem<engine::RenderSystem>(), w, h);
    }
    void Capture(const char* name) {
        testsupport::CaptureShot(eng().GetSystem<engine::RenderSystem>(), name,
                                 [this] { Frames(1); });
    }
    // Every card lies inside the window.
    static void CardsInside(const ChestPopup* p, int w, int h) {
        for (const auto& e : p->elements) {
            ASSERT_TRUE(e && e->container);
            engine::Vector2 c[4];
            e->container->GetWorldCorners(c);
            for (const auto& v : c) {
                EXPECT_GE(v.x, 0) << w << "x" << h;
                EXPECT_LE(v.x, w) << w << "x" << h;
                EXPECT_GE(v.y, 0) << w << "x" << h;
                EXPECT_LE(v.y, h) << w << "x" << h;
            }
        }
    }
};

TEST_F(ChestLook, WindUpCardsAndNewTank) {
    Use(1280, 720);
    PDM::AddCoins(1250, false, false);
    PDM::AddGems(35, false);
    Pool(Rarity::Epic, 5, true);
    ChestPopup* p = Open(Rarity::Epic);
    RunFor(1.1f);
    Capture("chest_windup.png");
    RunFor(1.6f);
    Tap();
    RunFor(2.2f);
    ASSERT_TRUE(p->doubleRewardingDone);
    Capture("chest_cards.png");
    CardsInside(p, 1280, 720);
    Tap();
    RunFor(1.0f);
    ASSERT_TRUE(MenuController::IsShown<NewCardPopup>());
    Capture("new_tank.png");
    // Through the other new tanks, back to the cards.
    for (int i = 0; i < 30 && (!p->newCards.empty() || MenuController::IsShown<NewCardPopup>());
         ++i) {
        Tap();
        RunFor(0.7f);
    }
    ASSERT_TRUE(p->newCards.empty());
    ASSERT_TRUE(MenuController::IsShown<ChestPopup>());
    for (auto [w, h, name] : {std::tuple{960, 720, "chest_cards_4x3.png"},
                              std::tuple{1680, 720, "chest_cards_21x9.png"}}) {
        Use(w, h);
        Frames(2);
        CardsInside(p, w, h);
        Capture(name);
    }
}

TEST_F(ChestLook, TheOpenAnotherOfferCoversNoCardAtAnyShape) {
    PDM::AddGems(200, false);
    Pool(Rarity::Rare, 6, true);  // eight cards, the most a chest lays out
    for (auto [w, h, name] :
         {std::tuple{960, 720, "chest_offer_4x3.png"}, std::tuple{1280, 720, "chest_offer.png"},
          std::tuple{1680, 720, "chest_offer_21x9.png"}}) {
        SCOPED_TRACE(name);
        for (const game::Tank& t : vars_.tanks) PDM::SetTankCardCount(t, 0);
        Use(w, h);
        ChestPopup* p = Open(Rarity::Rare, true);
        RunFor(2.6f);
        Tap();
        RunFor(0.5f);
        ASSERT_TRUE(p->openAnotherContainer->activeSelf());
        ASSERT_EQ(p->elements.size(), 8u);
        CardsInside(p, w, h);
        engine::Vector2 o[4];
        p->openAnotherContainer->GetComponent<engine::RectTransform>()->GetWorldCorners(o);
        for (const auto& e : p->elements) {
            engine::Vector2 c[4];
            e->container->GetWorldCorners(c);
            const bool apart =
                c[2].x <= o[0].x || o[2].x <= c[0].x || c[2].y <= o[0].y || o[2].y <= c[0].y;
            EXPECT_TRUE(apart) << "a card under the offer";
        }
        Capture(name);
        MenuController::HideMenu<ChestPopup>();
        RunFor(0.2f);
    }
}

TEST_F(ChestLook, HubChestButtons) {
    Use(1280, 720);
    using game::ChestProgressionType;
    PDM::SetChestProgress(ChestProgressionType::Pvp, 9);
    PDM::SetChestProgress(ChestProgressionType::Adventure, 2);
    auto* hub = MenuController::ShowMenu<game::MainMenu>();
    ASSERT_NE(hub, nullptr);
    hub->UpdatePlayMenu(true);
    RunFor(0.3f);  // the full chest's sheen half across, the chests tilted
    Capture("hub_chests.png");
    EXPECT_TRUE(hub->pvpChest.openable);
    EXPECT_FALSE(hub->adventureChest.openable);
}

}  // namespace
}  // namespace chesttest
