// Daily offers: generation, prices, the stored JSON form and buying.
#include <cmath>
#include <set>

#include "player_data_fixture.h"

namespace profiletest {
namespace {

using game::CurrencyType;
using game::ShopItem;
using game::ShopItemType;

class OfferTest : public ProfileTest {
  protected:
    // Every offer obeys the rules whatever was drawn.
    void ExpectWellFormed(const std::vector<ShopItem>& set) {
        ASSERT_LE(set.size(), 4u);
        std::set<std::string> tanks;
        bool coinsSeen = false;
        for (size_t i = 0; i < set.size(); ++i) {
            const ShopItem& o = set[i];
            EXPECT_EQ(o.index, static_cast<int>(i));
            EXPECT_TRUE(tanks.insert(o.id).second) << "tank offered twice: " << o.id;
            EXPECT_GE(o.price, 1);
            EXPECT_FALSE(o.bought);
            const game::Tank* tank = config_.GetTank(o.id);
            ASSERT_NE(tank, nullptr);
            EXPECT_EQ(o.rarity, tank->rarity);
            if (o.currency == CurrencyType::Gems) {
                EXPECT_FALSE(coinsSeen) << "gem offers come first";
                EXPECT_EQ(o.type, ShopItemType::PremiumCard);
                EXPECT_EQ(o.count, 1);
                EXPECT_TRUE(PDM::IsTankLocked(*tank));
            } else {
                coinsSeen = true;
                EXPECT_EQ(o.type, ShopItemType::TankCard);
                EXPECT_GE(o.count, 3);
            }
        }
    }
    void OwnAllBut(std::initializer_list<int> locked) {
        for (int i = 0; i < 11; ++i)
            if (std::find(locked.begin(), locked.end(), i) == locked.end())
                PDM::AddTankCards(Tank(i), 1, false);
    }
};

TEST_F(OfferTest, FirstDayStarterOfferAndLaterDaysFillToFour) {
    PDM::FirstOnline = DateTime::Today();
    PDM::AddTankCards(Tank(0), 1, false);
    PDM::AddTankCards(Tank(4), 1, false);
    PDM::AddTankCards(Tank(2), 1, false);
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        rng_.Seed(seed);
        auto set = PDM::GenerateDailyOffers();
        ExpectWellFormed(set);
        ASSERT_EQ(set.size(), 2u);
        EXPECT_EQ(set[0].currency, CurrencyType::Gems);
        EXPECT_EQ(set[1].id, "tank0");
        EXPECT_GE(set[1].count, 4);
        EXPECT_LE(set[1].count, 6);
    }
    // Twelve cards on the first tank: filled as on other days (Common tanks
    // hold 20 cards here).
    config_.tankRarityProgression[1].levelUpCostCards = {5, 5, 5, 5};
    PDM::SetTankCardCount(Tank(0), 12);
    ASSERT_EQ(PDM::GetTankCardCount(Tank(0)), 12);
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        rng_.Seed(seed);
        auto set = PDM::GenerateDailyOffers();
        ExpectWellFormed(set);
        EXPECT_EQ(set.size(), 4u);
    }
    PDM::FirstOnline = DateTime::Today().AddDays(-1);
    PDM::SetTankCardCount(Tank(0), 1);
    rng_.Seed(3);
    EXPECT_EQ(PDM::GenerateDailyOffers().size(), 4u);
}

TEST_F(OfferTest, PoolsDecideWhatIsOffered) {
    // No locked tanks: coin offers only, each for a different tank.
    OwnAllBut({});
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        rng_.Seed(seed);
        auto set = PDM::GenerateDailyOffers();
        ExpectWellFormed(set);
        EXPECT_EQ(set.size(), 4u);
        for (const auto& o : set) EXPECT_EQ(o.currency, CurrencyType::Coins);
    }
    // Two owned Common tanks and nothing else to offer: two coin offers.
    for (int i = 0; i < 11; ++i) PDM::SetTankCardCount(Tank(i), 10);
    PDM::SetTankCardCount(Tank(4), 2);
    PDM::SetTankCardCount(Tank(8), 3);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        rng_.Seed(seed);
        auto set = PDM::GenerateDailyOffers();
        ExpectWellFormed(set);
        ASSERT_EQ(set.size(), 2u);
        std::set<std::string> ids{set[0].id, set[1].id};
        EXPECT_EQ(ids, (std::set<std::string>{"tank4", "tank8"}));
    }
    // Every tank full: an empty set.
    for (int i = 0; i < 11; ++i) PDM::SetTankCardCount(Tank(i), 10);
    EXPECT_TRUE(PDM::GenerateDailyOffers().empty());
    // Owned Lite tanks only: never picked by the fallback, only by a Lite draw,
    // which this chest table never makes.
    PDM::SetTankCardCount(Tank(1), 2);
    PDM::SetTankCardCount(Tank(5), 2);
    EXPECT_TRUE(PDM::GenerateDailyOffers().empty());
}

TEST_F(OfferTest, GemOfferFollowsThePremiumOrder) {
    // Only Epic tanks locked; a premium draw of Common orders Common, Rare,
    // Lite, which has none of them: no gem offer at all from that step.
    OwnAllBut({3, 7});
    config_.premiumOfferProbabilities = {{Rarity::Common, 1.0f, {1, 2}}};
    config_.chestRewards[0].newTankCardProbability = 0;  // and none from filling
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        rng_.Seed(seed);
        for (const auto& o : PDM::GenerateDailyOffers()) EXPECT_EQ(o.currency, CurrencyType::Coins);
    }
    // Drawn Epic: the Epic tank gets the gem offer, first in the set.
    config_.premiumOfferProbabilities = {{Rarity::Epic, 1.0f, {1, 2}}};
    rng_.Seed(4);
    auto set = PDM::GenerateDailyOffers();
    ExpectWellFormed(set);
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set[0].currency, CurrencyType::Gems);
    EXPECT_EQ(set[0].rarity, Rarity::Epic);
    EXPECT_EQ(std::count_if(set.begin(), set.end(),
                            [](const ShopItem& o) { return o.currency == CurrencyType::Gems; }),
              1);
}

TEST_F(OfferTest, PricesAndCounts) {
    // Coins: g = 1 (Common), v = 280 / 4 = 70, d in [0.1, 0.3].
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        rng_.Seed(seed);
        ShopItem o = PDM::GenerateDailyOffer(Tank(0), 1, CurrencyType::Coins);
        EXPECT_EQ(o.count, 3);  // at least three cards
        const float d = o.discount / 100.0f;
        EXPECT_GE(o.discount, 10);
        EXPECT_LE(o.discount, 30);
        EXPECT_NEAR(o.price, std::ceil((1 - d) * 210), 2.5);
    }
    ShopItem seven = PDM::GenerateDailyOffer(Tank(0), 7, CurrencyType::Coins);
    EXPECT_EQ(seven.count, 7);
    // Gems: g = 4 (Epic), v = 60 x 1.25 = 75, one card, d one of 0.2 / 0.3 / 0.4.
    const std::map<int, int> gemPrices{{20, 240}, {30, 210}, {40, 180}};
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        rng_.Seed(seed);
        ShopItem o = PDM::GenerateDailyOffer(Tank(3), 9, CurrencyType::Gems);
        EXPECT_EQ(o.count, 1);
        EXPECT_EQ(o.type, ShopItemType::PremiumCard);
        ASSERT_TRUE(gemPrices.count(o.discount)) << o.discount;
        EXPECT_EQ(o.price, gemPrices.at(o.discount));
    }
    // A price below one is one.
    config_.tankRarityProgression[0].cardGemValue = 0;
    EXPECT_EQ(PDM::GenerateDailyOffer(Tank(1), 3, CurrencyType::Coins).price, 1);
    // No card value (missing rarity table) or no level range: no price, not on sale.
    std::erase_if(config_.tankRarityProgression,
                  [](const auto& p) { return p.rarity == Rarity::Epic; });
    EXPECT_EQ(PDM::GenerateDailyOffer(Tank(3), 3, CurrencyType::Coins).price, -1);
    config_ = MakeProfileConfig();
    config_.tankLevelMinMax = {0, 0};
    EXPECT_EQ(PDM::GenerateDailyOffer(Tank(0), 3, CurrencyType::Coins).price, -1);
    OwnAllBut({});
    EXPECT_TRUE(PDM::GenerateDailyOffers().empty());
}

TEST_F(OfferTest, StoredFormKeepsItsKeyOrderAndReadsBack) {
    ShopItem a;
    a.type = ShopItemType::PremiumCard;
    a.rarity = Rarity::Epic;
    a.currency = CurrencyType::Gems;
    a.price = 180;
    a.discount = 40;
    a.id = "tank7";
    a.count = 1;
    a.isNew = true;
    ShopItem b = a;
    b.index = 1;
    b.type = ShopItemType::TankCard;
    b.currency = CurrencyType::Coins;
    b.id = "tank10";
    b.bought = true;
    const int writes = files_.writes;
    PDM::SetDailyOffers({a, b});
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_EQ(Text("currentDailyOffers"),
              R"([{"Index":0,"Type":5,"Rarity":3,"Currency":1,"Price":180,"Discount":40,"Id":7,)"
              R"("Count":1,"Bought":0},{"Index":1,"Type":3,"Rarity":3,"Currency":0,"Price":180,)"
              R"("Discount":40,"Id":10,"Count":1,"Bought":1}])");
    auto back = PDM::GetActiveDailyOffers();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].id, "tank7");
    EXPECT_FALSE(back[0].isNew);
    EXPECT_FALSE(back[0].bought);
    EXPECT_TRUE(back[1].bought);
    EXPECT_EQ(back[1].type, ShopItemType::TankCard);

    // An offer that cannot be stored is dropped alone: the valid ones are
    // stored, so an old set never comes back under a new expiry.
    ShopItem bad = a;
    bad.id = "heavy";
    ShopItem c = a;
    c.index = 2;
    c.id = "tank3";
    PDM::SetDailyOffers({bad, c});
    EXPECT_EQ(files_.writes, writes + 2);
    back = PDM::GetActiveDailyOffers();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, "tank3");
    EXPECT_EQ(back[0].index, 2);
}

TEST_F(OfferTest, MalformedStoredOffersReadAsNone) {
    const char* texts[] = {
        "",
        "not json",
        R"({"Index":0})",
        R"([1, 2])",
        R"([{"Index":"0","Id":1}])",
        R"([{"Id":1.5}])",
        R"([{"Id":99999999999}])",
    };
    for (const char* t : texts) {
        TankPrefs::SetString("currentDailyOffers", t);
        EXPECT_TRUE(PDM::GetActiveDailyOffers().empty()) << t;
    }
    // Readable, but hostile or impossible: an unknown tank, an out-of-range
    // value, no cards, a zero or negative price, a line that is no tank
    // offer. Those offers are skipped; the sound ones keep their own index.
    TankPrefs::SetString(
        "currentDailyOffers",
        R"([{"Index":0,"Id":2,"Type":3,"Count":3,"Price":40},{"Index":1,"Id":77,"Type":3,)"
        R"("Count":3,"Price":40},{"Index":2,"Id":3,"Type":3,"Rarity":8,"Count":3,"Price":4},)"
        R"({"Index":3,"Id":4,"Type":3,"Currency":5,"Count":3,"Price":4},)"
        R"({"Index":4,"Id":5,"Type":9,"Count":3,"Price":4},{"Index":5,"Id":5,"Type":3,)"
        R"("Count":0,"Price":4},{"Index":6,"Id":5,"Type":3,"Count":3,"Price":-500},)"
        R"({"Index":7,"Id":5,"Type":5,"Currency":1,"Count":1,"Price":0},)"
        R"({"Index":8,"Id":6,"Count":2,"Price":9},{"Index":9,"Id":6,"Type":5,"Currency":1,)"
        R"("Count":1,"Price":30,"Discount":40}])");
    auto offers = PDM::GetActiveDailyOffers();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].id, "tank2");
    EXPECT_EQ(offers[1].id, "tank6");
    EXPECT_EQ(offers[1].index, 9);
    EXPECT_EQ(offers[1].type, ShopItemType::PremiumCard);
    // Buying goes by the offer's own index, not its place in the list.
    EXPECT_FALSE(PDM::BuyDailyOffer(1));
    EXPECT_TRUE(PDM::BuyDailyOffer(9));
    offers = PDM::GetActiveDailyOffers();
    ASSERT_EQ(offers.size(), 2u) << "the skipped offers are dropped from the save";
    EXPECT_TRUE(offers[1].bought);
    EXPECT_FALSE(offers[0].bought);
}

TEST_F(OfferTest, PayoutLines) {
    struct Case {
        const char* subtype;
        double quantity;
        ShopItemType type;
        const char* id;
        int count;
    } cases[] = {
        {"gems", 120, ShopItemType::Gem, "", 120},
        {"coins", 5000.7, ShopItemType::Coin, "", 5000},
        {"tank3Cards", 1, ShopItemType::TankCard, "tank3", 1},
        {"tank3", 1, ShopItemType::Chest, "", 1},
        {"booster", 2, ShopItemType::Chest, "", 2},
    };
    for (const auto& c : cases) {
        ShopItem item = ShopItem::FromPayoutDefinition({c.quantity, c.subtype});
        EXPECT_EQ(item.type, c.type) << c.subtype;
        EXPECT_EQ(item.id, c.id) << c.subtype;
        EXPECT_EQ(item.count, c.count) << c.subtype;
    }
}

TEST_F(OfferTest, ExpiryAndBuying) {
    EXPECT_FALSE(PDM::HasActiveDailyOffer());
    TankPrefs::SetString("dailyOfferResetTime", "tomorrow");
    EXPECT_FALSE(PDM::HasActiveDailyOffer());
    PDM::SetDailyOfferTime();
    EXPECT_TRUE(PDM::HasActiveDailyOffer());
    SetLocalNow(DateTime(2024, 3, 14, 23, 59, 59));
    EXPECT_TRUE(PDM::HasActiveDailyOffer());
    SetLocalNow(DateTime(2024, 3, 15, 0, 0, 0));
    EXPECT_FALSE(PDM::HasActiveDailyOffer());
    PDM::SetDailyOfferTime();
    PDM::ResetDailyOffers();
    EXPECT_FALSE(PDM::HasActiveDailyOffer());

    PDM::AddTankCards(Tank(0), 1, false);
    PDM::AddTankCards(Tank(4), 1, false);
    PDM::AddTankCards(Tank(2), 1, false);
    PDM::AddTankCards(Tank(6), 1, false);
    auto set = PDM::GenerateDailyOffers();
    EXPECT_EQ(Text("currentDailyOffers"), "");  // generation stores nothing
    ASSERT_EQ(set.size(), 4u);
    set[3].price = -1;  // an offer without a price (stored by an older build)
    PDM::SetDailyOffers(set);
    const int writes = files_.writes;
    const int coins = PDM::GetCoins();
    EXPECT_TRUE(PDM::BuyDailyOffer(1));
    EXPECT_EQ(files_.writes, writes + 1);
    EXPECT_TRUE(PDM::GetActiveDailyOffers()[1].bought);
    EXPECT_FALSE(PDM::BuyDailyOffer(1));
    EXPECT_FALSE(PDM::BuyDailyOffer(3));
    EXPECT_FALSE(PDM::BuyDailyOffer(4));
    EXPECT_FALSE(PDM::BuyDailyOffer(-1));
    EXPECT_EQ(PDM::GetCoins(), coins);  // takes no currency
}

}  // namespace
}  // namespace profiletest
