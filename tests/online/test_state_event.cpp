// Element states: reporting sends nothing, but moves the no-ads offer's
// label on once the ad popup was shown more than once; the click listener
// lives only while the element is active.
#include <gtest/gtest.h>

#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_builder.h"
#include "online/state_event.h"
#include "sdk/ads_manager.h"
#include "support/engine_fixture.h"

using namespace game;

namespace {

class StateEventTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(800, 600);
        canvas_ = engine::UiNode::CreateCanvas("Popup");
    }
    // An element with a button, its StateEvent filled before it wakes.
    StateEvent* Add(const std::string& second, bool impression, bool logClick) {
        engine::UiNode buy = canvas_.AddButton("Buy", "BUY");
        auto* s = buy.object()->AddComponent<StateEvent>();
        s->first = "NOADS";
        s->second = second;
        s->stateEventImpression = impression;
        s->stateEventLogClick = logClick;
        button_ = buy.Get<engine::Button>();
        return s;
    }

    engine::UiNode canvas_{nullptr};
    engine::Button* button_ = nullptr;
};

}  // namespace

TEST_F(StateEventTest, AnImpressionMovesTheNoAdsLabelOnlyAfterTheSecondPopup) {
    struct Case {
        const char* second;
        int showPopCount;
        bool impression;
        const char* expected;
    };
    const Case cases[] = {
        {"NOADS2_1", 2, true, "NOADS2_2"},
        {"NOADS2_1", 1, true, "NOADS2_1"},   // shown once: not yet
        {"NOADS2_1", 5, false, "NOADS2_1"},  // no impression asked for
        {"NOADS3_1", 5, true, "NOADS3_1"},   // another label
    };
    for (const Case& c : cases) {
        AdsManager::SetShowPopCount(c.showPopCount);
        canvas_ = engine::UiNode::CreateCanvas("Popup");
        StateEvent* s = Add(c.second, c.impression, false);
        canvas_.Activate();
        EXPECT_EQ(s->second, c.expected) << c.second << " after " << c.showPopCount;
    }
}

TEST_F(StateEventTest, ClicksAreHeardOnlyWhileTheElementIsActive) {
    AdsManager::SetShowPopCount(3);
    StateEvent* s = Add("NOADS2_1", false, true);
    canvas_.Activate();
    EXPECT_EQ(button_->onClick.listenerCount(), 1);

    canvas_.Activate(false);
    EXPECT_EQ(button_->onClick.listenerCount(), 0);
    canvas_.Activate(true);
    EXPECT_EQ(button_->onClick.listenerCount(), 1);  // one listener, not two

    button_->Press();
    EXPECT_EQ(s->second, "NOADS2_2");

    engine::GameObject::Destroy(s);
    Frames(1);
    EXPECT_EQ(button_->onClick.listenerCount(), 0);
}

TEST_F(StateEventTest, WithoutClickReportingNoListenerIsAddedAndSuccessStillReports) {
    AdsManager::SetShowPopCount(2);
    StateEvent* s = Add("NOADS2_1", false, false);
    canvas_.Activate();
    EXPECT_EQ(button_->onClick.listenerCount(), 0);
    EXPECT_EQ(s->second, "NOADS2_1");
    s->OnSuccess();
    EXPECT_EQ(s->second, "NOADS2_2");
}
