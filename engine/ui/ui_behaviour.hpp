#pragma once
// UIBehaviour: the base of the interface layer's components. Making or freeing one tells the
// interface system that its flattened copy of the canvases must be made again; so does any
// re-parenting or re-ordering of transforms (Transform::HierarchyVersion).

#include <cstdint>

#include "engine/scene/component.hpp"

namespace eng {

class UIBehaviour : public Component {
public:
    ~UIBehaviour() override;

protected:
    UIBehaviour();
};

/// Text anchors and child alignments: a row (upper, middle, lower) and a column (left, centre,
/// right).
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// 0 for left, 0.5 for centre, 1 for right.
inline float HorizontalFraction(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// 0 for upper, 0.5 for middle, 1 for lower (measured downwards, as layout groups place).
inline float VerticalFractionFromTop(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

namespace detail {
/// Changes when an interface component is made or freed, or a transform is re-parented or
/// re-ordered.
std::uint64_t UiStructureVersion();
void TouchUiStructure();
/// Changes with the structure, with the screen's size and whenever a value that a rectangle's
/// size depends on changes (anchors, pivot, size delta, canvas scaling).
std::uint64_t UiRectVersion();
void TouchUiRects();
}  // namespace detail

}  // namespace eng
