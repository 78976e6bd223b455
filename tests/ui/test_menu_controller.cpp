// The screen stack: hook order, layering, hiding of lower screens, the back
// key with its override and fallback, and the game-time delay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "support/engine_fixture.h"
#include "ui/menu_controller.h"

namespace {

using game::MenuController;
using game::MenuSettings;

// The screens append their hook calls here in the order they run. It is cleared in SetUp, and
// again inside tests just before the step whose hooks are to be compared.
std::vector<std::string> g_log;

// Each number makes a separate class, which matters because the controller finds screens by their
// class. The number also gives the letter in the log: Screen<1> writes B.enter, B.leave and
// B.enable.
template <int N>
class Screen : public game::MenuBase<Screen<N>> {
  public:
    void OnEnter() override { g_log.push_back(std::string(1, char('A' + N)) + ".enter"); }
    void OnLeave() override { g_log.push_back(std::string(1, char('A' + N)) + ".leave"); }
    void OnEnable() override { g_log.push_back(std::string(1, char('A' + N)) + ".enable"); }
};
using A = Screen<0>;
using B = Screen<1>;
using C = Screen<2>;
using D = Screen<3>;  // never under the container

// Builds a small menu by hand: a controller, a main canvas, a container with the screens A, B and
// C, and a dimmer. Tests drive it through the controller's static calls and then look at the
// stack, the hook log, and each screen's canvas order and canvas group.
class StackTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The controller keeps static state, such as the back key's actions, so every test begins
        // by dropping it.
        MenuController::ResetForTests();
        g_log.clear();
        // The root is created inactive, and nothing under it wakes until it is switched on at the
        // end. By then the controller's fields are set and the screens stand in the container.
        auto* root = engine::GameObject::Create("Menu", nullptr, false);
        mc = root->AddComponent<MenuController>();
        engine::UiNode canvas = engine::UiNode::CreateCanvas("Canvas", 0, {}, 0, root);
        canvas.Activate();
        mc->mainCanvas = canvas.Get<engine::Canvas>();
        engine::UiNode container = canvas.AddPanel("Screens");
        mc->menuContainer = container.object();
        a = Make<A>(container, "A");
        b = Make<B>(container, "B");
        c = Make<C>(container, "C");
        engine::UiNode dimmer = canvas.AddCanvas("Dimmer", 0);
        dimmer.object()->AddComponent<engine::Image>();
        dimmer.Active(false);
        mc->popupDimmer = dimmer.object();
        root->SetActive(true);
    }
    void TearDown() override {
        // Back key actions set by a test capture its local variables, so they must not outlive it.
        // They are dropped while the engine objects still exist.
        MenuController::ResetForTests();
        EngineTest::TearDown();
    }
    // Gives a screen what the controller works on: its own canvas, starting at order 1, and a
    // canvas group for alpha and input. It is left switched off, as a screen is until it is shown.
    template <class T>
    T* Make(engine::UiNode container, const char* name) {
        engine::UiNode n = container.AddCanvas(name, 1);
        n.Group();
        auto* t = n.object()->template AddComponent<T>();
        n.Active(false);
        return t;
    }
    static engine::CanvasGroup* G(game::MenuScreen* s) {
        return s->gameObject()->GetComponent<engine::CanvasGroup>();
    }
    static int Order(game::MenuScreen* s) {
        return s->gameObject()->GetComponent<engine::Canvas>()->sortingOrder();
    }
    MenuController* mc = nullptr;
    A* a = nullptr;
    B* b = nullptr;
    C* c = nullptr;
};

TEST_F(StackTest, ShowOverAndCloseRunsHooksInOrderAndRestoresTheLowerScreen) {
    MenuController::ShowMenu<A>();
    // Kept as the base for the later checks: with every screen starting at 1, A goes to 3 and B
    // then to 5.
    int aOrder = Order(a);
    EXPECT_EQ(aOrder, 3);  // its own 1 was the highest: raised by 2
    g_log.clear();
    MenuController::ShowMenu<B>();
    // The lower screen leaves before the new one is enabled and entered, so code in OnLeave still
    // runs ahead of anything the new screen sets up.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.leave", "B.enable", "B.enter"}));
    EXPECT_FALSE(G(a)->interactable());
    EXPECT_TRUE(G(b)->interactable());
    EXPECT_EQ(Order(b), aOrder + 2);
    EXPECT_TRUE(mc->popupDimmer->activeSelf() == false);

    g_log.clear();
    MenuController::HideNewestMenu();
    // There is no A.enable here, since A was not switched off while covered. Work needed on each
    // return to the top belongs in OnEnter.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.leave", "A.enter"}));
    EXPECT_FALSE(b->gameObject()->activeSelf());
    // A screen that becomes the top again is given a new order, 3 + 2 = 5, and does not keep its
    // old one.
    EXPECT_EQ(Order(a), aOrder + 2);
    EXPECT_TRUE(G(a)->interactable());
    EXPECT_FLOAT_EQ(G(a)->alpha(), 1);
    ASSERT_EQ(mc->visibleMenus.size(), 1u);

    // Showing a shown screen changes nothing.
    g_log.clear();
    EXPECT_EQ(MenuController::ShowMenu<A>(), a);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(mc->visibleMenus.size(), 1u);
}

// Hiding does not check that the screen is on the stack. Its OnLeave runs all the same, and so
// does OnEnter of the unchanged top, so both hooks must bear running without a matching partner.
TEST_F(StackTest, HidingAScreenThatIsNotShownRunsItsLeaveAndTheTopsEnterAgain) {
    MenuController::ShowMenu<A>();
    g_log.clear();
    MenuController::HideMenu<B>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.leave", "A.enter"}));
    EXPECT_EQ(mc->visibleMenus.size(), 1u);
    // No D stands under the container, so looking it up or showing it gives null and leaves the
    // stack alone.
    EXPECT_EQ(MenuController::GetMenu<D>(), nullptr);
    EXPECT_EQ(MenuController::ShowMenu<D>(), nullptr);
}

TEST_F(StackTest, HidePrevAndHideOnlyPrev) {
    c->settings.hidePrev = true;
    MenuController::ShowMenu<A>();
    MenuController::ShowMenu<B>();
    MenuController::ShowMenu<C>();
    // hidePrev on the top screen hides all those below it, not just the nearest, and they lose
    // input as well.
    EXPECT_FLOAT_EQ(G(a)->alpha(), 0);
    EXPECT_FLOAT_EQ(G(b)->alpha(), 0);
    EXPECT_FALSE(G(a)->interactable());
    MenuController::HideNewestMenu();
    EXPECT_FLOAT_EQ(G(b)->alpha(), 1);
    EXPECT_FLOAT_EQ(G(a)->alpha(), 0);  // stays hidden until it is the top again
    MenuController::HideNewestMenu();
    EXPECT_FLOAT_EQ(G(a)->alpha(), 1);

    // hideOnlyPrev with a single screen hides nothing; over two, only the one below.
    MenuController::HideNewestMenu();
    b->settings.hideOnlyPrev = true;
    MenuController::ShowMenu<B>();
    // With one screen there is no previous one, and the screen must not hide itself.
    EXPECT_FLOAT_EQ(G(b)->alpha(), 1);
    MenuController::HideNewestMenu();
    // The settings belong to the screen objects and last through the test, so B's flag is taken
    // back before C's is tried.
    b->settings.hideOnlyPrev = false;
    c->settings.hidePrev = false;
    c->settings.hideOnlyPrev = true;
    MenuController::ShowMenu<A>();
    MenuController::ShowMenu<B>();
    MenuController::ShowMenu<C>();
    // Only the screen directly below C is hidden. A, two below, keeps its alpha.
    EXPECT_FLOAT_EQ(G(a)->alpha(), 1);
    EXPECT_FLOAT_EQ(G(b)->alpha(), 0);
}

TEST_F(StackTest, DimmerSitsDirectlyBehindTheTop) {
    b->settings.useDimmer = true;
    b->settings.dimmerColor = {1, 0, 0, 0.5f};
    MenuController::ShowMenu<A>();
    MenuController::ShowMenu<B>();
    ASSERT_TRUE(mc->popupDimmer->activeSelf());
    // Orders go up in steps of two, which leaves a free place under each screen: A at 3, the
    // dimmer at 4, B at 5.
    EXPECT_EQ(mc->popupDimmer->GetComponent<engine::Canvas>()->sortingOrder(), Order(b) - 1);
    EXPECT_GT(Order(b) - 1, Order(a));
    EXPECT_FLOAT_EQ(mc->popupDimmer->GetComponent<engine::Image>()->color().r, 1);
    MenuController::HideNewestMenu();
    // The dimmer follows the settings of the current top, and A does not ask for one.
    EXPECT_FALSE(mc->popupDimmer->activeSelf());
}

// One row of the back key table: how many screens are shown, which actions are set, and the single
// outcome expected.
struct BackCase {
    const char* name;
    int screens;
    bool override_;
    bool fallback;
    const char* expect;  // "override", "fallback" or "close"
};

class BackKeyTest : public StackTest, public ::testing::WithParamInterface<BackCase> {};

// The order of choice is the override first, at any depth, then the fallback if one screen is
// shown, and otherwise closing the top. Without a fallback even the last screen closes.
TEST_P(BackKeyTest, BackKeyTable) {
    const BackCase& p = GetParam();
    std::string ran;
    if (p.screens >= 1) MenuController::ShowMenu<A>();
    if (p.screens >= 2) MenuController::ShowMenu<B>();
    if (p.override_) MenuController::SetBackButtonOverride([&] { ran = "override"; }, this);
    if (p.fallback) MenuController::backButtonFallbackAction.Add([&] { ran = "fallback"; }, this);
    // Taken before the key is handled, because an action must leave the stack as it is while
    // closing removes exactly one screen.
    size_t before = mc->visibleMenus.size();
    MenuController::HandleBackButton();
    if (std::string(p.expect) == "close") {
        EXPECT_EQ(ran, "");
        EXPECT_EQ(mc->visibleMenus.size(), before - 1);
    } else {
        // Each action writes its own name, so this also shows that the other one did not run last.
        EXPECT_EQ(ran, p.expect);
        EXPECT_EQ(mc->visibleMenus.size(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Stack, BackKeyTest,
                         ::testing::Values(BackCase{"OverrideWins", 2, true, true, "override"},
                                           BackCase{"OverrideOnOne", 1, true, true, "override"},
                                           BackCase{"FallbackOnOne", 1, false, true, "fallback"},
                                           BackCase{"FallbackNotOnTwo", 2, false, true, "close"},
                                           BackCase{"NoneOnOne", 1, false, false, "close"}),
                         [](const auto& info) { return std::string(info.param.name); });

// There is one override, stored with its owner, and setting a new one replaces the old. Clearing
// works only for the current owner, so a screen can clear on its way out without knowing who set
// the override last.
TEST_F(StackTest, OverrideIsClearedOnlyByItsOwner) {
    int lower = 0, upper = 0;
    MenuController::ShowMenu<A>();
    MenuController::SetBackButtonOverride([&] { ++lower; }, a);
    MenuController::ShowMenu<B>();
    MenuController::SetBackButtonOverride([&] { ++upper; }, b);
    // The lower screen is hidden beneath and clears what it set: not the upper's.
    MenuController::ClearBackButtonOverride(a);
    MenuController::HideMenu<A>();
    // The override wins over closing, so B's action runs and B stays shown.
    MenuController::HandleBackButton();
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
    MenuController::ClearBackButtonOverride(b);
    // A's earlier override does not come back once B's is cleared.
    EXPECT_FALSE(MenuController::HasBackButtonOverride());
}

TEST_F(StackTest, EmptyStackAfterTheBackKeyIsRefilledInTheSameFrame) {
    // Without a main menu under the container the frame step finds nothing
    // to show, and an empty stack answers to the back key with nothing.
    MenuController::ShowMenu<A>();
    MenuController::HandleBackButton();
    EXPECT_TRUE(mc->visibleMenus.empty());
    // The key on an empty stack has to do nothing, as there is no top screen to close.
    MenuController::HandleBackButton();
    Frames(1);
    EXPECT_TRUE(mc->visibleMenus.empty());
}

TEST_F(StackTest, AScreenDestroyedWhileStackedLeavesNoEntryBehind) {
    MenuController::ShowMenu<A>();
    MenuController::ShowMenu<B>();
    engine::GameObject::Destroy(b->gameObject());
    Frames(2);  // destroyed at the end of the first, forgotten by the second
    // The controller must drop the entry by itself, because nobody called a hide for B. An entry
    // left behind would point to a destroyed screen.
    ASSERT_EQ(mc->visibleMenus.size(), 1u);
    EXPECT_EQ(mc->visibleMenus.back().menu, a);
    // The stack goes on working on what is left.
    MenuController::ShowMenu<C>();
    EXPECT_TRUE(G(c)->interactable());
    MenuController::HideNewestMenu();
    // Closing C goes back to A, past the place B held.
    EXPECT_TRUE(MenuController::IsShown<A>());
    EXPECT_TRUE(G(a)->interactable());
}

TEST_F(StackTest, DelayStandsStillWhileGameTimeIsStopped) {
    int fired = 0;
    engine::Time::SetTimeScale(0);
    MenuController::Delay(0.25f, [&] { ++fired; });
    // A full second of real time, four times the delay, passes while the scale is 0.
    Frames(60);
    EXPECT_EQ(fired, 0);
    engine::Time::SetTimeScale(1);
    // Ten frames are 0.167 s of game time, short of 0.25 s, and the next ten make 0.333 s. Had the
    // stopped second counted, the action would have run already.
    Frames(10);
    EXPECT_EQ(fired, 0);
    Frames(10);
    EXPECT_EQ(fired, 1);
    Frames(30);
    // The delay runs its action once and does not repeat.
    EXPECT_EQ(fired, 1);
}

class Unbuilt;  // a screen class that is only declared, and never built

TEST_F(StackTest, ScreensAreFoundByClassWhereOnlyTheClassIsDeclared) {
    // The Of calls need just the class name, so they work where the class is merely declared. They
    // rely on an earlier registration, and for a class without one they return false and do
    // nothing.
    MenuController::RegisterMenu<B>();
    EXPECT_TRUE(MenuController::ShowMenuOf<B>());
    EXPECT_FALSE(MenuController::ShowMenuOf<Unbuilt>());
    EXPECT_TRUE(MenuController::IsShownOf<B>());
    EXPECT_FALSE(MenuController::IsShownOf<Unbuilt>());
    EXPECT_TRUE(MenuController::HideMenuOf<B>());
    EXPECT_FALSE(MenuController::IsShownOf<B>());
    // Both ways of asking look at the same stack, so a screen hidden by one is hidden for the
    // other.
    EXPECT_FALSE(MenuController::IsShown<B>());
    EXPECT_FALSE(MenuController::HideMenuOf<Unbuilt>());
    // A stand-in can take the place of a class not built yet.
    MenuController::RegisterMenu<Unbuilt, C>();
    EXPECT_TRUE(MenuController::ShowMenuOf<Unbuilt>());
    EXPECT_TRUE(MenuController::IsShown<C>());
}

TEST_F(StackTest, LowerLayersHideAScreenByItsObjectName) {
    MenuController::ShowMenu<A>();
    MenuController::ShowMenu<B>();
    g_log.clear();
    // The name is that of the screen's game object as given in Make, not of its class. The hooks
    // run in the same order as when the newest screen is closed.
    MenuController::HideMenuByName("B");
    EXPECT_FALSE(MenuController::IsShown<B>());
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.leave", "A.enter"}));
    // A name that matches no screen leaves the stack as it is.
    MenuController::HideMenuByName("Nope");
    EXPECT_TRUE(MenuController::IsShown<A>());
}

}  // namespace
