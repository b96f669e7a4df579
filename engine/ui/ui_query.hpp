#pragma once
// Interface elements found and described by path, for touch scripts that press them and for
// dumps of what is on screen.
//
// An element's path is the names from its root canvas's object down to it
// ("Hub/Home/PlayButton"). A path asked for may leave out leading names ("Home/PlayButton",
// "PlayButton") as long as it then names one element only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {

class UiSystem;

/// The names from the root canvas's object down to the element, '/' between them.
std::string UiPath(const RectTransform& rect);

struct UiElementInfo {
    std::string path;
    /// Pixels from the bottom-left of the screen.
    UiRect screenRect;
    /// Its own text; "" when it has none.
    std::string text;
    /// A press at its centre would reach it now (see FindPressPoint).
    bool interactable = false;
};

/// Every element shown this frame, in draw order (layout brought up to date first).
std::vector<UiElementInfo> DescribeShownElements(UiSystem& ui);

struct UiPressPoint {
    bool ok = false;
    /// The screen point to touch: the centre of its screen rectangle.
    Vec2 point;
    /// Why it cannot be pressed, naming it: no such element, more than one, hidden, disabled
    /// (its control or a canvas group above it, or no interface input at all), blocked (its
    /// canvas takes no touches, or something else is hit at its centre), off screen.
    std::string error;
};

/// Where a touch presses the element at `path` now, or why no touch can.
UiPressPoint FindPressPoint(UiSystem& ui, std::string_view path);

}  // namespace eng
