#pragma once
// Layout groups place their children (the active ones with a rectangle and
// without LayoutElement::ignoreLayout) inside their own rectangle, less the
// padding. The UI system runs every group before its children are drawn or
// hit, top down, each frame; LayoutRebuilder::ForceRebuildLayoutImmediate
// does it at once for code that reads the result straight away.
//
// Children are anchored to the group's upper-left corner and sized by the
// group where it controls their size. A child's preferred size is its
// LayoutElement's, else its own layout group's, else its current size.
#include <vector>

#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/render/text.h"  // TextAnchor

namespace engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Per-child sizes for layout groups; -1 means "not set".
class LayoutElement : public Component {
  public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children inside `own` (the group's rectangle, own space).
    virtual void Arrange(const Rect& own) = 0;
    // The size the children need, padding included.
    virtual Vector2 PreferredSize() const = 0;

    // The children it lays out, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;
    // The preferred, minimum and flexible size of a child (see above).
    static Vector2 PreferredSizeOf(const RectTransform* child);
    // The same, given the rectangle the child sits in (its parent's).
    static Vector2 PreferredSizeOf(const RectTransform* child, const Rect& parent);
    static Vector2 MinSizeOf(const RectTransform* child);
    static Vector2 FlexibleSizeOf(const RectTransform* child);

  protected:
    // Puts a child's rectangle at `pos` (its upper-left corner, measured
    // right and down from the group's upper-left) with `size`.
    static void Place(RectTransform* child, Vector2 pos, Vector2 size);
    // 0, 0.5 or 1 along each axis for the alignment (y: 0 top, 1 bottom).
    Vector2 AlignmentFraction() const;
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    // Size children to their preferred sizes (plus flexible shares) along
    // each axis; when off they keep their own.
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Hand spare room to every child (along the axis) or fill the group
    // (across it); only with child control on.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void Arrange(const Rect& own) override;
    Vector2 PreferredSize() const override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in equal cells, row by row (or column by column).
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void Arrange(const Rect& own) override;
    Vector2 PreferredSize() const override;

    // Columns and rows for `count` children in a rectangle `width` wide
    // (or `height` high for a vertical start axis).
    void CellGrid(int count, Vector2 available, int& columns, int& rows) const;
};

class LayoutRebuilder {
  public:
    // Lays out `root` and everything below it now.
    static void ForceRebuildLayoutImmediate(RectTransform* root);
};

}  // namespace engine
