// The booster popup over the garage: what it shows for a booster without
// cards, collecting, ready to level and at the top; equipping one; levelling
// up with cards and coins (all or nothing, saved), also with too few coins;
// and the two-card video on its cooldown in three time zones.
#include "engine/render/art.h"
#include "engine/ui/canvas_group.h"
#include "screens/booster_popup.h"
#include "screens/out_of_currency_popup.h"
#include "test_meta_fixture.h"

namespace {

using game::BoosterGameplayType;
using game::BoosterPopup;
using game::CurrencyType;
using game::MenuController;
using metatest::DateTime;
using PDM = game::PlayerDataManager;

// Drives the booster popup over an open garage and compares what it shows with what the profile
// holds. SetBooster writes levels and card counts straight into the preferences, Popup then shows
// the menu and lets a frame pass, and the tests press its buttons or select a booster by id.
// Results are read back from the popup's widgets, from PDM and, where saving matters, after the
// preferences are loaded again. Since the preferences are written without telling an open popup,
// the tests write first and then open it or select again.
class BoosterPopupTest : public metatest::MetaScreenTest {
  protected:
    void SetUp() override {
        MetaScreenTest::SetUp();
        // A static callback, so TearDown has to clear it. It shows the real popup and passes the
        // currency on, which the level-up test reads back.
        PDM::ShowOutOfCurrencyPopup = [](CurrencyType currency, int amount) {
            if (auto* p = MenuController::ShowMenu<game::OutOfCurrencyPopup>())
                p->SetCurrency(currency, amount);
        };
        // The tank is owned before the garage opens on it.
        Own(0, 1);  // Viper
        garage = Open(0);
    }
    void TearDown() override {
        PDM::ShowOutOfCurrencyPopup = nullptr;
        MetaScreenTest::TearDown();
    }
    BoosterPopup* Popup() {
        auto* p = MenuController::ShowMenu<BoosterPopup>();
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value; a null result is reported and still returned.
        EXPECT_NE(p, nullptr);
        Frames(1);
        return p;
    }
    // The id depends on the tank as well as the type, so these boosters belong to the tank at
    // index 0.
    std::string Id(BoosterGameplayType type) const { return PDM::GetBoosterId(At(0), type); }
    // Stores the level counted from zero, one less than the popup displays, under the booster's id
    // followed by Level, and the cards under the id followed by Count.
    void SetBooster(BoosterGameplayType type, int level, int cards) {
        game::TankPrefs::SetInt(Id(type) + "Level", level);
        game::TankPrefs::SetInt(Id(type) + "Count", cards);
    }
    // The index is the level to be reached: Cards(1) is what a booster at level 0 needs. Levelling
    // up takes no cards away, so the figure is compared with all the cards held.
    static int Cards(int level) { return garagetest::Shipped()->boosterCardsPerLevelUp[level]; }
    static bool On(const engine::Ref<engine::Label>& l) { return garagetest::Shown(l); }
    static bool On(const engine::Ref<engine::Button>& b) { return garagetest::Shown(b); }

    game::GarageMenu* garage = nullptr;
};

TEST_F(BoosterPopupTest, WithoutCardsEveryItemIsFadedAndNothingIsStored) {
    BoosterPopup* p = Popup();
    ASSERT_EQ(p->boosterItems.size(), 7u);
    for (const auto& item : p->boosterItems) {
        ASSERT_TRUE(garagetest::Shown(item.get()));
        // Half opacity marks a booster without cards; the equipping test expects 1 for one that
        // has some.
        EXPECT_FLOAT_EQ(item->gameObject()->GetComponent<engine::CanvasGroup>()->alpha(), 0.5f);
    }
    EXPECT_EQ(p->boosterHeaderText->text(), "VIPER BOOSTERS");
    // The first booster is shown as chosen, but not stored; the back button keeps the cross.
    EXPECT_EQ(p->selectedBoosterId, p->boosterItems[0]->id);
    EXPECT_TRUE(garagetest::Shown(p->boosterItems[0]->selected));
    EXPECT_FALSE(garagetest::Shown(p->boosterItems[1]->selected));
    EXPECT_EQ(PDM::GetSelectedBoosterId(At(0)), "");
    EXPECT_EQ(p->boosterBackButtonIcon->sprite(), p->crossIcon);
    EXPECT_TRUE(On(p->boosterUnlockText));
    EXPECT_FALSE(On(p->boosterUpgradeCoins));
    EXPECT_FALSE(garagetest::Shown(p->cardVideoGroup));
}

TEST_F(BoosterPopupTest, ControlsFollowTheBoostersState) {
    // The collecting row needs Cards(1) to be at least 2, or one card less would be the no-cards
    // state. The ready rows differ only in the video button, which is offered at level 0 but not
    // at 12. The top row has the cards for its level and still offers no upgrade.
    struct Case {
        const char* what;
        int level, cards;
        bool coins, video, noCards, moreCards, cardVideo, max;
    } cases[] = {
        {"no cards", 0, 0, false, false, true, false, false, false},
        {"collecting", 0, Cards(1) - 1, false, false, false, true, true, false},
        {"ready below 12", 0, Cards(1), true, true, false, false, false, false},
        {"ready at 12", 12, Cards(13), true, false, false, false, false, false},
        {"top level", 14, Cards(14), false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBooster(BoosterGameplayType::Airstrike, c.level, c.cards);
        BoosterPopup* p = Popup();
        p->SetSelectedBooster(Id(BoosterGameplayType::Airstrike));
        EXPECT_EQ(On(p->boosterUpgradeCoins), c.coins);
        // Shares the coins column because the level-up text comes and goes with the coin button.
        EXPECT_EQ(On(p->boosterLevelUpText), c.coins);
        EXPECT_EQ(On(p->boosterUpgradeVideoAd), c.video);
        EXPECT_EQ(On(p->boosterUnlockText), c.noCards);
        EXPECT_EQ(On(p->boosterUpgradeText), c.moreCards);
        EXPECT_EQ(garagetest::Shown(p->cardVideoGroup), c.cardVideo);
        EXPECT_EQ(On(p->boosterFullyUpgradedText), c.max);
        game::BoosterItem* item = p->GetSelectedBoosterItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(garagetest::Shown(item->maxProgress), c.max);
        // Levels are stored from zero and shown from one, so the top row's 14 reads LEVEL 15.
        EXPECT_EQ(item->levelText->text(), "LEVEL " + std::to_string(c.level + 1));
        // Hidden after each row, so the next one opens the popup on freshly written values.
        MenuController::HideMenu<BoosterPopup>();
    }
}

TEST_F(BoosterPopupTest, EquippingABoosterStoresItAndTheGarageSlotShowsIt) {
    SetBooster(BoosterGameplayType::RepairKit, 0, 1);
    // Set again after the cards are written, so that the garage makes its choice from the new
    // counts.
    garage->SetTank(0);
    BoosterPopup* p = Popup();
    // The one with cards was the garage's fallback choice already.
    const std::string repair = Id(BoosterGameplayType::RepairKit);
    EXPECT_EQ(p->selectedBoosterId, repair);
    SetBooster(BoosterGameplayType::Mine, 0, 2);
    // Closed and shown again so that the popup takes in the cards just written for the second
    // booster.
    MenuController::HideMenu<BoosterPopup>();
    p = Popup();
    // Nothing has been pressed in the popup yet, so the cross stays; the press below turns it into
    // the checkmark.
    EXPECT_EQ(p->boosterBackButtonIcon->sprite(), p->crossIcon);
    game::BoosterItem* mine = nullptr;
    for (const auto& item : p->boosterItems)
        if (item->id == Id(BoosterGameplayType::Mine)) mine = item.get();
    ASSERT_NE(mine, nullptr);
    EXPECT_FLOAT_EQ(mine->gameObject()->GetComponent<engine::CanvasGroup>()->alpha(), 1);
    mine->button->Press();
    EXPECT_EQ(PDM::GetSelectedBoosterId(At(0)), Id(BoosterGameplayType::Mine));
    EXPECT_EQ(p->boosterBackButtonIcon->sprite(), p->checkmarkIcon);
    EXPECT_TRUE(garagetest::Shown(mine->selected));
    // One without cards is shown but not equipped.
    p->SetSelectedBooster(Id(BoosterGameplayType::Napalm));
    EXPECT_EQ(PDM::GetSelectedBoosterId(At(0)), Id(BoosterGameplayType::Mine));
    p->boosterBackToGarage->Press();
    EXPECT_FALSE(MenuController::IsShown<BoosterPopup>());
    EXPECT_EQ(garage->garageBoosterIcon->sprite(),
              engine::Art::GetSprite(PDM::GetBooster(Id(BoosterGameplayType::Mine)).card));
    // Stored in the save.
    game::TankPrefs::ResetForTests();
    // Loading the preferences again makes the next check fail if the choice was held only in
    // memory.
    game::TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetSelectedBoosterId(At(0)), Id(BoosterGameplayType::Mine));
}

// Tests the price at its boundary: price - 1 coins are refused, and one more coin lets the same
// button succeed and leaves 0.
TEST_F(BoosterPopupTest, LevelUpWithCardsAndCoinsIsAllOrNothingAndSaved) {
    const std::string id = Id(BoosterGameplayType::Shockwave);
    SetBooster(BoosterGameplayType::Shockwave, 0, Cards(1));
    // The argument is the present level, so 0 asks for the price of reaching level 1.
    const int price = garagetest::Shipped()->GetBoosterLevelUpPriceForNextLevel(0);
    // A price of 0 would leave no amount that is one coin short.
    ASSERT_GT(price, 0);
    // Relies on the profile starting with no coins; the later checks for price - 1 and for 0
    // depend on it.
    PDM::AddCoins(price - 1, true, false);
    BoosterPopup* p = Popup();
    p->SetSelectedBooster(id);
    EXPECT_EQ(p->boosterUpgradeCoinsText->text(), std::to_string(price));

    // One coin short: the popup for coins, nothing taken, no level.
    p->boosterUpgradeCoins->Press();
    EXPECT_TRUE(MenuController::IsShown<game::OutOfCurrencyPopup>());
    EXPECT_EQ(MenuController::GetMenu<game::OutOfCurrencyPopup>()->currency, CurrencyType::Coins);
    EXPECT_EQ(PDM::GetBoosterLevel(id), 0);
    EXPECT_EQ(PDM::GetCoins(), price - 1);
    MenuController::HideMenu<game::OutOfCurrencyPopup>();

    PDM::AddCoins(1, false, false);
    // The same popup and button are used again, so a refused press must not leave the button dead.
    p->boosterUpgradeCoins->Press();
    EXPECT_EQ(PDM::GetBoosterLevel(id), 1);
    EXPECT_EQ(PDM::GetCoins(), 0);
    EXPECT_EQ(PDM::GetBoosterCardCount(id), Cards(1)) << "cards are not spent";
    EXPECT_EQ(p->GetSelectedBoosterItem()->levelText->text(), "LEVEL 2");
    EXPECT_FALSE(On(p->boosterUpgradeCoins)) << "the next level needs more cards";
    EXPECT_TRUE(On(p->boosterUpgradeText));
    // One level-up animation at a time: a second press while it runs starts none.
    EXPECT_TRUE(p->boosterUpgradeRoutine.IsRunning());
    // Outlasts the animation. Level and coins were checked before these frames, so the change
    // happens at the press and does not wait for the animation.
    Frames(70);
    EXPECT_FALSE(p->boosterUpgradeRoutine.IsRunning());
    game::TankPrefs::ResetForTests();
    game::TankPrefs::Initialize();
    EXPECT_EQ(PDM::GetBoosterLevel(id), 1);
    EXPECT_EQ(PDM::GetCoins(), 0);
}

TEST_F(BoosterPopupTest, TwoCardVideoThenItsCooldownInThreeTimeZones) {
    UseSimulatedAds();
    auto* ads = game::TarvokAdManager::Instance();
    int left = ads->GetGetCardVideoCountLeft();
    // One video is spent in each of the three zones.
    ASSERT_GE(left, 3);
    int day = 14;
    // POSIX zone strings count hours west of UTC as positive, so CST-8 is eight hours ahead and
    // EST5EDT five behind. M3.2.0 starts daylight time on the second Sunday of March, the 10th in
    // 2024, so the third pass, on the 17th, runs four hours behind.
    for (const char* tz : {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(tz);
        UseTimeZone(tz);
        ++day;  // a day apart, so each zone starts off the cooldown
        SetLocalNow(DateTime(2024, 3, day, 18, 5, 9));
        const std::string id = Id(BoosterGameplayType::Airstrike);
        // Back to one card, since the pass before left three.
        SetBooster(BoosterGameplayType::Airstrike, 0, 1);
        BoosterPopup* p = Popup();
        p->SetSelectedBooster(id);
        ASSERT_TRUE(garagetest::Shown(p->cardVideoGroup));
        Frames(2);
        ASSERT_TRUE(garagetest::Shown(p->getCardVideoAd));
        p->getCardVideoAd->Press();
        // Stops as soon as the cards arrive. The limit of 600 frames turns a video that never pays
        // into a failed check instead of an endless loop.
        for (int i = 0; i < 600 && PDM::GetBoosterCardCount(id) == 1; ++i) Frames(1);
        EXPECT_EQ(PDM::GetBoosterCardCount(id), 3);
        // left carries over from zone to zone, and the macro evaluates the decrement once, so the
        // count must fall by exactly one a pass.
        EXPECT_EQ(ads->GetGetCardVideoCountLeft(), --left);
        // Three cards reach the next level: the ready bar and the level-up buttons.
        EXPECT_TRUE(garagetest::Shown(p->GetSelectedBoosterItem()->levelUpReadyProgress));
        EXPECT_TRUE(On(p->boosterUpgradeCoins));
        Frames(2);
        // The wait reads back in the player's own zone: thirty minutes, not
        // eight hours more or less.
        EXPECT_FALSE(p->GetCardAdOpenEnable);
        EXPECT_TRUE(garagetest::Shown(p->getCardVideoAdGray));
        const std::string timer = p->GetCardAdTimerText->text();
        EXPECT_TRUE(timer == "30:00" || timer == "29:59") << timer;
        // Thirty minutes and one second after the local time set above, so just past the wait.
        SetLocalNow(DateTime(2024, 3, day, 18, 35, 10));
        Frames(2);
        EXPECT_TRUE(p->GetCardAdOpenEnable);
        EXPECT_EQ(p->GetCardAdTimerText->text(), "");
        MenuController::HideMenu<BoosterPopup>();
    }
}

}  // namespace
