/*
 * Sizes and places the children of row, column and grid groups. Each axis takes two steps:
 * CalculateLayoutInput reports what the group needs, then SetLayout shares out the size the group
 * really got. Rows and columns keep the totals of the first step for the second, so the order
 * matters. Width has to be settled before height, because a grid without a fixed count derives its
 * rows from its current width. Positions run from the left or top edge, and SetChildAlongAxis
 * turns them into anchored positions.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

namespace {

float Preferred(const LayoutSizes& s) {
    // A preferred size below the minimum is raised to it, so sharing out space never runs
    // backwards.
    return std::max(s.min, s.preferred);
}

}  // namespace

// Gives the distance from the left or top edge at which a block of content starts. With 300
// available, content of 200 and padding of 10 on each side, the surplus is 80; centred, the block
// starts at 10 + 40 = 50. When the content is too large the surplus is negative, and a centred
// block sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding,
                               const RectTransform& self) const {
    const float required =
        requiredWithoutPadding + (axis == 0 ? padding.Horizontal() : padding.Vertical());
    const float available = detail::Axis(self.Rect().Size(), axis);
    const float surplus = available - required;
    const float alignment =
        axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
    return (axis == 0 ? padding.left : padding.top) + surplus * alignment;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    // Both anchors sit at the parent's top-left corner, so the size delta is the child's size and
    // offsets count from that corner. This is set for both axes even though one is being placed.
    child.SetAnchors({0, 1}, {0, 1});
    if (size >= 0) {
        Vec2 delta = child.SizeDelta();
        // A negative size means the child keeps the size it has, which is then read back for the
        // pivot offset.
        detail::Axis(delta, axis) = size;
        child.SetSizeDelta(delta);
    } else {
        size = detail::Axis(child.SizeDelta(), axis);
    }
    Vec2 anchored = child.AnchoredPosition();
    const float pivot = detail::Axis(child.Pivot(), axis);
    // The anchored position is that of the pivot, and y grows upwards while layout positions grow
    // downwards. Position 20, size 50 and pivot 0.5 give 45 across, or -45 down.
    detail::Axis(anchored, axis) =
        axis == 0 ? position + size * pivot : -position - size * (1 - pivot);
    child.SetAnchoredPosition(anchored);
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const LayoutChild& child, int axis, float& min,
                                                 float& preferred, float& flexible) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (control) {
        min = child.sizes[axis].min;
        preferred = Preferred(child.sizes[axis]);
        flexible = child.sizes[axis].flexible;
    } else {
        // A child whose size is not controlled counts with its present size as both minimum and
        // preferred, so it neither shrinks nor grows.
        min = detail::Axis(child.rect->SizeDelta(), axis);
        preferred = min;
        flexible = 0;
    }
    // Forced expansion guarantees at least one share of the surplus; a larger wish of the child's
    // own is kept.
    if (expand)
        flexible = std::max(flexible, 1.0f);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(
    int axis, std::span<const LayoutChild> children, const RectTransform& /*self*/) {
    const float pad = axis == 0 ? padding.Horizontal() : padding.Vertical();
    LayoutSizes total{pad, pad, 0};
    // True when the axis runs across the stacking direction: the width of a column or the height
    // of a row. Across, the largest child decides; along, the sizes add up.
    const bool alongOther = vertical_ != (axis == 1);
    for (const LayoutChild& c : children) {
        float min, preferred, flexible;
        ChildSizes(c, axis, min, preferred, flexible);
        if (alongOther) {
            total.min = std::max(min + pad, total.min);
            total.preferred = std::max(preferred + pad, total.preferred);
            total.flexible = std::max(flexible, total.flexible);
        } else {
            total.min += min + spacing;
            total.preferred += preferred + spacing;
            total.flexible += flexible;
        }
    }
    if (!alongOther && !children.empty()) {
        // The loop added a gap after every child, so the last is taken back. Children of 50 and 30
        // with spacing 10 and padding 20 in total need 20 + 60 + 40 - 10 = 110.
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    // Kept for SetLayout, which reads these totals instead of summing again and so needs this call
    // first for the same axis and children.
    totals_[axis] = total;
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis, std::span<const LayoutChild> children,
                                                const RectTransform& self) {
    const float size = detail::Axis(self.Rect().Size(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment =
        axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
    const bool alongOther = vertical_ != (axis == 1);
    const float pad = axis == 0 ? padding.Horizontal() : padding.Vertical();
    const float inner = size - pad;
    const LayoutSizes& total = totals_[axis];

    if (alongOther) {
        for (const LayoutChild& c : children) {
            float min, preferred, flexible;
            ChildSizes(c, axis, min, preferred, flexible);
            const float upper = flexible > 0 ? size : preferred;
            // A flexible child fills the inner size, others stop at their preferred size. With 180
            // inside, minimum 20 and preferred 100, the slot is 100, or 180 when flexible. The
            // inner max keeps the upper bound from falling below the minimum, which std::clamp
            // does not allow.
            const float required = std::clamp(inner, min, std::max(min, upper));
            const float start = StartOffset(axis, required, self);
            if (control) {
                SetChildAlongAxis(*c.rect, axis, start, required);
            } else {
                // The child keeps its own size and is aligned within its slot: 100 wide in a slot
                // of 180, centred, it moves by 40.
                const float offset =
                    (required - detail::Axis(c.rect->SizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*c.rect, axis, start + offset, -1);
            }
        }
        return;
    }

    float position = axis == 0 ? padding.left : padding.top;
    float perFlexible = 0;
    const float surplus = size - total.preferred;
    // Space beyond the preferred total either moves the whole block by the alignment, when no
    // child is flexible, or is divided per flexible share. The padding is taken off the total
    // because StartOffset adds it again.
    if (surplus > 0) {
        if (total.flexible == 0)
            position = StartOffset(axis, total.preferred - pad, self);
        else if (total.flexible > 0)
            perFlexible = surplus / total.flexible;
    }
    float minToPreferred = 0;
    // How far the children can grow from minimum to preferred: a size of 150 between totals of 100
    // and 200 gives 0.5, so each gets half of its own difference. Equal totals are skipped to
    // avoid dividing by zero.
    if (total.min != total.preferred)
        minToPreferred = Clamp01((size - total.min) / (total.preferred - total.min));
    for (const LayoutChild& c : children) {
        float min, preferred, flexible;
        ChildSizes(c, axis, min, preferred, flexible);
        // At most one of the two growth terms is partial: surplus is shared only once every child
        // has its preferred size. A surplus of 90 over flexible values 1 and 2 adds 30 and 60.
        const float childSize = min + (preferred - min) * minToPreferred + flexible * perFlexible;
        if (control) {
            SetChildAlongAxis(*c.rect, axis, position, childSize);
        } else {
            const float offset = (childSize - detail::Axis(c.rect->SizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*c.rect, axis, position + offset, -1);
        }
        // Advances by the slot and not by the child's own size, so uncontrolled children keep to
        // their slots too.
        position += childSize + spacing;
    }
}

void GridLayoutGroup::CellCounts(int count, const RectTransform& self, int& columns,
                                 int& rows) const {
    const int fixed = std::max(constraintCount, 1);
    columns = 1;
    rows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        columns = fixed;
        // Rounds up so that a partly filled row counts: 7 children in 3 columns take 3 rows.
        if (count > columns)
            rows = count / columns + (count % columns > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = fixed;
        if (count > rows)
            columns = count / rows + (count % rows > 0 ? 1 : 0);
    } else {
        const Vec2 size = self.Rect().Size();
        auto fit = [](float space, float pad, float cell, float gap) {
            if (cell + gap <= 0)
                return std::numeric_limits<int>::max();
            // The last cell has no gap after it, so one gap is added to the space before dividing.
            // With space 320, padding 20, cell 90 and gap 10 that is 310 / 100, so 3 cells. The
            // small extra keeps rounding from losing a cell that fits exactly, and at least one
            // cell is always given.
            return std::max(
                1, static_cast<int>(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
        };
        columns = fit(size.x, padding.Horizontal(), cellSize.x, spacing.x);
        rows = fit(size.y, padding.Vertical(), cellSize.y, spacing.y);
    }
}

LayoutSizes GridLayoutGroup::CalculateLayoutInput(int axis, std::span<const LayoutChild> children,
                                                  const RectTransform& self) {
    const int n = static_cast<int>(children.size());
    const int fixed = std::max(constraintCount, 1);
    int minCells = 1, preferredCells = 1;
    if (axis == 0) {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = preferredCells = fixed;
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = preferredCells = (n + fixed - 1) / fixed;
        } else {
            minCells = 1;
            // Without a constraint the grid can shrink to one column but prefers a roughly square
            // shape: 7 children ask for 3 columns.
            preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        LayoutSizes s;
        s.min = padding.Horizontal() + (cellSize.x + spacing.x) * static_cast<float>(minCells) -
                spacing.x;
        s.preferred = padding.Horizontal() +
                      (cellSize.x + spacing.x) * static_cast<float>(preferredCells) - spacing.x;
        return s;
    }
    if (constraint == Constraint::FixedColumnCount) {
        minCells = (n + fixed - 1) / fixed;
    } else if (constraint == Constraint::FixedRowCount) {
        minCells = fixed;
    } else {
        int columns, rows;
        // Uses the group's present width, so the height asked for is right only after the width
        // has been set.
        CellCounts(n, self, columns, rows);
        minCells = (n + columns - 1) / std::max(columns, 1);
    }
    LayoutSizes s;
    s.min = s.preferred =
        padding.Vertical() + (cellSize.y + spacing.y) * static_cast<float>(minCells) - spacing.y;
    return s;
}

void GridLayoutGroup::SetLayout(int axis, std::span<const LayoutChild> children,
                                const RectTransform& self) {
    if (axis == 0) {
        // Sizes first; the positions need both axes and come with the heights.
        for (const LayoutChild& c : children) {
            c.rect->SetAnchors({0, 1}, {0, 1});
            c.rect->SetSizeDelta({cellSize.x, c.rect->SizeDelta().y});
        }
        return;
    }
    const int n = static_cast<int>(children.size());
    // An empty grid must leave here, because the clamps below need an upper bound of at least 1.
    if (n == 0)
        return;
    int columns, rows;
    CellCounts(n, self, columns, rows);
    const int perRow = std::max(columns, 1);
    // Counts only the columns and rows in use, so that alignment centres what is there: 2 children
    // with room for 5 columns are aligned as a block of 2.
    const int shownColumns = std::clamp(columns, 1, n);
    const int shownRows = std::clamp(rows, 1, (n + perRow - 1) / perRow);
    const Vec2 required{
        static_cast<float>(shownColumns) * cellSize.x +
            static_cast<float>(shownColumns - 1) * spacing.x,
        static_cast<float>(shownRows) * cellSize.y + static_cast<float>(shownRows - 1) * spacing.y};
    const Vec2 start{StartOffset(0, required.x, self), StartOffset(1, required.y, self)};
    for (int i = 0; i < n; ++i) {
        // Cells fill row by row from the top-left: with 3 per row, child 5 lands in column 2 of
        // row 1.
        const int column = i % perRow;
        const int row = i / perRow;
        RectTransform& r = *children[static_cast<std::size_t>(i)].rect;
        SetChildAlongAxis(r, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(column),
                          cellSize.x);
        SetChildAlongAxis(r, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(row),
                          cellSize.y);
    }
}

namespace LayoutRebuilder {

// The rectangle is not consulted: the current interface system updates its layout as a whole call,
// and without a current system nothing happens.
void ForceRebuildLayoutImmediate(RectTransform& /*rect*/) {
    if (UiSystem* ui = UiSystem::Current())
        ui->UpdateLayout();
}

}  // namespace LayoutRebuilder

}  // namespace eng
