/*
 * Draws a toast as a label over a rounded panel, on a canvas of its own. Create builds these
 * parts, Show places and fills them before activating the object, and Hide deactivates it. Callers
 * use Measure first, to work out the two rectangles that Show takes.
 */
#include "sdk/toast_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"

namespace game {
namespace {

// With anchors and pivot at the parent's lower-left corner, r.x and r.y are simply the position of
// the rectangle's own lower-left corner.
void Place(engine::GameObject* obj, engine::Rect r) {
    auto* rt = obj->GetComponent<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({r.x, r.y});
    rt->SetSizeDelta({r.width, r.height});
}

}  // namespace

void RoundedPanel::Draw(const engine::UiDrawContext& ctx) {
    const engine::Color c = DrawColor(ctx.alpha);
    const engine::Rect& r = ctx.rect;
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    // Held to half the shorter side so that neighbouring corners cannot overlap: a 200 by 40 panel
    // with radius 24 is drawn with 20.
    const float rad = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
    constexpr int kSteps = 8;  // segments per corner
    constexpr float kPi = 3.14159265f;
    // Corner centres counter-clockwise from the lower-right, each sweeping
    // its own quarter; the outline is convex, so a fan from the middle fills it.
    const engine::Vector2 centres[4] = {{r.x + r.width - rad, r.y + rad},
                                        {r.x + r.width - rad, r.y + r.height - rad},
                                        {r.x + rad, r.y + r.height - rad},
                                        {r.x + rad, r.y + rad}};
    std::vector<engine::Vertex> verts;
    verts.push_back({ctx.ToScreen({r.x + r.width / 2, r.y + r.height / 2}), c, {}});
    for (int corner = 0; corner < 4; ++corner) {
        // Corner 0 sweeps from -90 to 0 degrees, corner 1 from 0 to 90, and so on, in the same
        // order as centres.
        const float start = -kPi / 2 + float(corner) * (kPi / 2);
        // Both ends are included, giving 9 points per corner and 36 on the outline. The straight
        // sides come from joining the last point of one corner to the first of the next.
        for (int i = 0; i <= kSteps; ++i) {
            const float a = start + float(i) * (kPi / 2) / kSteps;
            engine::Vector2 p{centres[corner].x + rad * std::cos(a),
                              centres[corner].y + rad * std::sin(a)};
            verts.push_back({ctx.ToScreen(p), c, {}});
        }
    }
    std::vector<int> idx;
    const int ring = int(verts.size()) - 1;
    for (int i = 0; i < ring; ++i) {
        idx.push_back(0);
        idx.push_back(1 + i);
        // The remainder closes the fan: with 36 outline points, i = 35 gives the triangle 0, 36,
        // 1.
        idx.push_back(1 + (i + 1) % ring);
    }
    engine::Graphics::DrawGeometry(nullptr, verts, idx);
}

ToastView* ToastView::Create(engine::GameObject* parent, int sortingOrder) {
    engine::UiNode canvas =
        engine::UiNode::CreateCanvas("ToastCanvas", sortingOrder, {}, 0, parent);
    auto* view = canvas.object()->AddComponent<ToastView>();
    engine::UiNode bg = canvas.AddPanel("Panel");
    view->panel_ = bg.object()->AddComponent<RoundedPanel>();
    view->panel_->SetColor(kPanelColor);
    // Neither the panel nor the text is a raycast target, so the toast does not take touches meant
    // for the screen below it.
    view->panel_->SetRaycastTarget(false);
    engine::UiNode text = canvas.AddText("Text", "", 24);
    text.Align(engine::TextAnchor::MiddleCenter)
        .TextColor(engine::Color::white())
        .RaycastTarget(false);
    view->label_ = text.Get<engine::Label>();
    // The text is measured to fit; never cut it at the rectangle's edge.
    view->label_->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    view->label_->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
    return view;
}

void ToastView::Show(const std::string& text, int fontSize, engine::Rect panelRect,
                     engine::Rect labelRect) {
    Place(panel_->gameObject(), panelRect);
    Place(label_->gameObject(), labelRect);
    label_->SetText(text);
    label_->SetFontSize(fontSize);
    // A panel 88 high gets a radius of 22; from 96 upwards it stays at 24.
    panel_->radius = std::min(24.0f, panelRect.height / 4);
    // Activated last, so the toast appears with its new text and place already set.
    gameObject()->SetActive(true);
}

void ToastView::Hide() {
    gameObject()->SetActive(false);
}

bool ToastView::visible() const {
    return gameObject()->activeInHierarchy();
}

engine::Vector2 ToastView::Measure(const std::string& text, int fontSize) {
    return engine::Text::Measure(text, fontSize);
}

}  // namespace game
