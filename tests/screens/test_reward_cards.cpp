// The reward card and the new-tank reveal: pictures by amount and rarity,
// halved amounts for doubled chests, the count roll step by step on real
// time (green at the next level, stopping at the top, nothing to roll), new
// booster marks, and the reveal's taps and its word back to the chest.
#include <string>
#include <vector>

#include "chest_fixture.h"
#include "engine/localization.h"
#include "engine/render/art.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace chesttest {
namespace {

using game::CardElement;
using game::ShopItem;
using game::ShopItemType;

// Puts one reward card inside the chest popup, so the tests can drive it directly without opening
// a chest.
class CardTest : public ChestTest {
  protected:
    void SetUp() override {
        ChestTest::SetUp();
        auto* chests = MenuController::ShowMenu<ChestPopup>();
        ASSERT_NE(chests, nullptr);
        // The card is built as a child of the popup's contents. It is switched on by hand because
        // no chest opening does that here.
        card = game::BuildCardElement(engine::UiNode(chests->contents->gameObject()));
        card->gameObject()->SetActive(true);
    }
    // Builds a reward line by hand. The id matters for tank and booster cards; gems and coins
    // leave it empty.
    static ShopItem Line(ShopItemType type, int count, Rarity rarity = Rarity::Common,
                         std::string id = "") {
        ShopItem i;
        i.type = type;
        i.count = count;
        i.rarity = rarity;
        i.id = std::move(id);
        return i;
    }
    CardElement* card = nullptr;
};

// Gems take their picture from the count: all three rows are Epic, yet 2, 3 and 4 give common,
// rare and epic. Coins take it from the rarity: 41 Lite coins get the common picture and 40 Rare
// ones the rare picture.
TEST_F(CardTest, PicturesFollowTheAmountAndRarityAndDoubledChestsShowHalf) {
    struct Case {
        ShopItemType type;
        int count;
        Rarity rarity;
        const char* sprite;
        // The text with the last flag of SetValues on: half the count, rounded down, so 3 gems
        // show 1 and 41 coins show 20.
        const char* shownVip;
    } cases[] = {
        {ShopItemType::Gem, 2, Rarity::Epic, "reward_gems_common", "1"},
        {ShopItemType::Gem, 3, Rarity::Epic, "reward_gems_rare", "1"},
        {ShopItemType::Gem, 4, Rarity::Epic, "reward_gems_epic", "2"},
        {ShopItemType::Coin, 41, Rarity::Lite, "reward_coins_common", "20"},
        {ShopItemType::Coin, 40, Rarity::Rare, "reward_coins_rare", "20"},
        {ShopItemType::Coin, 0, Rarity::Epic, "reward_coins_epic", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        card->SetValues(Line(c.type, c.count, c.rarity), false, false, true);
        EXPECT_EQ(card->image->sprite(), engine::Art::GetSprite(c.sprite));
        EXPECT_EQ(card->stackSizeText->text(), c.shownVip);
        EXPECT_FALSE(card->countBlueContainer->transform().parent()->gameObject()->activeSelf());
        EXPECT_EQ(card->bottomBarText->text(), c.type == ShopItemType::Coin ? "COINS" : "GEMS");
        // The same line with just the last flag off shows the full count, so the halving hangs on
        // that flag alone.
        card->SetValues(Line(c.type, c.count, c.rarity), false, false, false);
        EXPECT_EQ(card->stackSizeText->text(), std::to_string(c.count));
    }
}

TEST_F(CardTest, CountRollStepsOnRealTimeTurnsGreenAndStopsAtTheTop) {
    // Each frame is one step of 0.04 s: a roll of 10 shows 0 to 10, eleven values.
    auto roll = [this](int amount, int from, int next, bool top, int frames) {
        // Holds each different text once, in order. A value that stays up for several frames adds
        // one entry, so the lists below don't depend on how long each step lasts.
        std::vector<std::string> seen;
        card->StartCoroutine(CardElement::CardCountRollRoutine(card, amount, from, 0, next, top));
        // The text is read before each frame is drawn, which catches the starting value too.
        // Fourteen frames of 0.04 s make 0.56 s, longer than the 0.4 s these rolls take.
        for (int i = 0; i <= frames; ++i) {
            // The prefix records which counter is on show: b for blue, g for green.
            const bool blue = card->countBlueContainer->activeSelf();
            std::string t =
                (blue ? "b" : "g") + (blue ? card->countBlueText : card->countGreenText)->text();
            if (seen.empty() || seen.back() != t) seen.push_back(t);
            Frames(1, 0.04);
        }
        return seen;
    };
    auto ten = roll(10, 0, 20, false, 14);
    ASSERT_EQ(ten.size(), 11u);
    EXPECT_EQ(ten.front(), "b0/20");
    EXPECT_EQ(ten.back(), "b10/20");
    // 10 of the 20 cards needed, so the bar is half full.
    EXPECT_FLOAT_EQ(card->countBlueImage->fillAmount(), 0.5f);
    // Four cards take 0.1 s each.
    EXPECT_EQ(roll(4, 18, 20, false, 14),
              (std::vector<std::string>{"b18/20", "b19/20", "g20/20", "g21/20", "g22/20"}));
    // At the top level the roll ends at the threshold: 18 plus 4 would be 22, but the last value
    // is 20/20.
    EXPECT_EQ(roll(4, 18, 20, true, 14), (std::vector<std::string>{"b18/20", "b19/20", "g20/20"}));
    EXPECT_EQ(roll(0, 7, 20, false, 4), std::vector<std::string>{"b7/20"});
}

TEST_F(CardTest, ATankCardRollsUpToTheCardsBeforeTheSecondHalf) {
    const game::Tank& tank = *vars_.GetTank("tank0");
    PDM::AddTankCards(tank, 6, false);  // four owned, six from this chest (three shown first)
    ShopItem line = Line(ShopItemType::TankCard, 6, tank.rarity, "tank0");
    // The line holds six cards and the doubled chest shows half first, hence X3. The counter stops
    // at 3, the six cards added less the three still to be revealed.
    card->SetValues(line, true, true, true);
    EXPECT_EQ(card->stackSizeText->text(), "X3");
    EXPECT_EQ(card->footerText->text(), engine::Localization::Get(tank.name));
    Frames(30);
    const int next = vars_.GetTankLevelUpCardsCumulative(tank.rarity, 0);
    const std::string expected = std::to_string(3) + "/" + std::to_string(next);
    // The threshold comes from the configuration, so the test works out which counter should be on
    // show and keeps working when that number changes.
    const bool green = 3 >= next;
    EXPECT_EQ((green ? card->countGreenText : card->countBlueText)->text(), expected);
    // Reveals the second half: the stack goes from X3 to the full X6, and its text must be back at
    // normal size half a second later.
    card->SetDoubleValues(line);
    Frames(30);
    EXPECT_EQ(card->stackSizeText->text(), "X6");
    EXPECT_TRUE(card->doubleCardContainer->activeSelf());
    EXPECT_FLOAT_EQ(card->stackSizeText->transform().localScale().x, 1);
}

TEST_F(CardTest, ABoosterWithNoCardsBeforeTheChestIsMarkedNew) {
    const auto boosters = PDM::GetTankBoosters(*vars_.GetTank("tank0"));
    ASSERT_FALSE(boosters.empty());
    const std::string id = boosters[0].id;
    for (int before : {0, 5}) {
        SCOPED_TRACE(before);
        // Cleared in each round, or the two cards of the first round would be added to the second.
        game::TankPrefs::SetInt(id + "Count", 0);
        // The chest's cards are already in the stored count when the card is shown, so the card
        // has to subtract them. 2 stored less 2 in the line leaves 0, which is new; 7 less 2
        // leaves 5, which is not.
        PDM::AddBoosterCards(id, before + 2);
        card->SetValues(Line(ShopItemType::BoosterCard, 2, Rarity::Common, id), false, true, false);
        EXPECT_EQ(card->newBorderContainer->activeSelf(), before == 0);
        EXPECT_EQ(card->newIconContainer->activeSelf(), before == 0);
        EXPECT_EQ(card->stackSizeText->text(), "X2");
    }
}

TEST_F(CardTest, TheRevealCompletesOnATapClosesOnTheNextAndTellsTheChest) {
    NewCardPopup* reveal = MenuController::ShowMenu<NewCardPopup>();
    ASSERT_NE(reveal, nullptr);
    game::Collectible odd;
    odd.cardType = game::CardType::TankCard;
    odd.id = "tankette";
    odd.name = "Viper";
    odd.rarity = Rarity::Epic;
    reveal->Init(odd);
    EXPECT_TRUE(reveal->tankImageContainers[0]->activeSelf())
        << "an unreadable number shows tank 0";
    EXPECT_FALSE(reveal->tankImageContainers[1]->activeSelf());
    Frames(3);
    EXPECT_FALSE(reveal->animationDone);
    // Cleared first, so that finding it true after the second tap proves the reveal set it.
    Popup()->rewardingDone = false;
    // The first tap jumps to the end of the animation, with the card at full size, and leaves the
    // popup open.
    Tap();
    EXPECT_TRUE(reveal->animationDone);
    EXPECT_FLOAT_EQ(reveal->cardImage->transform().localScale().x, 1);
    EXPECT_EQ(reveal->headerText->text(), "VIPER");
    Tap();
    EXPECT_FALSE(MenuController::IsShown<NewCardPopup>());
    EXPECT_TRUE(Popup()->rewardingDone) << "the chest hears the reveal is over";

    // Left alone, the reveal ends by itself after about half a second.
    reveal = MenuController::ShowMenu<NewCardPopup>();
    reveal->Init(*vars_.GetTank("tank4"));
    // Here the id does end in a readable number, so tank4 picks the container at index 4.
    EXPECT_TRUE(reveal->tankImageContainers[4]->activeSelf());
    RunFor(0.6f);
    EXPECT_TRUE(reveal->animationDone);
}

}  // namespace
}  // namespace chesttest
