#pragma once
// Automatic layout, recomputed by the interface system every frame before touches and before
// drawing (and on demand by LayoutRebuilder::ForceRebuildLayoutImmediate):
//
// 1. widths: each element's minimum, preferred and flexible width, children first (texts and
//    images have their own; a layout group sums or stacks its children's);
// 2. size fitters then layout groups set widths and x positions, parents first;
// 3. heights the same way (a wrapped text's height follows the width it was given);
// 4. every element's transform follows its rectangle.
//
// A layout group arranges its active children: it sets their anchors to its top-left corner,
// their anchored positions and, where it controls their size, their size deltas. With
// childControl off a child keeps its own size along that axis; with childForceExpand the
// spare room is shared out (to the children's cells, or to their sizes when controlled).

#include <cstdint>
#include <span>

#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;

    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

/// A child of a layout group as the interface system hands it over.
struct LayoutChild {
    RectTransform* rect = nullptr;
    LayoutSizes sizes[2];
};

class LayoutGroup : public UIBehaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    /// Its own sizes along `axis` (0 width, 1 height) from its children's.
    virtual LayoutSizes CalculateLayoutInput(int axis, std::span<const LayoutChild> children,
                                             const RectTransform& self) = 0;
    /// Places the children along `axis`.
    virtual void SetLayout(int axis, std::span<const LayoutChild> children,
                           const RectTransform& self) = 0;

protected:
    LayoutGroup() = default;
    /// Where the children's block starts along `axis` so that it is aligned in the rectangle.
    float StartOffset(int axis, float requiredWithoutPadding, const RectTransform& self) const;
    /// Puts a child at `position` from the top-left corner along `axis`; with size >= 0 sets
    /// its size too.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    LayoutSizes CalculateLayoutInput(int axis, std::span<const LayoutChild> children,
                                     const RectTransform& self) override;
    void SetLayout(int axis, std::span<const LayoutChild> children,
                   const RectTransform& self) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    void ChildSizes(const LayoutChild& child, int axis, float& min, float& preferred,
                    float& flexible) const;

    bool vertical_;
    LayoutSizes totals_[2];
};

/// Children side by side, left to right.
class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

/// Children one under the other, top to bottom.
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Children in cells of one size, row by row from the upper left.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    /// Columns or rows for the fixed constraints; at least 1.
    int constraintCount = 2;

    LayoutSizes CalculateLayoutInput(int axis, std::span<const LayoutChild> children,
                                     const RectTransform& self) override;
    void SetLayout(int axis, std::span<const LayoutChild> children,
                   const RectTransform& self) override;

private:
    void CellCounts(int count, const RectTransform& self, int& columns, int& rows) const;
};

/// Sizes its own rectangle to its content's minimum or preferred size (the sizes of the
/// graphic and layout group on its object).
class ContentSizeFitter final : public UIBehaviour {
public:
    enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

namespace LayoutRebuilder {
/// Brings the layout of every canvas (the one of `rect` among them) up to date now, so values
/// read right after reflect changes just made.
void ForceRebuildLayoutImmediate(RectTransform& rect);
}  // namespace LayoutRebuilder

}  // namespace eng
