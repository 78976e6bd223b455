// The chest opening on the fake clock: contents granted and saved before
// anything moves, the still chest, the wind-up and the burst, taps that skip
// the reveal, the doubled rewards, new tanks revealed last first, the cards'
// layout, the open-another prices, and the hub's progress chest.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "chest_fixture.h"
#include "core/tank_prefs.h"
#include "engine/ui/layout_group.h"
#include "screens/main_menu.h"

namespace chesttest {
namespace {

using game::ShopItemType;
using game::TankPrefs;

// Opens chests from prepared pools on a fake clock and checks the popup stage by stage: still
// chest, wind-up, burst, cards, doubling, new tanks, close. Rewards enter the profile before the
// first frame, so the timed stages only display them and hiding the popup early must not change a
// balance. RunFor moves the clock and Tap moves the player; what a tap does depends on the stage
// reached. The counter completed must end at 1 for a single chest and for a row of bought ones.
// Other tests cover the cards' order and layout, prices and the hub's chest.
TEST_F(ChestTest, GrantedBeforeItMovesThenStillWindUpBurstRevealDoublingAndClose) {
    Pool(Rarity::Common, 1, true);
    // Read before Open, which grants at once; the checks after closing compare with these same
    // figures.
    const int coins = PDM::GetCoins(), gems = PDM::GetGems();
    ChestPopup* p = Open(Rarity::Common);
    // In the profile before the first frame of the opening.
    EXPECT_EQ(PDM::GetCoins(), coins + 40);
    EXPECT_EQ(PDM::GetGems(), gems + 6);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Common), 1);
    // The chest leaves the queue when it opens, not when the popup closes.
    EXPECT_TRUE(PDM::chestQueue.empty());
    ASSERT_EQ(p->elements.size(), 3u);  // the tank, the gems, the coins
    EXPECT_EQ(p->shopItems.back().type, ShopItemType::Coin);
    EXPECT_EQ(p->shopItems[1].type, ShopItemType::Gem);
    EXPECT_EQ(CardsShown(p), 0);
    EXPECT_TRUE(p->chest->gameObject()->activeSelf());

    // Still for half a second, then shaking; a tap before the burst does nothing.
    RunFor(0.4f);
    EXPECT_FLOAT_EQ(p->chest->transform().localRotation(), 0);
    RunFor(0.5f);
    EXPECT_NE(p->chest->transform().localRotation(), 0);
    // The shake swings further one way than the other, from -10 to 5; the extra 0.01 allows for
    // rounding.
    EXPECT_GE(p->chest->transform().localRotation(), -10.01f);
    EXPECT_LE(p->chest->transform().localRotation(), 5.01f);
    EXPECT_GT(p->glowImage->color().a, 0);
    Tap();
    EXPECT_FALSE(p->chestExploded);
    EXPECT_EQ(CardsShown(p), 0);
    // The burst at 1.5 s; the first card a second later, the next every 0.25 s.
    RunFor(1.45f - 0.9f - 2 / 60.0f);
    // Before the tap 0.9 s had run, and the last run was 1.45 - 0.9 s less two frames, so the
    // clock is just short of the burst. The next 0.1 s carries it past 1.5.
    EXPECT_TRUE(p->chest->gameObject()->activeSelf());
    RunFor(0.1f);
    EXPECT_FALSE(p->chest->gameObject()->activeSelf());
    EXPECT_EQ(CardsShown(p), 0);
    // Ends near 2.55 s, between the first card at 2.5 and the second at 2.75, so exactly one card
    // shows.
    RunFor(1.0f);
    EXPECT_TRUE(p->chestExploded);
    EXPECT_EQ(CardsShown(p), 1);

    // A tap shows the rest at once and starts the doubling; taps in it do nothing.
    Tap();
    EXPECT_EQ(CardsShown(p), 3);
    EXPECT_TRUE(p->rewardingDone);
    EXPECT_TRUE(static_cast<bool>(p->doubleRewardRoutine));
    RunFor(0.5f);
    Tap();
    EXPECT_TRUE(MenuController::IsShown<ChestPopup>());
    EXPECT_FALSE(p->doubleRewardingDone);
    // Three seconds after the tap that started the doubling, enough for it to finish.
    RunFor(2.5f);
    EXPECT_TRUE(p->doubleRewardingDone);
    // The coins card shows the whole amount after the doubling.
    EXPECT_EQ(p->elements.back()->stackSizeText->text(), "40");
    // The new tank's reveal, then the popup closes; the caller hears once.
    TapUntilClosed();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(PDM::GetCoins(), coins + 40) << "shown twice, granted once";
    EXPECT_EQ(PDM::GetGems(), gems + 6);
    // The popup object outlives its closing, so p can still be read, but its cards are gone.
    EXPECT_TRUE(p->elements.empty());
}

TEST_F(ChestTest, HidingAtAnyMomentLosesNothingAndRunsTheCompletionOnce) {
    Pool(Rarity::Rare, 2, false);
    // The moments are the opening itself, the wind-up, the first card (due at 2.5 s), and a time
    // well after the last of the three cards, due at 3.0 s.
    for (float at : {0.0f, 1.2f, 2.7f, 4.5f}) {
        SCOPED_TRACE(at);
        completed = 0;
        // Read anew each pass, because every opening adds another 40 coins.
        const int coins = PDM::GetCoins();
        Open(Rarity::Rare);
        RunFor(at);
        MenuController::HideMenu<game::NewCardPopup>();
        MenuController::HideMenu<ChestPopup>();
        RunFor(0.2f);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(PDM::GetCoins(), coins + 40);
        // A popup left busy would carry a broken-off opening into the next pass.
        EXPECT_FALSE(Popup()->busy());
    }
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Rare), 4);
}

// Each new tank takes three taps: one brings up its reveal, one completes it and one closes it.
// Two tanks are needed to tell the order.
TEST_F(ChestTest, NewTanksAreRevealedLastCardFirst) {
    Pool(Rarity::Epic, 2, false);
    ChestPopup* p = Open(Rarity::Epic);
    ASSERT_EQ(p->shopItems.size(), 3u);
    const std::string first = p->shopItems[0].id, second = p->shopItems[1].id;
    ASSERT_TRUE(p->shopItems[0].isNew && p->shopItems[1].isNew);
    // Past the burst and the first card at 2.5 s; a tap before the burst would skip nothing.
    RunFor(2.6f);
    Tap();  // the rest of the reveal
    // Covered until revealed: the rarity shows, not the tank.
    EXPECT_TRUE(p->elements[0]->teaserContainer->activeSelf());
    EXPECT_TRUE(p->elements[1]->teaserContainer->activeSelf());
    RunFor(2.5f);
    ASSERT_TRUE(p->doubleRewardingDone);

    std::vector<std::string> revealed;
    auto* reveal = MenuController::GetMenu<NewCardPopup>();
    for (int i = 0; i < 2; ++i) {
        Tap();
        ASSERT_TRUE(MenuController::IsShown<NewCardPopup>());
        // The reveal keeps its image containers by tank number, some possibly null, and the active
        // one tells which tank is shown. Index 3 gives "tank3", the form the ids in shopItems
        // have.
        for (size_t n = 0; n < reveal->tankImageContainers.size(); ++n)
            if (reveal->tankImageContainers[n] && reveal->tankImageContainers[n]->activeSelf())
                revealed.push_back("tank" + std::to_string(n));
        Tap();  // completes the reveal
        EXPECT_TRUE(reveal->animationDone);
        Tap();  // closes it
        EXPECT_FALSE(MenuController::IsShown<NewCardPopup>());
        EXPECT_TRUE(MenuController::IsShown<ChestPopup>());
    }
    EXPECT_EQ(revealed, (std::vector<std::string>{second, first}));
    // The cover comes off a card once its tank has been revealed.
    EXPECT_FALSE(p->elements[0]->teaserContainer->activeSelf());
    // With no new tank left, the same tap now closes the chest.
    Tap();
    EXPECT_FALSE(MenuController::IsShown<ChestPopup>());
}

TEST_F(ChestTest, SevenCardsAreCentredAndEightStartAtTheTop) {
    // Cards are the tanks, one for gems if there are any, and one for coins: 5 + 1 + 1 = 7 and 6 +
    // 1 + 1 = 8. The third row, 6 + 0 + 1 = 7, shows that the number of cards decides the
    // alignment, not the number of tanks.
    struct Case {
        int tanks;
        bool gems;
        size_t cards;
        engine::TextAnchor alignment;
    } cases[] = {{5, true, 7, engine::TextAnchor::MiddleCenter},
                 {6, true, 8, engine::TextAnchor::UpperCenter},
                 {6, false, 7, engine::TextAnchor::MiddleCenter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        // The chest opened in the pass before granted cards, so the counts go back to zero to give
        // each row the same start.
        for (const game::Tank& t : vars_.tanks) PDM::SetTankCardCount(t, 0);
        Pool(Rarity::Common, c.tanks, c.gems);
        ChestPopup* p = Open(Rarity::Common);
        ASSERT_EQ(p->elements.size(), c.cards);
        EXPECT_EQ(p->contentGridLayoutGroup->childAlignment, c.alignment);
        EXPECT_FALSE(p->contentGridLayoutGroup->enabled()) << "laid out once, then left";
        EXPECT_EQ(
            std::count_if(p->shopItems.begin(), p->shopItems.end(),
                          [](const game::ShopItem& i) { return i.type == ShopItemType::Gem; }),
            c.gems ? 1 : 0);
        MenuController::HideMenu<ChestPopup>();
        RunFor(0.1f);
    }
}

// Calls RewardLines directly, with no chest opened, so only the step from rewards to lines is
// tested.
TEST_F(ChestTest, RewardLinesKeepCardOrderThenGemsThenCoinsEvenAtZero) {
    game::ChestRewards r;
    r.cards = {{"tank3", 4, game::CardType::TankCard, Rarity::Rare, true},
               {"Airstrike", 2, game::CardType::BoosterCard, Rarity::Common, false}};
    // Gems are not set yet and give no line, while zero coins still do: two cards and the coins
    // make 3 lines. With 8 gems there are 4, and the gems push the coins to index 3.
    r.coins = 0;
    auto lines = ChestPopup::RewardLines(r, Rarity::Epic);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, ShopItemType::TankCard);
    EXPECT_TRUE(lines[0].isNew);
    EXPECT_EQ(lines[1].type, ShopItemType::BoosterCard);
    EXPECT_EQ(lines[2].type, ShopItemType::Coin);
    EXPECT_EQ(lines[2].count, 0);
    // The coins line takes the rarity of the chest.
    EXPECT_EQ(lines[2].rarity, Rarity::Epic);
    r.gems = 8;
    lines = ChestPopup::RewardLines(r, Rarity::Lite);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].type, ShopItemType::Gem);
    // Epic although the chest passed in is Lite, so the gems line does not take its rarity from
    // the chest.
    EXPECT_EQ(lines[2].rarity, Rarity::Epic);
    EXPECT_EQ(lines[2].count, 8);
}

TEST_F(ChestTest, OpenAnotherCostsEachNextPriceAndComesBackToTheFirst) {
    // No tanks and no gems in the pool, so the gem balance moves only through the purchases.
    Pool(Rarity::Common, 0, false);
    PDM::AddGems(1000, false);
    const std::vector<int>& prices = vars_.openAnotherDiscounts[1].prices;  // Common
    // Guards the fixed index 1: with the table in another order, the test would compare the prices
    // of another rarity.
    ASSERT_EQ(vars_.openAnotherDiscounts[1].rarity, Rarity::Common);
    ChestPopup* p = Open(Rarity::Common, true);
    std::vector<int> paid;
    for (int i = 0; i < 4; ++i) {
        RunFor(2.6f);
        ASSERT_TRUE(p->openAnotherContainer->activeSelf());
        EXPECT_EQ(p->oldPriceText->text(), std::to_string(vars_.chests[1].gemValue));
        const int gems = PDM::GetGems();
        const int opened = PDM::GetChestsOpenedCount(Rarity::Common);
        p->openAnotherButton->Press();
        // Worked out from the balance right after the press, so it records what was really taken,
        // not what the button displayed.
        paid.push_back(gems - PDM::GetGems());
        EXPECT_FALSE(MenuController::IsShown<ChestPopup>());
        RunFor(0.1f);  // the bought chest opens on the next frame
        ASSERT_TRUE(MenuController::IsShown<ChestPopup>());
        EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Common), opened + 1);
    }
    // The fourth purchase pays the last price in the list, so the price stays there once the list
    // runs out. With three prices that would be prices[2] twice.
    EXPECT_EQ(paid, (std::vector<int>{prices[0], prices[1], prices[2], prices.back()}));
    TapUntilClosed();
    // Closing puts the index back to -1, the state before a first purchase, so the next row starts
    // at prices[0].
    EXPECT_EQ(p->currentDiscountIndex, -1);
    EXPECT_EQ(completed, 1) << "the caller hears once, after the last chest";

    // Too few gems: nothing paid, nothing opened, taps wait for the shop's popup.
    TankPrefs::SetInt("gems", 0);
    Open(Rarity::Common, true);
    RunFor(2.6f);
    const int opened = PDM::GetChestsOpenedCount(Rarity::Common);
    // -1 tells a callback that was not called from one that asked for 0.
    int asked = -1;
    PDM::ShowOutOfCurrencyPopup = [&](game::CurrencyType c, int amount) {
        if (c == game::CurrencyType::Gems) asked = amount;
    };
    p->openAnotherButton->Press();
    // Cleared as soon as the press is done, because the callback refers to asked, a local of this
    // test.
    PDM::ShowOutOfCurrencyPopup = nullptr;
    EXPECT_TRUE(p->openAnotherPressed);
    EXPECT_EQ(asked, prices[0]) << "a new row starts at the first price again";
    EXPECT_EQ(PDM::GetGems(), 0);
    EXPECT_TRUE(PDM::chestQueue.empty());
    RunFor(0.2f);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Common), opened);
}

TEST_F(ChestTest, AFullHubChestOpensItsStoredRarityAndKeepsTheSurplus) {
    auto* hub = MenuController::ShowMenu<game::MainMenu>();
    ASSERT_NE(hub, nullptr);
    Frames(2);
    using game::ChestProgressionType;
    const int need = vars_.GetChestPointsNeeded(ChestProgressionType::Pvp);
    // Two full chests and 2 points over, so the hub reads 2. Opening one takes need points and
    // leaves need + 2, which is one full chest and the same 2 points.
    PDM::SetChestProgress(ChestProgressionType::Pvp, 2 * need + 2);
    TankPrefs::SetInt("chestRarityPvp", static_cast<int>(Rarity::Rare));
    // The progress and rarity were written behind the hub's back, so it has to be refreshed before
    // its text is read.
    hub->UpdatePlayMenu(true);
    EXPECT_EQ(hub->pvpChest.openableText->text(), "2");
    const int rare = PDM::GetChestsOpenedCount(Rarity::Rare);
    hub->pvpChest.button->Press();
    EXPECT_TRUE(MenuController::IsShown<ChestPopup>());
    EXPECT_EQ(Popup()->currentRarity, Rarity::Rare);
    EXPECT_TRUE(Popup()->ShowOpenAnother);
    EXPECT_EQ(PDM::GetChestsOpenedCount(Rarity::Rare), rare + 1);
    EXPECT_EQ(PDM::GetChestProgress(ChestProgressionType::Pvp), need + 2);
    // The test makes no further UpdatePlayMenu call, so the press itself must bring the hub's
    // chest up to date.
    EXPECT_TRUE(hub->pvpChest.openable);
    EXPECT_EQ(hub->pvpChest.openableText->text(), "1");
}

}  // namespace
}  // namespace chesttest
