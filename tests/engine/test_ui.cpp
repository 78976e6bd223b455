// UI layout: rectangles from anchors, pivots and offsets; canvas scaling;
// layout groups; images and texts drawn.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// A rectangle relative to its parent's lower-left corner, in canvas units.
struct Box {
    float x, y, w, h;
};

// Each test starts from an activated root canvas in an 800 x 600 window. Tests hang their panels
// under that canvas and compare the rectangles they get with boxes worked out by hand.
class UiTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The size is fixed because expected values depend on it: canvas scales are worked out
        // from 800 x 600, and raycasts aim at its centre, (400, 300).
        Screen::SetSize(800, 600);
        root_ = UiNode::CreateCanvas("Canvas").Activate().object();
    }
    // Wraps the stored pointer in a new builder node on each call, so tests can chain from the
    // root without keeping a node of their own.
    UiNode Root() { return UiNode(root_); }
    // Where `child` sits inside its parent (both unrotated, unscaled).
    static Box BoxIn(RectTransform* child) {
        // Corner 0 is the lower left and corner 2 the upper right; their difference is a true
        // width and height only while nothing is rotated. World corners are in pixels, so dividing
        // by the canvas scale gives canvas units: at scale 0.5, 50 pixels are 100 units. The child
        // must have a parent with a rectangle, because that parent is dereferenced.
        Vector2 c[4], p[4];
        child->GetWorldCorners(c);
        child->parentRectTransform()->GetWorldCorners(p);
        float s = child->canvas()->scaleFactor();
        return {(c[0].x - p[0].x) / s, (c[0].y - p[0].y) / s, (c[2].x - c[0].x) / s,
                (c[2].y - c[0].y) / s};
    }
    // Compares the four parts one by one with a small tolerance for float rounding; `what` names
    // the table row in a failure.
    static void ExpectBox(const Box& got, const Box& want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
        EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
        EXPECT_NEAR(got.h, want.h, 1e-3f) << what;
    }
    GameObject* root_ = nullptr;
};

}  // namespace

TEST_F(UiTest, AnchorsPivotsAndOffsetsPlaceTheRectangle) {
    // The rows are filled by position, so the order of these fields matters: five vectors in the
    // order anchors, pivot, position, size, then the box.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Box expected;  // inside a 400 x 200 parent
    };
    // Size is the span between the anchors plus sizeDelta, and the pivot sits at its anchor point
    // plus anchoredPosition. For "stretched" the size is 400 - 20 by 200 - 30, so 380 x 170. The
    // pivot is at (200 - 5, 100 + 5) = (195, 105), which puts the lower-left corner at (195 - 190,
    // 105 - 85) = (5, 20).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {150, 75, 100, 50}},
        {"corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {10, 20, 30, 40}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {345, 145, 50, 50}},
        {"pivot off centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 100},
         {200, 100, 100, 100}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-5, 5}, {-20, -30}, {5, 20, 380, 170}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-20, 30}, {10, 170, 380, 30}},
        {"quarter anchors",
         {0.25f, 0.5f},
         {0.75f, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 100, 200, 100}},
    };
    UiNode parent = Root().AddPanel("Parent").Size(400, 200);
    // The children stay under the parent, one per row in table order; the checks after the loop
    // find the first two rows by child index.
    for (const auto& c : cases) {
        UiNode child = parent.AddPanel(c.name);
        RectTransform* rt = child.rect();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchoredPosition);
        rt->SetSizeDelta(c.sizeDelta);
        // No frame has run since the setters, so the rectangle must already be right when it is
        // asked for.
        ExpectBox(BoxIn(rt), c.expected, c.name);
        EXPECT_NEAR(rt->rect().width, c.expected.w, 1e-3f) << c.name;
        // The offsets describe the same rectangle and give it back.
        Vector2 min = rt->offsetMin(), max = rt->offsetMax();
        // Both offsets were read before either is written, so the second write uses the value of
        // the untouched rectangle even if the first one shifts something.
        rt->SetOffsetMin(min);
        rt->SetOffsetMax(max);
        ExpectBox(BoxIn(rt), c.expected, std::string(c.name) + " via offsets");
    }
    // After a frame the object's Transform holds the pivot, relative to the
    // parent's pivot.
    Frames(1);
    // Row "centred" has its pivot in the middle of the parent, where the parent's own pivot lies,
    // hence zero.
    Vector3 local = parent.object()->transform().GetChild(0)->localPosition();
    EXPECT_EQ(local, Vector3(0, 0, 0));
    // Row "corner" has its pivot at (10, 20) from the lower-left corner and the parent's pivot is
    // at (200, 100), so the difference is (-190, -80).
    EXPECT_EQ(parent.object()->transform().GetChild(1)->localPosition(), Vector3(-190, -80, 0));
}

TEST_F(UiTest, SizeWithCurrentAnchorsAndParentResize) {
    UiNode parent = Root().AddPanel("Parent").Size(400, 200);
    UiNode child = parent.AddPanel("Child").Stretch(10, 10, 10, 10);
    // The anchors stay stretched; only the difference from the parent changes. A width of 100 in a
    // parent of 400 means a horizontal sizeDelta of -300, while the height keeps its margins: 200
    // - 10 - 10 = 180.
    child.rect()->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_NEAR(child.rect()->rect().width, 100, 1e-4f);
    EXPECT_NEAR(child.rect()->rect().height, 180, 1e-4f);
    // A stretched child follows its parent.
    parent.Size(600, 300);
    // The stored difference of -300 now applies to a width of 600, giving 300 rather than the 100
    // asked for earlier. The height is 300 - 20 = 280.
    EXPECT_NEAR(child.rect()->rect().width, 300, 1e-4f);
    EXPECT_NEAR(child.rect()->rect().height, 280, 1e-4f);
    // SetPosition moves the pivot to a screen point.
    UiNode dot = parent.AddPanel("Dot").Size(10, 10);
    // The point is given in screen terms and read back the same way, so where the parent lies must
    // not show in the result.
    dot.rect()->SetPosition({100, 50});
    EXPECT_NEAR(dot.rect()->position().x, 100, 1e-4f);
    EXPECT_NEAR(dot.rect()->position().y, 50, 1e-4f);
}

TEST_F(UiTest, CanvasScalesFromItsReferenceResolution) {
    // A match of 0 takes the scale from the widths, 1 from the heights, and values between blend
    // the two.
    struct Case {
        Vector2 reference;
        float match;
        float scale;
    };
    // An 800 x 600 window.
    const Case cases[] = {
        {{800, 600}, 0, 1},
        {{1600, 1200}, 0.5f, 0.5f},
        {{1080, 1920}, 1, 600.0f / 1920},
        {{1080, 1920}, 0, 800.0f / 1080},
        {{400, 600}, 0.5f, std::sqrt(2.0f)},  // 2 wide, 1 high: blended in log space
    };
    // In the last row the width ratio is 800 / 400 = 2 and the height ratio 600 / 600 = 1. Their
    // base-2 logarithms are 1 and 0, half way is 0.5, and 2 to the power 0.5 is the square root of
    // 2; a plain average would give 1.5.
    for (const auto& c : cases) {
        UiNode canvas = UiNode::CreateCanvas("Scaled", 0, c.reference, c.match).Activate();
        auto* cv = canvas.Get<Canvas>();
        EXPECT_NEAR(cv->scaleFactor(), c.scale, 1e-5f) << c.reference.x << " " << c.match;
        // The canvas is measured in its own units, so a smaller scale makes it larger: at scale
        // 0.5 the 800 pixels are 1600 units.
        EXPECT_NEAR(cv->size().x, 800 / c.scale, 1e-2f);
        // A full-screen child covers the window in pixels.
        UiNode full = canvas.AddPanel("Full").Stretch();
        Vector2 corners[4];
        full.rect()->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, 0, 1e-3f);
        EXPECT_NEAR(corners[2].x, 800, 1e-2f);
        EXPECT_NEAR(corners[2].y, 600, 1e-2f);
        // A destruction lands at the end of a frame and this loop runs none, so canvases of
        // earlier rows are still present while later ones are checked.
        GameObject::Destroy(canvas.object());
    }
}

TEST_F(UiTest, LayoutGroupsPlaceTheirChildren) {
    struct Case {
        const char* name;
        // Adds the layout component and the children to an empty group; the boxes below must
        // follow the order in which the children are added.
        std::function<void(UiNode&)> setup;
        std::vector<Box> expected;  // children inside the 300 x 400 group
    };
    // The common content of several rows: three children of 100 x 50, so that only the settings of
    // the group differ.
    auto three = [](UiNode& g) {
        for (int i = 0; i < 3; ++i) g.AddPanel("c" + std::to_string(i)).Size(100, 50);
    };
    const Case cases[] = {
        {"vertical, upper left",
         [&](UiNode& g) {
             // The first child's lower edge is at 400 - 20 - 50 = 330. Each next one is 50 + 5 =
             // 55 lower: 275, then 220.
             g.VerticalLayout(5, {10, 10, 20, 20});
             three(g);
         },
         {{10, 330, 100, 50}, {10, 275, 100, 50}, {10, 220, 100, 50}}},
        {"vertical, centred",
         [&](UiNode& g) {
             // The children take 150 of the 400, which leaves 125 above and below; the first
             // therefore sits at 400 - 125 - 50 = 225. Across, (300 - 100) / 2 = 100.
             g.VerticalLayout(0, {}, TextAnchor::MiddleCenter);
             three(g);
         },
         {{100, 225, 100, 50}, {100, 175, 100, 50}, {100, 125, 100, 50}}},
        {"vertical, widths controlled and filled",
         [&](UiNode& g) {
             g.VerticalLayout(5, {10, 10, 20, 20});
             // The component exists only after the builder call above has added it. With both
             // flags set the children's own width of 100 gives way to 300 - 10 - 10 = 280.
             auto* v = g.Get<VerticalLayoutGroup>();
             v->childControlWidth = true;
             v->childForceExpandWidth = true;
             three(g);
         },
         {{10, 330, 280, 50}, {10, 275, 280, 50}, {10, 220, 280, 50}}},
        {"horizontal, lower right",
         [&](UiNode& g) {
             // The row needs 3 x 100 + 2 x 10 = 320 units, more than the 300 there are. Aligned
             // right, it overflows on the left, so the first child starts at -20.
             g.HorizontalLayout(10, {}, TextAnchor::LowerRight);
             three(g);
         },
         {{-20, 0, 100, 50}, {90, 0, 100, 50}, {200, 0, 100, 50}}},
        {"horizontal, flexible share",
         [&](UiNode& g) {
             g.HorizontalLayout(0);
             auto* h = g.Get<HorizontalLayoutGroup>();
             h->childControlWidth = true;
             // The controlled widths come from the layout sizes, not from the 10 set by Size,
             // while the height of 50 stays. The wishes add up to 150; the 150 left over go to the
             // one flexible child, making it 50 + 150 = 200 wide.
             g.AddPanel("fixed").LayoutSize(100, -1).Size(10, 50);
             auto flex = g.AddPanel("flex").Size(10, 50);
             flex.LayoutSize(50, -1);
             flex.Get<LayoutElement>()->flexibleWidth = 1;
         },
         {{0, 350, 100, 50}, {100, 350, 200, 50}}},
        {"grid, flexible columns",
         [&](UiNode& g) {
             // Three columns need 3 x 90 + 2 x 10 = 290 and fit into 300; a fourth would not. The
             // fourth cell wraps to 400 - 90 - 10 - 90 = 210.
             g.Grid({90, 90}, {10, 10});
             for (int i = 0; i < 4; ++i) g.AddPanel("cell" + std::to_string(i));
         },
         {{0, 310, 90, 90}, {100, 310, 90, 90}, {200, 310, 90, 90}, {0, 210, 90, 90}}},
        {"grid, two columns from the upper right",
         [&](UiNode& g) {
             // Two columns of 100 are centred between 50 and 250. Filling starts at the right, so
             // the cells go to 150, then 50, then 150 again one row lower.
             g.Grid({100, 100}, {0, 0}, {}, TextAnchor::UpperCenter);
             auto* grid = g.Get<GridLayoutGroup>();
             grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
             grid->startCorner = GridLayoutGroup::Corner::UpperRight;
             for (int i = 0; i < 3; ++i) g.AddPanel("cell" + std::to_string(i));
         },
         {{150, 300, 100, 100}, {50, 300, 100, 100}, {150, 200, 100, 100}}},
    };
    for (const auto& c : cases) {
        UiNode group = Root().AddPanel(c.name).Size(300, 400);
        c.setup(group);
        LayoutRebuilder::ForceRebuildLayoutImmediate(group.rect());
        auto& kids = group.object()->children();
        // A fatal check, because the loop below indexes the expected boxes by child.
        ASSERT_EQ(kids.size(), c.expected.size()) << c.name;
        std::vector<RectTransform*> rects;
        for (size_t i = 0; i < kids.size(); ++i) {
            rects.push_back(kids[i]->GetComponent<RectTransform>());
            ExpectBox(BoxIn(rects[i]), c.expected[i],
                      std::string(c.name) + " #" + std::to_string(i));
        }
        // The frame's walk places them exactly where the rebuild did.
        std::vector<Vector2> placed, sizes;
        // Results are saved and the positions then spoiled, so a frame that skipped the layout
        // could not pass by leaving old values in place.
        for (auto* r : rects) {
            placed.push_back(r->anchoredPosition());
            sizes.push_back(r->sizeDelta());
            r->SetAnchoredPosition({1234, -1234});
        }
        Frames(1);
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i]->anchoredPosition(), placed[i]) << c.name << " #" << i;
            EXPECT_EQ(rects[i]->sizeDelta(), sizes[i]) << c.name << " #" << i;
        }
        group.Active(false);
    }
}

TEST_F(UiTest, LayoutFollowsChangesEveryFrame) {
    UiNode list = Root().AddPanel("List").Size(200, 300).VerticalLayout(10);
    UiNode a = list.AddPanel("a").Size(200, 40);
    UiNode b = list.AddPanel("b").Size(200, 40);
    Frames(1);
    // From the top down: 40 for the first child, 10 of spacing, 40 for the second, so its lower
    // edge is 90 below the top.
    EXPECT_NEAR(BoxIn(b.rect()).y, 300 - 90, 1e-3f);
    // Hiding a child closes the gap at the next frame; inactive ones take no room.
    a.Active(false);
    Frames(1);
    EXPECT_NEAR(BoxIn(b.rect()).y, 300 - 40, 1e-3f);
    // Preferred size of the group: children plus spacing.
    a.Active(true);
    // No frame has run since the child was shown again, so the answer must count it at once: 40 +
    // 10 + 40.
    EXPECT_NEAR(list.Get<VerticalLayoutGroup>()->PreferredSize().y, 90, 1e-3f);
    // A child ignoring layout keeps its own place.
    UiNode free = list.AddPanel("free").Pos(7, 7).IgnoreLayout();
    Frames(1);
    EXPECT_EQ(free.rect()->anchoredPosition(), Vector2(7, 7));
}

TEST_F(UiTest, NativeSizesAndAnchoredTweens) {
    // A 64 x 32 pixel sprite at 200 pixels per unit is 32 x 16 canvas units.
    auto tex = Texture::Create(64, 32, "t");
    UiNode img =
        Root().AddImage("Img", Sprite::Create(tex, {0.5f, 0.5f}, 200)).Stretch().NativeSize();
    // The image was stretched first; its native size must replace that, not add to the size of the
    // parent.
    EXPECT_EQ(img.rect()->rect().width, 32);
    EXPECT_EQ(img.rect()->rect().height, 16);
    UiNode raw = Root().AddRawImage("Raw", tex).NativeSize();
    EXPECT_EQ(raw.rect()->size(), Vector2(64, 32));
    // A label sized to its text grows with a longer one.
    UiNode label = Root().AddText("Label", "abc", 20).NativeSize();
    float shortWidth = label.rect()->size().x;
    EXPECT_GT(shortWidth, 0);
    label.Get<Label>()->SetText("abcabc");
    // The new text alone is not relied on to resize the rectangle, so the native size is applied
    // again before measuring.
    label.NativeSize();
    EXPECT_GT(label.rect()->size().x, shortWidth * 1.5f);

    // The anchored position glides like any tween.
    Tween::AnchoredPositionTo(*img.rect(), {100, -40}, 1.0f).SetEase(Ease::easeOutQuad);
    // Half of the one second has passed. The easing gives 1 - (1 - 0.5)^2 = 0.75, so x is 75 of
    // 100.
    Frames(2, 0.25);
    EXPECT_NEAR(img.rect()->anchoredPosition().x, 75, 1e-3f);
    Frames(2, 0.25);
    EXPECT_EQ(img.rect()->anchoredPosition(), Vector2(100, -40));
}

TEST_F(UiTest, TheWalkSeesEveryChangeOfShape) {
    // The walk keeps what each object holds between frames; each kind of
    // change of the trees must still show in the next walk's list.
    auto& ui = UISystem::Current();
    UiNode panel = Root().AddPanel("Panel").Size(100, 100);
    UiNode a = panel.AddImage("a").Stretch();
    Frames(1);
    const int base = ui.graphicCount();
    struct Step {
        const char* what;
        std::function<void()> change;
        // Counted from `base`, not from the previous step: hiding one of two images gives 0, not
        // -1.
        int delta;  // graphics listed against `base`
    };
    // Made after `base` was taken, yet the first step expects just one more graphic: a bare panel
    // adds none to the list.
    UiNode other = Root().AddPanel("Other").Size(10, 10);
    // Filled by the first step and captured by reference, so the later steps act on the image made
    // there and cannot be reordered freely.
    UiNode b(nullptr);
    const Step steps[] = {
        {"image added", [&] { b = panel.AddImage("b"); }, 1},
        {"graphic disabled", [&] { b.Get<Image>()->SetEnabled(false); }, 0},
        {"graphic enabled", [&] { b.Get<Image>()->SetEnabled(true); }, 1},
        {"object hidden", [&] { a.Active(false); }, 0},
        {"object shown", [&] { a.Active(true); }, 1},
        {"moved under an object without a rectangle",
         [&] { b.object()->SetParent(GameObject::Create("bare")); }, 0},
        {"moved back", [&] { b.object()->SetParent(other.object()); }, 1},
        {"destroyed", [&] { GameObject::Destroy(b.object()); }, 0},
    };
    for (const Step& s : steps) {
        s.change();
        Frames(2);  // a destruction lands at the end of the first
        EXPECT_EQ(ui.graphicCount(), base + s.delta) << s.what;
    }
    // The order of the list follows a reordering of siblings.
    UiNode c = panel.AddImage("c").Stretch();
    Frames(1);
    ASSERT_EQ(ui.RaycastTop(Vector2(400, 300)), c.object());
    c.object()->transform().SetAsFirstSibling();
    // Walks the canvases without running a frame, so the new sibling order must show right away.
    // Both images fill the panel, and the later sibling, now `a`, is hit first.
    ui.ForceUpdateCanvases();
    EXPECT_EQ(ui.RaycastTop(Vector2(400, 300)), a.object());
}
