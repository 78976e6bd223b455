// The garage's carousel, demo fire, skins, booster slot and opening, on the
// menu scene the game builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "screens/out_of_currency_popup.h"
#include "test_garage_fixture.h"
#include "ui/menu_builders.h"
#include "ui/ui_helpers.h"
#include "vehicles/booster_behaviour.h"

namespace game {
class BundlePopup;
}

namespace {

using garagetest::GarageTest;
using garagetest::Shown;
using PDM = game::PlayerDataManager;
using game::GarageMenu;
using game::MenuController;

// Stands in for the bundle offer, which only needs to be on the stack here.
class FakeBundlePopup : public game::MenuBase<FakeBundlePopup> {};

TEST_F(GarageTest, SetTankIsBoundsCheckedAndALockedTankShowsThePadlock) {
    Own(0);
    GarageMenu* g = Open(0);
    ASSERT_EQ(g->previewCount(), 10);
    EXPECT_EQ(g->tankIndex, 0);
    EXPECT_FALSE(Shown(g->prevTankButton));
    EXPECT_TRUE(Shown(g->nextTankButton));
    EXPECT_FALSE(Shown(g->lockedContainer));
    EXPECT_TRUE(Shown(g->playButton));
    EXPECT_TRUE(Shown(g->openBoosterPopupButton));

    for (int bad : {-1, 10, 99}) {
        g->SetTank(bad);
        EXPECT_EQ(g->tankIndex, 0) << bad;
    }

    // A locked tank: padlock, no Play, no booster button, no skin to buy; the
    // selection stays on the owned tank.
    g->SetTank(9);
    EXPECT_EQ(g->CurrentTank->id, "tank9");
    EXPECT_TRUE(Shown(g->lockedContainer));
    EXPECT_FALSE(Shown(g->playButton));
    EXPECT_FALSE(Shown(g->openBoosterPopupButton));
    for (const auto& item : g->paintItems) EXPECT_FALSE(Shown(item->buyButton));
    EXPECT_FALSE(Shown(g->nextTankButton));
    EXPECT_TRUE(Shown(g->prevTankButton));
    EXPECT_EQ(PDM::GetSelectedTank(), 0);

    Own(9);
    g->SetTank(9);
    EXPECT_FALSE(Shown(g->lockedContainer));
    EXPECT_EQ(PDM::GetSelectedTank(), 9);
}

TEST_F(GarageTest, CarouselArithmeticAndTheArenaDraw) {
    EXPECT_FLOAT_EQ(GarageMenu::CarouselStep(10), 1.0f / 9);
    EXPECT_FLOAT_EQ(GarageMenu::CarouselStep(2), 1.0f);
    EXPECT_EQ(GarageMenu::CarouselStep(1), 0.0f) << "one preview: nowhere to go";
    EXPECT_EQ(GarageMenu::CarouselStep(0), 0.0f);

    struct Drag {
        float position, velocity;
        int expected;
    };
    const float step = 1.0f / 9;
    for (Drag d : {Drag{-0.3f, 0, 0}, Drag{1.4f, 0, 9}, Drag{1.4f, -500, 9}, Drag{-0.2f, 800, 0},
                   Drag{step * 3, 0, 3}, Drag{step * 3.3f, 0, 3}, Drag{step * 3.3f, -100, 4},
                   Drag{step * 3.7f, 100, 3}})
        EXPECT_EQ(GarageMenu::CarouselDragTarget(d.position, d.velocity, step), d.expected)
            << d.position << " " << d.velocity;
    EXPECT_EQ(GarageMenu::CarouselDragTarget(0.7f, 10, 0), 0) << "no step, no target";

    EXPECT_EQ(GarageMenu::DrawArenaLevel(0), 0);
    EXPECT_EQ(GarageMenu::DrawArenaLevel(1), 0);
    engine::Random::InitState(7);
    bool sawOthers = false;
    for (int i = 0; i < 300; ++i) {
        int level = GarageMenu::DrawArenaLevel(5);
        ASSERT_GE(level, 0);
        ASSERT_LT(level, 4) << "the last level is never drawn";
        sawOthers |= level > 0;
    }
    EXPECT_TRUE(sawOthers);
}

TEST_F(GarageTest, ATankFiresOnlyAfterTheCarouselRestsOnIt) {
    for (int p : {0, 2, 3}) Own(p);
    GarageMenu* g = Open(3);  // the flame tank
    game::TankContainer* flamer = g->tanks[3].get();
    ASSERT_NE(flamer, nullptr);
    ASSERT_EQ(flamer->BulletDef.type, game::BulletType::Flame);

    Frames(36);  // 0.6 s
    EXPECT_FALSE(flamer->WantingToShoot);
    EXPECT_FALSE(flamer->FlameRoutine.IsRunning());
    Frames(12);  // past 0.75 s of rest
    EXPECT_TRUE(flamer->WantingToShoot);
    Frames(60);  // the demo lets go after 0.75 s
    EXPECT_FALSE(flamer->WantingToShoot);
    // The slider has brought the shown tank to the middle.
    EXPECT_NEAR(g->tankSlider->transform().localPosition().x, 3 * g->tankOffset, 0.05f);

    // Moving on before the rest is over fires nothing; the new tank waits its turn.
    g->PrevTank();
    Frames(30);
    g->NextTank();
    Frames(30);
    EXPECT_FALSE(flamer->WantingToShoot);
    Frames(30);
    EXPECT_TRUE(flamer->WantingToShoot);
    // And the view followed within a few tenths of a second.
    EXPECT_NEAR(g->tankSlider->transform().localPosition().x, 3 * g->tankOffset, 0.05f);
}

TEST_F(GarageTest, NothingFiresWhileTheBundleOfferIsOpen) {
    Own(3);
    engine::UiNode container(mc->menuContainer.get());
    engine::UiNode node(nullptr);
    game::menu::MakeScreen<FakeBundlePopup>(container, "BundlePopup", game::menu::PopupSettings(),
                                            &node);
    MenuController::RegisterMenu<game::BundlePopup, FakeBundlePopup>();
    GarageMenu* g = Open(3);
    MenuController::ShowMenu<FakeBundlePopup>();
    Frames(120);
    EXPECT_FALSE(g->tanks[3]->WantingToShoot);
    MenuController::HideMenu<FakeBundlePopup>();
    Frames(50);
    EXPECT_TRUE(g->tanks[3]->WantingToShoot);
}

TEST_F(GarageTest, ALockedSkinIsPreviewedThenBoughtOnceAndPlayPutsTheOwnedOneBack) {
    Own(0);
    const game::Tank& viper = At(0);
    const int price = viper.tankSkins[1].price;
    PDM::AddCoins(price + 5, false, false);
    GarageMenu* g = Open(0);
    auto* slot = g->paintItems[1].get();
    EXPECT_TRUE(Shown(slot->buyButton));
    EXPECT_FALSE(Shown(g->paintItems[0]->buyButton)) << "the standard skin is owned";

    g->SetTankSkin(1);  // the first press previews it
    EXPECT_TRUE(Shown(slot->lockImage));
    EXPECT_TRUE(Shown(slot->frame));
    EXPECT_EQ(PDM::GetSelectedSkin(viper), 0);
    EXPECT_EQ(PDM::GetCoins(), price + 5);

    g->SetTankSkin(1);  // the second tries to buy it
    EXPECT_FALSE(PDM::SkinLocked(viper, 1));
    EXPECT_EQ(PDM::GetSelectedSkin(viper), 1);
    EXPECT_EQ(PDM::GetCoins(), 5);
    EXPECT_TRUE(Shown(slot->okImage));
    EXPECT_FALSE(Shown(slot->buyButton));

    // Buying an owned skin again takes nothing.
    PDM::AddCoins(price, false, false);
    g->BuyTankSkin(1);
    EXPECT_EQ(PDM::GetCoins(), price + 5);

    // Short of coins: the out-of-currency popup for coins at the skin's price.
    PDM::TakeCoins(PDM::GetCoins());
    g->SetTankSkin(2);
    g->SetTankSkin(2);
    EXPECT_TRUE(PDM::SkinLocked(viper, 2));
    ASSERT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    auto* popup = MenuController::GetMenu<game::OutOfCurrencyPopup>();
    EXPECT_EQ(popup->currency, game::CurrencyType::Coins);
    EXPECT_EQ(popup->count, viper.tankSkins[2].price);
    MenuController::HideNewestMenu();

    // Play while the locked skin is previewed puts the owned one back first.
    g->SetTankSkin(2);
    EXPECT_TRUE(Shown(g->paintItems[2]->lockImage));
    g->Play();
    EXPECT_TRUE(Shown(g->paintItems[1]->frame));
    EXPECT_FALSE(Shown(g->paintItems[2]->frame));
    EXPECT_EQ(PDM::GetSelectedSkin(viper), 1);
    EXPECT_TRUE(game::TankGame::Running);
    game::TankGame::Running = false;
}

TEST_F(GarageTest, BoosterSlotFallsBackToTheFirstBoosterWithCards) {
    Own(0);
    const game::Tank& viper = At(0);
    GarageMenu* g = Open(0);
    // No booster cards at all: the default icon and no selection stored.
    EXPECT_EQ(g->garageBoosterIcon->sprite(), g->defaultBoosterIcon);
    EXPECT_EQ(game::TankPrefs::GetString(viper.id + "selectedBooster", ""), "");
    EXPECT_FALSE(Shown(g->garageBoosterUpgradeAvailableIcon));

    const auto& boosters = garagetest::Shipped()->boosters;
    ASSERT_GE(boosters.size(), 2u);
    std::string second = PDM::GetBoosterId(viper, boosters[1].type);
    PDM::AddBoosterCards(second, 1);
    g->SetTank(0);
    EXPECT_EQ(PDM::GetSelectedBoosterId(viper), second);
    EXPECT_NE(g->garageBoosterIcon->sprite(), g->defaultBoosterIcon);
    EXPECT_TRUE(Shown(g->garageBoosterNewAvailableIcon)) << "first cards mark it unseen";

    // Cards for its next level light the mark; at the top level nothing does.
    const auto* config = garagetest::Shipped();
    PDM::AddBoosterCards(second, config->GetBoosterCardCountMax());
    g->SetTank(0);
    EXPECT_TRUE(Shown(g->garageBoosterUpgradeAvailableIcon));
    for (int i = 0; i < 40; ++i) PDM::AddBoosterLevel(second);
    g->SetTank(0);
    EXPECT_FALSE(Shown(g->garageBoosterUpgradeAvailableIcon));
}

// The preview tank carries the circle saw while that is its booster.
TEST_F(GarageTest, ThePreviewShowsTheSawItGoesOutWith) {
    Own(0);
    const game::Tank& viper = At(0);
    std::string saw = PDM::GetBoosterId(viper, game::BoosterGameplayType::CircleSaw);
    std::string mine = PDM::GetBoosterId(viper, game::BoosterGameplayType::Mine);
    PDM::AddBoosterCards(saw, 1);
    PDM::AddBoosterCards(mine, 1);
    PDM::SetSelectedBooster(viper, saw);
    GarageMenu* g = Open(0);
    game::TankContainer* preview = g->ShownPreview();
    ASSERT_NE(preview, nullptr);
    auto* blade = preview->GetComponentInChildren<game::CircleSaw>(true);
    ASSERT_NE(blade, nullptr);
    EXPECT_TRUE(blade->gameObject()->activeInHierarchy());
    PDM::SetSelectedBooster(viper, mine);
    g->SetTank(0);
    EXPECT_FALSE(blade->gameObject()->activeSelf());
    PDM::SetSelectedBooster(viper, saw);
    g->SetTank(0);
    EXPECT_TRUE(blade->gameObject()->activeSelf());
    EXPECT_EQ(preview->GetComponentsInChildren<game::CircleSaw>(true).size(), 1u);
}

TEST_F(GarageTest, OpeningPicksTheBackgroundAndLeavingStopsThePreviews) {
    Own(0);
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Adventure;
    PDM::SetSelectedLevel(2, game::GameMode::Adventure);
    GarageMenu* g = Open(0);
    ASSERT_EQ(g->garageBackgrounds.size(), garagetest::Shipped()->levels.size());
    for (size_t i = 0; i < g->garageBackgrounds.size(); ++i)
        EXPECT_EQ(Shown(g->garageBackgrounds[i]), i == 2) << i;
    EXPECT_TRUE(g->garageContainer->activeInHierarchy());
    EXPECT_FALSE(PDM::IsFirstTimeUser);

    MenuController::HideMenu<GarageMenu>();
    EXPECT_FALSE(g->garageContainer->activeSelf());

    // In the arena the drawn arena level decides.
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Arena;
    MenuController::ShowMenu<GarageMenu>();
    int drawn = PDM::SelectedArenaLevel;
    EXPECT_LT(drawn, static_cast<int>(g->garageBackgrounds.size()) - 1);
    EXPECT_TRUE(Shown(g->garageBackgrounds[drawn]));
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Adventure;
}

}  // namespace

namespace {

TEST_F(GarageTest, TheFlashGlowsThenGivesTheBodyItsColoursBack) {
    Own(0);
    GarageMenu* g = Open(0);
    game::TankContainer* preview = g->ShownPreview();
    ASSERT_NE(preview, nullptr);
    auto renderers = preview->GetComponentsInChildren<engine::SpriteRenderer>(true);
    ASSERT_FALSE(renderers.empty());
    renderers.front()->SetColor({0.5f, 0.6f, 0.7f, 0.8f});  // a part with its own tint
    std::vector<engine::Color> before;
    for (auto* r : renderers) before.push_back(r->color());

    g->tankFlashRoutine = g->StartCoroutine(GarageMenu::TankFlash(
        engine::Ref<GarageMenu>(g), engine::Ref<game::TankContainer>(preview)));
    EXPECT_TRUE(g->sparkleParticles->isPlaying());
    Frames(44);  // the top of the rise
    EXPECT_GT(g->FlashAmount(preview), 0.9f);
    EXPECT_LT(renderers.front()->color().b, 0.7f * 0.6f);
    EXPECT_FLOAT_EQ(renderers.front()->color().a, 0.8f);
    Frames(50);
    EXPECT_EQ(g->FlashAmount(preview), 0);
    EXPECT_FALSE(g->tankFlashRoutine.IsRunning());
    for (size_t i = 0; i < renderers.size(); ++i) EXPECT_EQ(renderers[i]->color(), before[i]) << i;

    // Stopped half way, every body is put back at once.
    g->tankFlashRoutine = g->StartCoroutine(GarageMenu::TankFlash(
        engine::Ref<GarageMenu>(g), engine::Ref<game::TankContainer>(preview)));
    Frames(20);
    g->FinishTankFlash(true);
    EXPECT_FALSE(g->tankFlashRoutine);
    EXPECT_EQ(renderers.front()->color(), before.front());
}

}  // namespace

namespace {

TEST_F(GarageTest, DraggingTheCarouselPicksTheNearestTankAndStopsAtTheEnds) {
    engine::Screen::SetSize(1280, 720);
    GarageMenu* g = Open(0);
    Frames(2);
    auto& ui = engine::UISystem::Current();
    auto drag = [&](engine::Vector2 from, engine::Vector2 to) {
        ui.PointerDown(from);
        for (int i = 1; i <= 6; ++i) {
            ui.PointerMove(from + (to - from) * (static_cast<float>(i) / 6));
            Frames(1);
        }
        ui.PointerUp(to);
    };
    const engine::Vector2 centre{640, 420};

    // Past the first tank: nothing new, and the view eases back to it.
    drag(centre, centre + engine::Vector2{300, 0});
    EXPECT_EQ(g->tankIndex, 0);
    Frames(30);
    EXPECT_NEAR(g->tankScrollRect->horizontalNormalizedPosition(), 0, 1e-3);

    // Half a tank to the left, still moving: the next one is picked.
    drag(centre, centre + engine::Vector2{-380, 0});
    EXPECT_EQ(g->tankIndex, 1);
    Frames(30);
    EXPECT_NEAR(g->tankScrollRect->horizontalNormalizedPosition(), 1.0f / 9, 1e-3);

    // Past the last tank: it stays the last.
    g->SetTank(9);
    Frames(30);
    drag(centre, centre + engine::Vector2{-400, 0});
    EXPECT_EQ(g->tankIndex, 9);
    Frames(30);
    EXPECT_NEAR(g->tankScrollRect->horizontalNormalizedPosition(), 1, 1e-3);
}

}  // namespace

namespace {

TEST_F(GarageTest, AGarageOfOneTankAndOneLevelStandsStill) {
    static game::Variables one = *garagetest::Shipped();
    one.tankOrder = {0};
    one.levels.resize(1);
    game::Variables::SetInstance(&one);
    Own(0);
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Arena;
    GarageMenu* g = Open(0);
    Frames(60);
    EXPECT_EQ(g->previewCount(), 1);
    EXPECT_EQ(PDM::SelectedArenaLevel, 0);
    EXPECT_FALSE(Shown(g->nextTankButton));
    EXPECT_FALSE(Shown(g->prevTankButton));
    const float x = g->tankSlider->transform().localPosition().x;
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_FLOAT_EQ(x, g->tankCameraOffset);
    g->NextTank();
    EXPECT_EQ(g->tankIndex, 0);
    game::PlayerDataManager::SelectedGameMode = game::GameMode::Adventure;
}

}  // namespace
