// Buy buttons: a click starts the purchase of the button's own product,
// only that button locks (and fades) while it runs, and without a store it
// fails on the next frame and the button comes back.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_builder.h"
#include "sdk/iap_item.h"
#include "sdk/iap_manager.h"
#include "support/engine_fixture.h"

using namespace game;

namespace {

// Builds a small shop: an IAPManager, a canvas and the buttons a test adds. Tests call AddItem
// first and Open afterwards, so the ids and button references are filled in before the canvas is
// activated.
class IAPItemTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The purchase state is static and outlives the engine, so it is cleared before each test
        // and again after the engine is torn down.
        IAPManager::ResetForTests();
        engine::Screen::SetSize(800, 600);
        manager_ = engine::GameObject::Create("IAPManager")->AddComponent<IAPManager>();
        manager_->Initialize();
        canvas_ = engine::UiNode::CreateCanvas("Shop").object();
    }
    void TearDown() override {
        EngineTest::TearDown();
        IAPManager::ResetForTests();
    }

    // A buy button under a canvas group, as the shop builds one.
    IAPItem* AddItem(const std::string& id, bool subscription = false) {
        engine::UiNode root(canvas_);
        engine::UiNode box = root.AddPanel(id).Group();
        engine::UiNode buy = box.AddButton("Buy", "BUY");
        auto* item = buy.object()->AddComponent<IAPItem>();
        item->iapId = id;
        item->button = buy.Get<engine::Button>();
        item->canvasGroup = box.Get<engine::CanvasGroup>();
        if (subscription) {
            // A subscription has a second button, and both must start the same purchase and lock
            // together.
            item->isSubscription = true;
            item->subscriptionInfo.type = IAPManager::SubscriptionIdToType(id);
            item->subscriptionInfo.mainButton = box.AddButton("Main").Get<engine::Button>();
        }
        return item;
    }
    void Open() { engine::UiNode(canvas_).Activate(); }

    IAPManager* manager_ = nullptr;
    engine::GameObject* canvas_ = nullptr;
};

}  // namespace

TEST_F(IAPItemTest, OnlyTheButtonOfTheProductBeingBoughtLocksUntilThePurchaseFails) {
    IAPItem* gems = AddItem("gems.small");
    IAPItem* coins = AddItem("coins.big");
    Open();
    Frames(1);
    engine::LogCapture log;

    gems->button->Press();
    coins->button->Press();  // ignored: one purchase at a time
    EXPECT_TRUE(log.Contains("gems.small iap click"));
    EXPECT_TRUE(log.Contains("coins.big iap click"));
    // Both clicks are logged, but the second does not replace the product in progress.
    EXPECT_EQ(IAPManager::InProgressIAPID, "gems.small");

    Frames(1);  // the items see the purchase; then it fails for want of a store
    EXPECT_FALSE(gems->button->interactable());
    EXPECT_FLOAT_EQ(gems->canvasGroup->alpha(), 0.5f);
    EXPECT_TRUE(coins->button->interactable());
    EXPECT_FLOAT_EQ(coins->canvasGroup->alpha(), 1.0f);
    // The purchase is already over while the gems button is still locked. The items looked at the
    // state earlier in this frame, so the button comes back one frame later.
    EXPECT_FALSE(IAPManager::IAPTransactionInProgress);

    Frames(1);
    EXPECT_TRUE(gems->button->interactable());
    EXPECT_FLOAT_EQ(gems->canvasGroup->alpha(), 1.0f);
}

TEST_F(IAPItemTest, TakesOverClicksOfBothButtonsOfASubscription) {
    IAPItem* sub = AddItem(IAPManager::DoubleChestSubscriptionId, true);
    int stale = 0;
    // These listeners are added before Open, because the item takes over the clicks when it
    // becomes active. A count of 0 after the press shows that the old listeners were dropped.
    sub->button->onClick.AddListener([&] { ++stale; });
    sub->subscriptionInfo.mainButton->onClick.AddListener([&] { ++stale; });
    Open();

    sub->subscriptionInfo.mainButton->Press();
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(IAPManager::InProgressIAPID, IAPManager::DoubleChestSubscriptionId);
    Frames(1);
    EXPECT_FALSE(sub->button->interactable());
    EXPECT_FALSE(sub->subscriptionInfo.mainButton->interactable());
    Frames(1);
    EXPECT_TRUE(sub->subscriptionInfo.mainButton->interactable());
    EXPECT_EQ(sub->subscriptionInfo.type, SubscriptionType::DoubleChestRewards);
    // An id that differs from the known one gives None and is not matched loosely.
    EXPECT_EQ(IAPManager::SubscriptionIdToType("VANTORIUM.SUB.DOUBLECHEST30"),
              SubscriptionType::None);
}

TEST_F(IAPItemTest, ABuyWithoutCompletionKeepsTheEarlierOne) {
    IAPItem* first = AddItem("gems.small");
    IAPItem* second = AddItem("gems.big");
    int completed = 0;
    first->onComplete = [&] { ++completed; };
    Open();

    first->button->Press();
    // The first purchase must be over before the next press, or that press would be ignored as a
    // second purchase.
    Frames(2);  // failed, the flag is clear again
    second->button->Press();
    ASSERT_TRUE(manager_->iapCallback);
    // The second item has no onComplete, so starting its purchase leaves the first item's callback
    // in the manager, and calling it raises the count to 1.
    manager_->iapCallback();
    EXPECT_EQ(completed, 1);
}

TEST_F(IAPItemTest, AProductThatNeverArrivesIsDroppedAfterTwoSeconds) {
    IAPItem* item = AddItem("gems.small");
    Open();
    item->product = Product{};  // as if a store had answered late
    Frames(60);                 // 1 s of game time
    EXPECT_TRUE(item->product.has_value());
    // 60 + 61 = 121 frames, just over two seconds. The timer has to pass the limit and not merely
    // reach it, which is why there is one frame more than 120.
    Frames(61);
    EXPECT_FALSE(item->product.has_value());
    EXPECT_GT(item->initTimer, IAPItem::kInitTimeout);
}

TEST(IAPItemPrice, YenAreWholeAndGroupedByThousands) {
    EXPECT_EQ(IAPItem::FormatYen(0), "￥0");
    EXPECT_EQ(IAPItem::FormatYen(480), "￥480");
    // The fraction is dropped from the text, and a comma appears from the fourth digit on, so 480
    // has none and 1234567 has two.
    EXPECT_EQ(IAPItem::FormatYen(1200.4), "￥1,200");
    EXPECT_EQ(IAPItem::FormatYen(1234567), "￥1,234,567");
}
