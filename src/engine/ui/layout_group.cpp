/*
 * Computes the sizes and places of child rectangles for rows, columns and grids. LayoutChildren
 * picks the children that take part, the PreferredSizeOf, MinSizeOf and FlexibleSizeOf helpers
 * read their wishes, and each group's Arrange turns these into positions that Place writes to the
 * child. Positions are counted from the parent's upper-left corner with y running down, and Place
 * converts them to the y-up anchored form. Preferred sizes are gathered from nested groups upward,
 * whereas LayoutRebuilder arranges from the root downward, because a nested group needs the size
 * its parent gave it.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
LayoutElement* ElementOf(const RectTransform* rt) {
    return rt->gameObject()->GetComponent<LayoutElement>();
}
LayoutGroup* GroupOf(const RectTransform* rt) {
    auto* g = rt->gameObject()->GetComponent<LayoutGroup>();
    // A disabled group counts as none, so its object is measured by its own rectangle.
    return g && g->enabled() ? g : nullptr;
}
}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : gameObject()->children()) {
        // Looks at the child's own active flag, not at the state of its parents.
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        if (auto* e = ElementOf(rt); e && e->enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

Vector2 LayoutGroup::PreferredSizeOf(const RectTransform* child) {
    return PreferredSizeOf(child, child->parentRect());
}

Vector2 LayoutGroup::PreferredSizeOf(const RectTransform* child, const Rect& parent) {
    // Later sources override earlier ones: own size, then an enabled nested group, then the
    // element's preferred size. The minimum comes last as a floor, so a preferred width of 50 with
    // a minimum of 80 gives 80. Negative element values mean unset.
    Vector2 size = child->SizeIn(parent);
    if (auto* g = GroupOf(child)) size = g->PreferredSize();
    if (auto* e = ElementOf(child); e && e->enabled()) {
        if (e->preferredWidth >= 0) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0) size.y = e->preferredHeight;
        if (e->minWidth >= 0) size.x = std::max(size.x, e->minWidth);
        if (e->minHeight >= 0) size.y = std::max(size.y, e->minHeight);
    }
    return size;
}

Vector2 LayoutGroup::MinSizeOf(const RectTransform* child) {
    // Children without an enabled element, or with a negative minimum, may shrink to nothing.
    Vector2 size{0, 0};
    if (auto* e = ElementOf(child); e && e->enabled()) {
        if (e->minWidth >= 0) size.x = e->minWidth;
        if (e->minHeight >= 0) size.y = e->minHeight;
    }
    return size;
}

Vector2 LayoutGroup::FlexibleSizeOf(const RectTransform* child) {
    // Zero means the child asks for no share of the spare room.
    Vector2 size{0, 0};
    if (auto* e = ElementOf(child); e && e->enabled()) {
        if (e->flexibleWidth >= 0) size.x = e->flexibleWidth;
        if (e->flexibleHeight >= 0) size.y = e->flexibleHeight;
    }
    return size;
}

void LayoutGroup::Place(RectTransform* child, Vector2 pos, Vector2 size) {
    Vector2 pivot = child->pivot();
    // Both anchors go to the parent's upper-left corner, which makes the size delta the plain size
    // and lets the position count from there.
    child->SetAnchors({0, 1}, {0, 1});
    child->SetSizeDelta(size);
    // The anchored position is that of the pivot, with y up. For pos (10, 20), size (100, 40) and
    // a centred pivot it is (60, -40).
    child->SetAnchoredPosition({pos.x + pivot.x * size.x, -(pos.y + (1 - pivot.y) * size.y)});
}

Vector2 LayoutGroup::AlignmentFraction() const {
    int a = static_cast<int>(childAlignment);
    // Needs alignments numbered row by row from the upper left: 7 gives (0.5, 1), the middle of
    // the bottom.
    return {float(a % 3) * 0.5f, float(a / 3) * 0.5f};
}

// ---- rows and columns ------------------------------------------------------

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    auto children = LayoutChildren();
    float along = 0, across = 0;
    for (auto* c : children) {
        Vector2 p = PreferredSizeOf(c);
        along += vertical_ ? p.y : p.x;
        // Lengths add up along the axis, but across it the largest child decides.
        across = std::max(across, vertical_ ? p.x : p.y);
    }
    // The test keeps the unsigned size() - 1 from wrapping round when there are no children.
    if (children.size() > 1) along += spacing * float(children.size() - 1);
    float padAlong = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
    float padAcross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
    return vertical_ ? Vector2{across + padAcross, along + padAlong}
                     : Vector2{along + padAlong, across + padAcross};
}

void HorizontalOrVerticalLayoutGroup::Arrange(const Rect& own) {
    auto children = LayoutChildren();
    // Also keeps the unsigned size() - 1 below from wrapping round.
    if (children.empty()) return;
    const bool controlAlong = vertical_ ? childControlHeight : childControlWidth;
    const bool controlAcross = vertical_ ? childControlWidth : childControlHeight;
    const bool expandAlong = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool expandAcross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    const float availAlong = vertical_ ? own.height - padding.top - padding.bottom
                                       : own.width - padding.left - padding.right;
    const float availAcross = vertical_ ? own.width - padding.left - padding.right
                                        : own.height - padding.top - padding.bottom;
    auto along = [&](Vector2 v) { return vertical_ ? v.y : v.x; };
    auto across = [&](Vector2 v) { return vertical_ ? v.x : v.y; };

    // Sizes along the axis: preferred (or own), then the spare room shared
    // by flexibility (or evenly when forced to expand).
    std::vector<float> sizes;
    sizes.reserve(children.size());
    float total = spacing * float(children.size() - 1), flexTotal = 0;
    for (auto* c : children) {
        float s = controlAlong ? along(PreferredSizeOf(c, own)) : along(c->SizeIn(own));
        sizes.push_back(s);
        total += s;
        float flex = along(FlexibleSizeOf(c));
        // Forced expansion gives each child a share of at least 1, while a larger flexibility
        // keeps its weight.
        if (controlAlong && expandAlong) flex = std::max(flex, 1.0f);
        flexTotal += controlAlong ? flex : 0;
    }
    float spare = availAlong - total;
    // flexTotal stays 0 unless the group controls sizes along the axis, so uncontrolled children
    // are not stretched here.
    if (spare > 0 && flexTotal > 0) {
        for (size_t i = 0; i < children.size(); ++i) {
            float flex = along(FlexibleSizeOf(children[i]));
            if (expandAlong) flex = std::max(flex, 1.0f);
            // With 300 available, children of 50 and 100 and a spacing of 10, 140 is spare.
            // Flexibilities 1 and 3 add 35 and 105, giving 85 and 205, which fill the 300 with the
            // gap.
            sizes[i] += spare * flex / flexTotal;
        }
        total = availAlong;
    } else if (spare < 0 && controlAlong) {
        // Too little room: shrink toward the minimum sizes, evenly.
        float minTotal = spacing * float(children.size() - 1);
        for (auto* c : children) minTotal += along(MinSizeOf(c));
        float squeeze = total - minTotal;
        // k is the share of the room above the minimums that can be kept. With 200 available, no
        // spacing, sizes 180 and 120 and minimums 60 and 40, k = 100 / 200 = 0.5 and the sizes
        // become 120 and 80. If even the minimums do not fit, k is 0 and the children overflow.
        float k = squeeze > 0 ? std::clamp((availAlong - minTotal) / squeeze, 0.0f, 1.0f) : 0.0f;
        total = minTotal;
        for (size_t i = 0; i < children.size(); ++i) {
            float mn = along(MinSizeOf(children[i]));
            sizes[i] = mn + (sizes[i] - mn) * k;
            // minTotal already holds the gaps and minimums, so only the part above each minimum is
            // added.
            total += sizes[i] - mn;
        }
    }
    Vector2 align = AlignmentFraction();
    // Leftover room is split by the alignment. When the children overflow it is negative, so a
    // centred row sticks out equally at both ends.
    float cursor = (vertical_ ? padding.top : padding.left) +
                   (availAlong - total) * (vertical_ ? align.y : align.x);
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* c = children[i];
        float crossSize = across(c->SizeIn(own));
        // Without control across the axis the child keeps its own size, even if that is larger
        // than the room.
        if (controlAcross)
            crossSize =
                expandAcross ? availAcross : std::min(across(PreferredSizeOf(c, own)), availAcross);
        float crossPos = (vertical_ ? padding.left : padding.top) +
                         (availAcross - crossSize) * (vertical_ ? align.x : align.y);
        if (vertical_)
            Place(c, {crossPos, cursor}, {crossSize, sizes[i]});
        else
            Place(c, {cursor, crossPos}, {sizes[i], crossSize});
        cursor += sizes[i] + spacing;
    }
}

// ---- grid -----------------------------------------------------------------

void GridLayoutGroup::CellGrid(int count, Vector2 available, int& columns, int& rows) const {
    columns = rows = 0;
    if (count <= 0) return;
    auto fit = [](float room, float cell, float gap) {
        // n cells need n * cell + (n - 1) * gap, hence the gap added to the room: 320 with cells
        // of 100 and gaps of 10 gives 330 / 110 = 3. The small term keeps rounding errors from
        // losing a cell that fits exactly, and the lower bounds prevent a zero divisor and a zero
        // count.
        return std::max(1, int(std::floor((room + gap + 1e-3f) / std::max(1e-3f, cell + gap))));
    };
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = std::max(1, constraintCount);
            // Rounds up, so a partly filled last row counts: 7 children in 3 columns need 9 / 3 =
            // 3 rows.
            rows = (count + columns - 1) / columns;
            break;
        case Constraint::FixedRowCount:
            rows = std::max(1, constraintCount);
            columns = (count + rows - 1) / rows;
            break;
        case Constraint::Flexible:
            if (startAxis == Axis::Horizontal) {
                // Capped by the count, so a few children in a wide group form a block without
                // empty columns and are aligned by the cells they fill.
                columns = std::min(count, fit(available.x, cellSize.x, spacing.x));
                rows = (count + columns - 1) / columns;
            } else {
                rows = std::min(count, fit(available.y, cellSize.y, spacing.y));
                columns = (count + rows - 1) / rows;
            }
            break;
    }
}

Vector2 GridLayoutGroup::PreferredSize() const {
    int n = int(LayoutChildren().size());
    int columns = 0, rows = 0;
    // A flexible grid wraps at its own current width (or height).
    Rect own = gameObject()->GetComponent<RectTransform>()->rect();
    Vector2 available{own.width - padding.left - padding.right,
                      own.height - padding.top - padding.bottom};
    CellGrid(n, available, columns, rows);
    // The max keeps an empty grid from subtracting a gap; only the padding is left then.
    float w = columns * cellSize.x + std::max(0, columns - 1) * spacing.x;
    float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void GridLayoutGroup::Arrange(const Rect& own) {
    auto children = LayoutChildren();
    Vector2 available{own.width - padding.left - padding.right,
                      own.height - padding.top - padding.bottom};
    int columns = 0, rows = 0;
    CellGrid(int(children.size()), available, columns, rows);
    // Zero columns means no children.
    if (columns == 0) return;
    float blockW = columns * cellSize.x + (columns - 1) * spacing.x;
    float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
    Vector2 align = AlignmentFraction();
    // The block is aligned as a whole, with its empty cells, so an unfilled last row is not
    // centred by itself.
    float x0 = padding.left + (available.x - blockW) * align.x;
    float y0 = padding.top + (available.y - blockH) * align.y;
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (size_t i = 0; i < children.size(); ++i) {
        int col, row;
        if (startAxis == Axis::Horizontal) {
            // With 3 columns, child 3 gets column 0 of row 1; starting from the right turns that
            // into column 2.
            col = int(i) % columns;
            row = int(i) / columns;
        } else {
            row = int(i) % rows;
            col = int(i) / rows;
        }
        // Mirroring after the count leaves the filling order alone and only changes the corner it
        // starts from.
        if (fromRight) col = columns - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        Place(children[i],
              {x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y)}, cellSize);
    }
}

// ---- immediate rebuild ----------------------------------------------------

namespace {
void RebuildTree(GameObject* obj) {
    auto* rt = obj->GetComponent<RectTransform>();
    // An object without a RectTransform ends the descent, so nothing below it is rebuilt.
    if (!rt) return;
    // Has to come before the children are visited: it sets their sizes, which their own groups
    // then read through rect().
    if (auto* g = GroupOf(rt)) g->Arrange(rt->rect());
    rt->SyncTransform();
    for (auto& child : obj->children())
        if (child->activeSelf()) RebuildTree(child.get());
}
}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    // A null root is ignored. The root's own active flag is not checked, unlike that of the
    // objects below it.
    if (root) RebuildTree(root->gameObject());
}

}  // namespace engine
