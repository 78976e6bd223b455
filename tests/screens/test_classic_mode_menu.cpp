// The classic-level and boss-rush menu: locked levels bought once with
// coins (a locked level's play button buys it too), the unlock animation,
// a level and the boss rush sent to the garage with their mode, and the
// boss-rush entry kept paid for until a boss rush begins.
#include "engine/ui/canvas_group.h"
#include "screens/classic_mode_menu.h"
#include "screens/out_of_currency_popup.h"
#include "test_meta_fixture.h"

namespace {

using game::ClassicModeMenu;
using game::CurrencyType;
using game::GameMode;
using game::MenuController;
using game::OutOfCurrencyPopup;
using PDM = game::PlayerDataManager;

class ClassicMenuTest : public metatest::MetaScreenTest {
  protected:
    void SetUp() override {
        MetaScreenTest::SetUp();
        PDM::ShowOutOfCurrencyPopup = [](CurrencyType currency, int amount) {
            if (auto* p = MenuController::ShowMenu<OutOfCurrencyPopup>())
                p->SetCurrency(currency, amount);
        };
        PDM::UnlockLevel(0);  // the first run's grant
    }
    void TearDown() override {
        PDM::ShowOutOfCurrencyPopup = nullptr;
        MetaScreenTest::TearDown();
    }
    ClassicModeMenu* Open() {
        auto* m = MenuController::ShowMenu<ClassicModeMenu>();
        EXPECT_NE(m, nullptr);
        Frames(1);
        return m;
    }
    static void Reload() {
        game::TankPrefs::ResetForTests();
        game::TankPrefs::Initialize();
    }
};

TEST_F(ClassicMenuTest, LockedLevelIsBoughtWithCoinsAndFadesToItsScore) {
    ClassicModeMenu* m = Open();
    const auto& levels = garagetest::Shipped()->levels;
    ASSERT_EQ(m->levelButtons.size(), levels.size());
    ASSERT_GE(levels.size(), 2u);
    // A fresh profile: the first level open, the others locked at their price.
    game::ClassicModeButton* first = m->levelButtons[0].get();
    EXPECT_FALSE(garagetest::Shown(first->unlockButton));
    EXPECT_TRUE(garagetest::Shown(first->scoreText));
    EXPECT_EQ(first->scoreText->text(), "0");
    game::ClassicModeButton* second = m->levelButtons[1].get();
    const int price = levels[1].price;
    ASSERT_GT(price, 0);
    EXPECT_TRUE(garagetest::Shown(second->unlockButton));
    EXPECT_FALSE(garagetest::Shown(second->scoreText));
    EXPECT_EQ(second->unlockPriceText->text(), std::to_string(price));
    EXPECT_EQ(second->coinMultiplierText->text(),
              "COINS " + std::to_string(levels[1].coinsPerScore) + "X");

    // Short of coins, its play button behaves as its unlock button: the popup
    // for coins and that price, the level still locked and buyable.
    PDM::AddCoins(price - 1, false, false);
    second->button->Press();
    ASSERT_TRUE(MenuController::IsShown<OutOfCurrencyPopup>());
    auto* popup = MenuController::GetMenu<OutOfCurrencyPopup>();
    EXPECT_EQ(popup->currency, CurrencyType::Coins);
    EXPECT_EQ(popup->count, price);
    EXPECT_TRUE(PDM::LevelLocked(1));
    EXPECT_EQ(PDM::GetCoins(), price - 1);
    EXPECT_TRUE(second->unlockButton->interactable());
    MenuController::HideMenu<OutOfCurrencyPopup>();

    PDM::AddCoins(1, false, false);
    second->unlockButton->Press();
    EXPECT_FALSE(PDM::LevelLocked(1));
    EXPECT_EQ(PDM::GetCoins(), 0);
    EXPECT_EQ(PDM::SelectedGameMode, GameMode::Adventure) << "buying does not play";
    // The unlock button fades out, then the score fades in.
    Frames(6);
    const float fading = second->unlockGroup->alpha();
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 1);
    Frames(24);
    EXPECT_FALSE(garagetest::Shown(second->unlockButton));
    EXPECT_TRUE(garagetest::Shown(second->scoreText));
    EXPECT_LT(second->scoreGroup->alpha(), 1);
    Frames(30);
    EXPECT_FLOAT_EQ(second->scoreGroup->alpha(), 1);
    EXPECT_FLOAT_EQ(second->scoreBackground->alpha(), 1);
    // Saved at once.
    Reload();
    EXPECT_FALSE(PDM::LevelLocked(1));
    EXPECT_EQ(PDM::GetCoins(), 0);
}

TEST_F(ClassicMenuTest, PlayingALevelOpensTheGarageInClassicMode) {
    ClassicModeMenu* m = Open();
    PDM::UnlockLevel(2);
    MenuController::HideMenu<ClassicModeMenu>();
    m = Open();
    EXPECT_FALSE(garagetest::Shown(m->levelButtons[2]->unlockButton));
    m->levelButtons[2]->button->Press();
    EXPECT_EQ(PDM::SelectedGameMode, GameMode::Classic);
    EXPECT_EQ(PDM::GetSelectedLevel(GameMode::Classic), 2);
    EXPECT_FALSE(MenuController::IsShown<ClassicModeMenu>());
    EXPECT_TRUE(MenuController::IsShown<game::GarageMenu>());
}

TEST_F(ClassicMenuTest, PaidBossRushEntryStaysUntilABossRushBegins) {
    const game::TransactionCost cost = garagetest::Shipped()->bossRushCost;
    ASSERT_GT(cost.amount, 0);
    ClassicModeMenu* m = Open();
    EXPECT_TRUE(garagetest::Shown(m->bossRushPayContainer));
    EXPECT_FALSE(garagetest::Shown(m->bossRushFreeContainer));

    // Too little: the transaction's own popup; nothing else changes.
    m->bossRushBuyButton->Press();
    ASSERT_TRUE(MenuController::IsShown<OutOfCurrencyPopup>());
    EXPECT_EQ(MenuController::GetMenu<OutOfCurrencyPopup>()->currency, cost.currency);
    EXPECT_FALSE(PDM::IsNextBossRushFree());
    EXPECT_TRUE(MenuController::IsShown<ClassicModeMenu>());
    MenuController::HideMenu<OutOfCurrencyPopup>();

    auto balance = [&] {
        return cost.currency == CurrencyType::Gems ? PDM::GetGems() : PDM::GetCoins();
    };
    if (cost.currency == CurrencyType::Gems)
        PDM::AddGems(cost.amount + 5, false);
    else
        PDM::AddCoins(cost.amount + 5, false, false);
    m->bossRushBuyButton->Press();
    EXPECT_EQ(balance(), 5);
    EXPECT_TRUE(PDM::IsNextBossRushFree());
    EXPECT_EQ(PDM::SelectedGameMode, GameMode::BossRush);
    EXPECT_TRUE(MenuController::IsShown<game::GarageMenu>());
    Reload();
    EXPECT_TRUE(PDM::IsNextBossRushFree()) << "the paid entry is saved";
    EXPECT_EQ(balance(), 5);

    // Backing out of the garage and coming back: the free look, and no charge.
    MenuController::HideMenu<game::GarageMenu>();
    PDM::SelectedGameMode = GameMode::Adventure;
    m = Open();
    EXPECT_TRUE(garagetest::Shown(m->bossRushFreeContainer));
    EXPECT_FALSE(garagetest::Shown(m->bossRushPayContainer));
    m->bossRushButton->Press();
    EXPECT_EQ(balance(), 5);
    EXPECT_EQ(PDM::SelectedGameMode, GameMode::BossRush);
}

}  // namespace
