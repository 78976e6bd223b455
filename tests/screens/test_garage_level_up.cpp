// The garage's level-up half: which controls a tank offers, the gem price of
// an unlock, the unlock with its padlock and reveal, the video level-up and
// the stat bars.
#include <gtest/gtest.h>

#include "core/shop_item.h"
#include "engine/localization.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "test_garage_fixture.h"

namespace {

using garagetest::GarageTest;
using garagetest::Shown;
using PDM = game::PlayerDataManager;
using game::GarageMenu;
using game::TarvokVideoStatus;

TEST(GarageControls, VisibilityFollowsTheTanksState) {
    struct Row {
        const char* name;
        bool locked, starter;
        int cards, need, level, coins, price;
        // upgrade, video, levelUpText, shop, cardHint, gemUnlock, videoUnlock, unlockHint
        bool expect[8];
    };
    const Row rows[] = {
        {"locked starter", true, true, 0, 1, 0, 999, 10, {0, 0, 0, 0, 0, 0, 1, 1}},
        {"locked other", true, false, 0, 1, 0, 999, 10, {0, 0, 0, 0, 0, 1, 0, 1}},
        {"can level, rich", false, false, 5, 3, 2, 100, 100, {1, 0, 1, 0, 0, 0, 0, 0}},
        {"can level, poor", false, false, 5, 3, 2, 99, 100, {0, 1, 1, 0, 0, 0, 0, 0}},
        {"collecting", false, false, 2, 3, 2, 999, 100, {0, 0, 0, 1, 1, 0, 0, 0}},
        {"top level", false, false, 99, 3, 14, 999, 0, {0, 0, 0, 1, 0, 0, 0, 0}},
        // A level without a price cannot be had, for coins or a video.
        {"no price", false, false, 5, 3, 2, 999, -1, {0, 0, 0, 1, 1, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        auto c = GarageMenu::ControlsFor(r.locked, r.starter, r.cards, r.need, r.level, 14, r.coins,
                                         r.price);
        bool got[8] = {c.upgradeButton, c.videoGroup,   c.levelUpText,       c.gotoShop,
                       c.upgradeHelper, c.unlockButton, c.unlockVideoButton, c.unlockHelper};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], r.expect[i]) << r.name << " control " << i;
    }
    game::Tank t;
    for (const char* id : {"tank1", "tank2", "tank3"}) {
        t.id = id;
        EXPECT_TRUE(GarageMenu::IsStarterTank(t)) << id;
    }
    for (const char* id : {"tank0", "tank4", "tank10"}) {
        t.id = id;
        EXPECT_FALSE(GarageMenu::IsStarterTank(t)) << id;
    }
}

TEST_F(GarageTest, TheScreenShowsTheControlsOfTheShownTank) {
    Own(0);
    GarageMenu* g = Open(0);
    // The first card is all level 0 needs, but coins are short: the video
    // level-up with the day's count.
    EXPECT_TRUE(Shown(g->videoLevelUpGroup));
    EXPECT_FALSE(Shown(g->upgradeButton));
    EXPECT_TRUE(Shown(g->levelUpText));
    EXPECT_FALSE(Shown(g->GotoShopButton));
    EXPECT_EQ(g->GetCardAdRemainingTimesText->text(), "5/5 left today");
    const int price = PDM::GetCoinsNeededForLevelUp(At(0));
    PDM::AddCoins(price, false, false);
    Frames(1);
    EXPECT_TRUE(Shown(g->upgradeButton));
    EXPECT_FALSE(Shown(g->videoLevelUpGroup));
    EXPECT_EQ(g->upgradePriceText->text(), std::to_string(price));

    // Bought: level 1 needs more cards than one, so the card hint and the shop.
    g->upgradeButton->Press();
    EXPECT_EQ(PDM::GetTankUpgradeLevel(At(0)), 1);
    EXPECT_EQ(PDM::GetCoins(), 0);
    EXPECT_TRUE(g->tankFlashRoutine.IsRunning());
    EXPECT_TRUE(Shown(g->upgradeHelperContainer));
    EXPECT_TRUE(Shown(g->GotoShopButton));
    EXPECT_FALSE(Shown(g->upgradeButton));
    EXPECT_FALSE(Shown(g->videoLevelUpGroup));
    EXPECT_FALSE(Shown(g->levelUpText));

    // At the top level: the shop shortcut and "Max".
    PDM::SetTankUpgradeLevel(At(0), garagetest::Shipped()->tankLevelMinMax.max);
    Frames(1);
    EXPECT_FALSE(Shown(g->upgradeButton));
    EXPECT_FALSE(Shown(g->upgradeHelperContainer));
    EXPECT_TRUE(Shown(g->GotoShopButton));
    EXPECT_EQ(g->upgradePriceText->text(), engine::Localization::Get("Max"));

    // Locked: the starter offers the video unlock, another tank the gem unlock.
    g->SetTank(1);
    EXPECT_TRUE(Shown(g->unlockVideoButton));
    EXPECT_FALSE(Shown(g->unlockButton));
    g->SetTank(7);
    EXPECT_TRUE(Shown(g->unlockButton));
    EXPECT_TRUE(Shown(g->unlockHelperContainer));
    EXPECT_EQ(g->unlockPriceText->text(),
              std::to_string(garagetest::Shipped()->GetTankGemValue(At(7))));
}

TEST_F(GarageTest, UnlockPriceIsTheDaysDiscountedGemOfferForThatTank) {
    const game::Tank& wraith = At(7);
    const int configured = garagetest::Shipped()->GetTankGemValue(wraith);
    auto offer = [&](const std::string& id, game::CurrencyType currency, int discount) {
        game::ShopItem s;
        s.type = game::ShopItemType::TankCard;
        s.currency = currency;
        s.price = 3;
        s.discount = discount;
        s.id = id;
        s.count = 1;
        return s;
    };
    std::vector<game::ShopItem> items = {
        offer("tank4", game::CurrencyType::Coins, 50), offer("tank4", game::CurrencyType::Gems, 0),
        offer("tank6", game::CurrencyType::Gems, 40), offer("tank4", game::CurrencyType::Gems, 30)};
    for (int i = 0; i < 4; ++i) items[i].index = i;
    PDM::SetDailyOffers(items);
    PDM::SetDailyOfferTime();
    ASSERT_EQ(wraith.id, "tank4");
    GarageMenu* g = Open(7);
    EXPECT_EQ(g->UnlockGemPrice(wraith), 3);
    EXPECT_EQ(g->UnlockGemPrice(At(0)), garagetest::Shipped()->GetTankGemValue(At(0)));
    // Once the offers have run out the configured price holds again.
    PDM::ResetDailyOffers();
    EXPECT_EQ(g->UnlockGemPrice(wraith), configured);
}

TEST_F(GarageTest, GemUnlockLiftsTheBoltThenRevealsTheTank) {
    Own(0);
    GarageMenu* g = Open(7);
    const game::Tank& wraith = At(7);
    const int price = g->UnlockGemPrice(wraith);
    ASSERT_GT(price, 0);
    int revealed = 0;
    std::string revealedId;
    GarageMenu::showNewTankPopup = [&](const game::Tank& t) {
        ++revealed;
        revealedId = t.id;
    };

    // Too few gems: nothing at all.
    PDM::AddGems(price - 1, false);
    g->BuyUpgrade();
    EXPECT_TRUE(PDM::IsTankLocked(wraith));
    EXPECT_EQ(PDM::GetGems(), price - 1);

    PDM::AddGems(1, false);
    const engine::Vector2 start = g->lockBolt->anchoredPosition();
    g->BuyUpgrade();
    EXPECT_FALSE(PDM::IsTankLocked(wraith));
    EXPECT_EQ(PDM::GetTankCardCount(wraith), 1);
    EXPECT_EQ(PDM::GetGems(), 0);
    EXPECT_FALSE(PDM::SkinLocked(wraith, 0)) << "its first skin comes with it";

    Frames(9);  // 0.15 s: the bolt is rising
    float mid = g->lockBolt->anchoredPosition().y - start.y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 40);
    Frames(6);  // past 0.2 s: near the top, where it stays
    float top = g->lockBolt->anchoredPosition().y - start.y;
    EXPECT_GT(top, mid);
    EXPECT_LE(top, 40);
    Frames(24);  // 0.65 s in: still waiting
    EXPECT_EQ(revealed, 0);
    EXPECT_TRUE(Shown(g->lockedContainer));
    Frames(9);  // 0.8 s
    EXPECT_EQ(revealed, 1);
    EXPECT_EQ(revealedId, "tank4");
    EXPECT_EQ(g->lockBolt->anchoredPosition(), start);
    EXPECT_FALSE(Shown(g->lockedContainer));
    EXPECT_TRUE(Shown(g->playButton));
    EXPECT_EQ(PDM::GetSelectedTank(), 7);
}

TEST_F(GarageTest, VideoAnswersGrantOnlyOnSuccess) {
    Own(0, 1);
    PDM::SetTankUpgradeLevel(At(0), 1);  // level 1 wants more cards than one
    GarageMenu* g = Open(0);
    auto* ads = game::TarvokAdManager::Instance();
    const int left = ads->GetUpgradeTankVideoCountLeft();

    // No video to show: it answers at once and nothing is granted or counted.
    g->UpgradeTankByVideoAd();
    EXPECT_EQ(PDM::GetTankUpgradeLevel(At(0)), 1);
    EXPECT_EQ(ads->GetUpgradeTankVideoCountLeft(), left);

    // Watched, but the cards do not suffice: no level, the use still counts.
    g->OnUpgradeVideo(TarvokVideoStatus::SUCCESS);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(At(0)), 1);
    EXPECT_EQ(ads->GetUpgradeTankVideoCountLeft(), left - 1);

    Own(0, 10);
    g->OnUpgradeVideo(TarvokVideoStatus::FAIL);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(At(0)), 1);
    EXPECT_EQ(ads->GetUpgradeTankVideoCountLeft(), left - 1);
    const int coins = PDM::GetCoins();
    g->OnUpgradeVideo(TarvokVideoStatus::SUCCESS);
    EXPECT_EQ(PDM::GetTankUpgradeLevel(At(0)), 2);
    EXPECT_EQ(PDM::GetCoins(), coins) << "a video level-up costs no coins";
    EXPECT_EQ(ads->GetUpgradeTankVideoCountLeft(), left - 2);
    EXPECT_TRUE(g->tankFlashRoutine.IsRunning());

    // The video unlock of a starter tank.
    g->SetTank(1);
    g->OnUnlockVideo(TarvokVideoStatus::CANCEL);
    EXPECT_TRUE(PDM::IsTankLocked(At(1)));
    g->OnUnlockVideo(TarvokVideoStatus::SUCCESS);
    EXPECT_FALSE(PDM::IsTankLocked(At(1)));
}

TEST_F(GarageTest, StatBarTargetsAndTheirGlide) {
    using Stats = game::TankProgression::Stats;
    game::Tank tank;
    Stats m{100, 2, 400, 2000, 1000, 0, 80};
    Stats t{50, 1, 200, 1000, 500, 0, 40};
    auto s = GarageMenu::StatBarTargets(tank, t, m);
    EXPECT_FLOAT_EQ(s.armor, 0.5f);
    EXPECT_FLOAT_EQ(s.gun, 0.5f);
    EXPECT_FLOAT_EQ(s.engine, 0.5f);

    tank.bullet.type = game::BulletType::Missile;
    tank.bullet.perMissileTime = 0.25f;
    s = GarageMenu::StatBarTargets(tank, t, m);
    EXPECT_FLOAT_EQ(s.gun, 50 / 0.25f / 2 / 80);

    tank.type = game::PlayerTankType::Golem;
    s = GarageMenu::StatBarTargets(tank, t, m);
    EXPECT_FLOAT_EQ(s.engine, 100);
    EXPECT_FLOAT_EQ(s.engineStart, 0.5f) << "the bar starts without the factor";
    tank.type = game::PlayerTankType::Crawler;
    EXPECT_FLOAT_EQ(GarageMenu::StatBarTargets(tank, t, m).engine, 100);

    // Zero divisors give empty bars, never NaN or infinity.
    tank.bullet.perMissileTime = 0;
    s = GarageMenu::StatBarTargets(tank, t, Stats{});
    EXPECT_EQ(s.armor, 0);
    EXPECT_EQ(s.gun, 0);
    EXPECT_EQ(s.engine, 0);
    EXPECT_EQ(GarageMenu::StatBarTargets(tank, t, m).gun, 0);

    // On screen: the armour bar glides to its share of the frame's width.
    Own(0);
    GarageMenu* g = Open(0);
    Frames(90);
    auto target =
        GarageMenu::StatBarTargets(*g->CurrentTank, g->tankProgression, g->maxProgression);
    auto* bar = g->armorProgressionSlider->gameObject()->GetComponent<engine::RectTransform>();
    auto* frame = bar->gameObject()
                      ->transform()
                      .parent()
                      ->gameObject()
                      ->GetComponent<engine::RectTransform>();
    ASSERT_GT(frame->rect().width, 0);
    EXPECT_NEAR(bar->anchoredPosition().x, frame->rect().width * target.armor, 0.5f);
    EXPECT_GT(target.armor, 0);
    EXPECT_LE(target.armor, 1);
}

}  // namespace
