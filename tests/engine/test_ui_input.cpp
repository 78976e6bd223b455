// UI input: pointer routing through canvases and canvas groups, drags and
// scroll views, input fields.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class UiInputTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Screen points in these tests, such as the centre at (400, 300), assume this size.
        Screen::SetSize(800, 600);
    }
    UISystem& ui() { return UISystem::Current(); }
    // No frame runs between press and release, so the whole click is handled inside these two
    // calls. Tests that have just built or changed the tree run a frame first.
    void Click(Vector2 p) {
        ui().PointerDown(p);
        ui().PointerUp(p);
    }
    // Moves in equal steps and ends exactly on `to`. A frame follows each move so that the drag
    // takes time, which gives a scroll view a speed: 120 pixels in 6 steps is 20 per frame. No
    // frame follows the release, so the caller sees the state at that moment. With zero steps it
    // is just a press and a release.
    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        ui().PointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            ui().PointerMove(from + (to - from) * (float(i) / steps));
            Frames(1);
        }
        ui().PointerUp(to);
    }
    // A full-screen canvas with one big button in the middle.
    UiNode CanvasWithButton(const std::string& name, int order, std::vector<std::string>& log) {
        UiNode c = UiNode::CreateCanvas(name, order).Activate();
        // The name is copied into the callback because the parameter may be gone by the time of a
        // click. The log is held by reference and must outlive the button. Centred, the button
        // covers x from 300 to 500 and y from 200 to 400.
        c.AddButton(name + "Button").Size(200, 200).OnClick([&log, name] { log.push_back(name); });
        return c;
    }
};

const Vector2 kCentre{400, 300};

}  // namespace

TEST_F(UiInputTest, ClicksReachTheTopMostTargetThroughCanvasesAndGroups) {
    struct Case {
        const char* name;
        std::function<void(UiNode& low, UiNode& high)> setup;
        // The names logged by one click at the centre; an empty list means that no button fired,
        // not even the one underneath.
        std::vector<std::string> clicked;
    };
    // The canvases start with orders 0 for low and 5 for high, both buttons covering the centre.
    // Blocking and reacting are separate: a target that blocks but does not react still uses up
    // the click, while one that does not block passes it to the canvas below.
    const Case cases[] = {
        {"higher order wins", [](UiNode&, UiNode&) {}, {"high"}},
        {"orders swapped",
         [](UiNode& low, UiNode&) { low.Get<Canvas>()->SetSortingOrder(9); },
         {"low"}},
        {"equal orders: the later canvas is on top",
         [](UiNode& low, UiNode&) { low.Get<Canvas>()->SetSortingOrder(5); },
         {"high"}},
        {"a group that does not block lets it through",
         [](UiNode&, UiNode& high) { high.Group(1, true, false); },
         {"low"}},
        {"a non-interactable group swallows the click",
         [](UiNode&, UiNode& high) { high.Group(1, false, true); },
         {}},
        {"a button switched off swallows it too",
         [](UiNode&, UiNode& high) {
             // Child 0 is the button, the only thing the helper puts on the canvas.
             high.object()
                 ->transform()
                 .GetChild(0)
                 ->gameObject()
                 ->GetComponent<Button>()
                 ->SetInteractable(false);
         },
         {}},
        {"a transparent group still blocks",
         [](UiNode&, UiNode& high) { high.Group(0); },
         {"high"}},
        {"an inactive element is not there",
         [](UiNode&, UiNode& high) {
             high.object()->transform().GetChild(0)->gameObject()->SetActive(false);
         },
         {"low"}},
        {"a nested canvas with its own order rises above",
         [](UiNode& low, UiNode&) {
             // Moves low's button into a nested canvas of order 10.
             UiNode nested = low.AddCanvas("Nested", 10);
             // Moving the nested canvas to the front shifts the button to index 1, which is why
             // the next line asks for child 1.
             nested.object()->transform().SetAsFirstSibling();
             low.object()->transform().GetChild(1)->SetParent(&nested.object()->transform(), false);
         },
         {"low"}},
        {"a group below a nested canvas still rules it",
         [](UiNode& low, UiNode&) {
             // Here the nested canvas stays last, so the button is still child 0. Its order of 10
             // beats high's 5 and it takes the click, but the group on its outer canvas keeps it
             // from reacting.
             UiNode nested = low.AddCanvas("Nested", 10);
             low.object()->transform().GetChild(0)->SetParent(&nested.object()->transform(), false);
             low.Group(1, false, true);
         },
         {}},
    };
    for (const auto& c : cases) {
        // Declared before the canvases whose buttons write to it, and new for each row so that
        // clicks do not carry over.
        std::vector<std::string> log;
        UiNode low = CanvasWithButton("low", 0, log);
        UiNode high = CanvasWithButton("high", 5, log);
        c.setup(low, high);
        // Lets the changes made by the setup reach the UI before the pointer is used.
        Frames(1);
        Click(kCentre);
        EXPECT_EQ(log, c.clicked) << c.name;
        // Outside both buttons nothing is hit.
        log.clear();
        Click({10, 10});
        EXPECT_TRUE(log.empty()) << c.name;
        GameObject::Destroy(low.object());
        GameObject::Destroy(high.object());
        // The destruction lands at the end of this frame, so neither canvas is left to catch the
        // next row's click or to hold a reference to this row's log.
        Frames(1);
    }
}

TEST_F(UiInputTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    std::vector<std::string> log;
    UiNode c = UiNode::CreateCanvas("C").Activate();
    // Positions count from the centre of the canvas, so this button is at x = 400 - 200 = 200 on
    // the screen and the other at 600.
    c.AddButton("A").Pos(-200, 0).OnClick([&] { log.push_back("A"); });
    c.AddButton("B").Pos(200, 0).OnClick([&] { log.push_back("B"); });
    Frames(1);
    // Pressed on A and released on B: neither may fire, since each saw only half of a click.
    ui().PointerDown({200, 300});
    ui().PointerUp({600, 300});
    EXPECT_TRUE(log.empty());
    Click({600, 300});
    EXPECT_EQ(log, std::vector<std::string>{"B"});
    // RemoveAllListeners leaves a button that does nothing.
    c.object()
        ->transform()
        .Find("B")
        ->gameObject()
        ->GetComponent<Button>()
        ->onClick.RemoveAllListeners();
    Click({600, 300});
    // The log is not cleared, so it still holds the one entry from before; the second click added
    // nothing.
    EXPECT_EQ(log.size(), 1u);
    // Pressing shows the pressed tint; a disabled button shows its disabled tint.
    auto* a = c.object()->transform().Find("A")->gameObject()->GetComponent<Button>();
    ui().PointerDown({200, 300});
    // The tint is checked after a frame, with the pointer still down.
    Frames(1);
    EXPECT_EQ(a->image()->stateTint(), a->colors().pressedColor);
    // Released before the button is switched off, so that the pressed state does not mix with the
    // disabled one.
    ui().PointerUp({200, 300});
    a->SetDisabledColor(Color::white());
    a->SetInteractable(false);
    Frames(1);
    EXPECT_EQ(a->image()->stateTint(), Color::white());
}

TEST_F(UiInputTest, RealMouseEventsDriveTheButtons) {
    // A fatal check: without the event subsystem the rest of the test means nothing.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Drops events left in the queue, which the next frame would otherwise take as input of this
    // test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    int clicks = 0;
    UiNode c = UiNode::CreateCanvas("C").Activate();
    c.AddButton("B").Size(100, 100).OnClick([&] { ++clicks; });
    Frames(1);
    // Queues a left-button event; SDL copies it, so the local may go out of scope. SDL counts y
    // from the top and the UI from the bottom, but at 300 of 600 both give the same point.
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        e.button.y = y;  // from the top
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
    };
    push(SDL_MOUSEBUTTONDOWN, 400, 300);
    // Queued events are handled during a frame, so press and release each get one before the
    // result is checked.
    Frames(1);
    EXPECT_TRUE(ui().IsPointerOverGameObject());
    push(SDL_MOUSEBUTTONUP, 400, 300);
    Frames(1);
    EXPECT_EQ(clicks, 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Balances the SDL_InitSubSystem call at the start.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

namespace {

// A 200 x 200 vertical list 600 high at the screen's centre.
struct List {
    // The scroll view itself; its parent is the canvas made for it, which is what a test destroys
    // to remove the whole list.
    UiNode view;
    ScrollRect* scroll;
    RectTransform* content;
};

List MakeList(ScrollRect::MovementType type) {
    UiNode c = UiNode::CreateCanvas("C").Activate();
    UiNode view = c.AddScrollView("List", false, true).Size(200, 200);
    auto* scroll = view.Get<ScrollRect>();
    scroll->movementType = type;
    RectTransform* content = scroll->content();
    // With a content height of 600 in a view of 200, the list can travel 400 units, the figure the
    // scroll tests are built on.
    content->SetSizeDelta({0, 600});
    return {view, scroll, content};
}

}  // namespace

TEST_F(UiInputTest, ScrollViewClampsOrSpringsBackAtItsEnds) {
    struct Case {
        ScrollRect::MovementType type;
        float drag;       // pointer movement, up is positive
        float whileHeld;  // content offset with the pointer still down
        float settled;    // after release and a second
    };
    // Content can move up by 400 (600 - 200).
    const Case cases[] = {
        {ScrollRect::MovementType::Clamped, 100, 100, 100},
        {ScrollRect::MovementType::Clamped, 550, 400, 400},
        {ScrollRect::MovementType::Clamped, -80, 0, 0},
        {ScrollRect::MovementType::Unrestricted, -80, -80, -80},
        // Elastic: 80 past the top end pulls only RubberDelta(80, 200) far.
        {ScrollRect::MovementType::Elastic, -80, -ScrollRect::RubberDelta(80, 200), 0},
        {ScrollRect::MovementType::Elastic, 500, 400 + ScrollRect::RubberDelta(100, 200), 400},
    };
    for (const auto& c : cases) {
        List list = MakeList(c.type);
        // Without inertia the settled position comes from the drag and the spring alone.
        list.scroll->inertia = false;
        Frames(1);
        ui().PointerDown(kCentre);
        // The travel is split into two moves, and the expected offsets count both: a drag of 100
        // moves the content by 100, with nothing lost at the start.
        ui().PointerMove(kCentre + Vector2{0, c.drag / 2});
        ui().PointerMove(kCentre + Vector2{0, c.drag});
        // Run with the pointer still down, so an elastic list must hold its stretched position
        // instead of springing back already.
        Frames(1);
        EXPECT_TRUE(list.scroll->dragging());
        EXPECT_NEAR(list.content->anchoredPosition().y, c.whileHeld, 1e-3f) << c.drag;
        ui().PointerUp(kCentre + Vector2{0, c.drag});
        Frames(60);
        // Looser than the check above, since the spring only has to come to within half a unit of
        // its end.
        EXPECT_NEAR(list.content->anchoredPosition().y, c.settled, 0.5f) << c.drag;
        GameObject::Destroy(list.view.object()->parent());
        Frames(1);
    }
}

TEST_F(UiInputTest, ScrollViewGlidesOnAndReportsItsPosition) {
    List list = MakeList(ScrollRect::MovementType::Elastic);
    int begins = 0, ends = 0;
    list.scroll->onBeginDrag.AddListener([&] { ++begins; });
    list.scroll->onEndDrag.AddListener([&] { ++ends; });
    Frames(1);
    Drag(kCentre, kCentre + Vector2{0, 120}, 6);
    // Six moves make one drag, so each event fires once.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Read before another frame runs, so the later comparison measures only the movement after
    // release.
    float released = list.content->anchoredPosition().y;
    EXPECT_GT(list.scroll->velocity().y, 0);
    Frames(10);
    EXPECT_GT(list.content->anchoredPosition().y, released);  // inertia carries it on
    Frames(600);
    // The speed has to reach exactly zero, not just become small.
    EXPECT_EQ(list.scroll->velocity().y, 0);
    // Top of the list is 1, bottom 0.
    list.scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(list.content->anchoredPosition().y, 0, 1e-3f);
    list.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(list.content->anchoredPosition().y, 400, 1e-3f);
    // The offset is (1 - n) x 400, so 0.25 stands for 300 units up.
    list.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    // A drag that starts on a button in the list scrolls instead of clicking.
    int clicks = 0;
    // Wraps the content's object in a node so that the button becomes part of the scrolled list.
    UiNode(list.content->gameObject())
        .AddButton("Item")
        .Anchor(anchor::Top)
        .Pivot({0.5f, 1})
        .Size(200, 100)
        .OnClick([&] { ++clicks; });
    // The list was left 300 units up. Back at the top, the button covers the upper half of the
    // view, y from 300 to 400, and a press at 360 lands on it.
    list.scroll->SetVerticalNormalizedPosition(1);
    Frames(1);
    Drag(kCentre + Vector2{0, 60}, kCentre + Vector2{0, 140});
    EXPECT_EQ(clicks, 0);
    // The drag moved the button along with the list, so it is brought back under the same point
    // before the plain click.
    list.scroll->SetVerticalNormalizedPosition(1);
    Frames(1);
    Click(kCentre + Vector2{0, 60});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, InputFieldEditsMultiByteText) {
    UiNode c = UiNode::CreateCanvas("C").Activate();
    UiNode node = c.AddInputField("Name", "Your name");
    auto* field = node.Get<InputField>();
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });

    // Text and caret are the state after the step, and each step goes on from the one before. The
    // caret counts characters, not bytes.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string text;
        int caret;
    };
    // "Jörg" is 5 bytes but puts the caret at 4. In the step with invalid bytes, five bytes go in
    // and three characters remain, so the caret moves from 0 to 3. The expected literal there is
    // split in two because a following "b" would be read as part of the hex escape.
    const Step steps[] = {
        {"type", [&] { field->Insert("Jörg"); }, "Jörg", 4},
        {"caret left twice", [&] { field->MoveCaret(-2); }, "Jörg", 2},
        {"insert CJK in the middle", [&] { field->Insert("日本"); }, "Jö日本rg", 4},
        {"backspace removes one character", [&] { field->Backspace(); }, "Jö日rg", 3},
        {"delete removes the next", [&] { field->Delete(); }, "Jö日g", 3},
        {"emoji is one character", [&] { field->Insert("🚀"); }, "Jö日🚀g", 4},
        {"caret clamps at the ends", [&] { field->MoveCaret(-99); }, "Jö日🚀g", 0},
        {"backspace at the start does nothing", [&] { field->Backspace(); }, "Jö日🚀g", 0},
        {"invalid bytes become U+FFFD, controls vanish",
         [&] { field->Insert(std::string("a\xff\n\tb")); },
         "a\xEF\xBF\xBD"
         "bJö日🚀g",
         3},
        {"set text fires and keeps the caret in range", [&] { field->SetText("ab"); }, "ab", 2},
    };
    for (const auto& s : steps) {
        // No frame runs in this loop: the field, its caret and the text component shown must agree
        // straight after each edit.
        s.act();
        EXPECT_EQ(field->text(), s.text) << s.what;
        EXPECT_EQ(field->caretPosition(), s.caret) << s.what;
        EXPECT_EQ(field->textComponent()->text(), s.text) << s.what;
    }
    // Ten steps less two caret moves and one backspace at the start leave seven.
    EXPECT_EQ(changes.size(), 7u);  // caret moves and the no-op changed nothing
    // A limit counts characters, not bytes.
    field->SetCharacterLimit(4);
    field->SetText("");
    // Five characters in ten bytes: the text is cut after the fourth character, neither refused as
    // a whole nor cut after four bytes.
    field->Insert("ñññññ");
    EXPECT_EQ(field->text(), "ññññ");
    field->Insert("x");
    EXPECT_EQ(field->text(), "ññññ");
    // The placeholder shows only while the field is empty.
    EXPECT_FALSE(field->placeholder()->enabled());
    // Emptying the field must bring the placeholder back at once, without a frame.
    field->SetText("");
    EXPECT_TRUE(field->placeholder()->enabled());
}

TEST_F(UiInputTest, InputFieldTakesTheKeyboardWhileSelected) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    UiNode c = UiNode::CreateCanvas("C").Activate();
    auto* field = c.AddInputField("Name").Get<InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
    Frames(1);
    // Queues text as SDL delivers it, in a fixed buffer inside the event; longer text would be cut
    // off, so keep it short.
    auto type = [](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        SDL_PushEvent(&e);
    };
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    type("ignored");  // not focused yet
    Frames(1);
    // Text typed without focus is dropped, not kept for later: it does not turn up once the field
    // is selected below.
    EXPECT_EQ(field->text(), "");
    Click(kCentre);
    EXPECT_TRUE(field->isFocused());
    type("Zoë");
    Frames(1);
    // The key is sent a frame after the text. It removes the last character whole, although "ë"
    // takes two bytes.
    key(SDLK_BACKSPACE);
    Frames(1);
    EXPECT_EQ(field->text(), "Zo");
    key(SDLK_RETURN);
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    // Return ends the edit and passes on the final text, with the backspace applied.
    EXPECT_EQ(ended, "Zo");
    // Clicking elsewhere also ends the edit.
    Click(kCentre);
    EXPECT_TRUE(field->isFocused());
    // Nothing lies at this point, so a click on empty space must also take the focus away.
    Click({5, 5});
    EXPECT_FALSE(field->isFocused());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
