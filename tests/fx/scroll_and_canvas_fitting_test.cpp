/*
 * Checks two kinds of interface fitting by comparing positions and sizes with values worked out by
 * hand. The scroll tests build a list of evenly spaced elements, place its content and ask
 * ScrollToIndex for one element; the content should move by the least amount that leaves the
 * margin around it. The canvas tests pair a world-space canvas with a main camera, run a frame and
 * compare the canvas with the visible area. There the canvas is made before the camera, so the
 * result must not depend on creation order.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "fx/camera_adjuster.hpp"
#include "fx/canvas_adjuster.hpp"
#include "fx/scroll_rect_helpers.hpp"
#include "tests/fx/effects_fixture.hpp"

namespace vindle::test {
namespace {

using eng::Vec2;

// --- bringing a list's element into view --------------------------------------------------------

constexpr float kMargin = ScrollRectHelpers::kMargin;

class ScrollToIndexTest : public EffectsTest {
protected:
    /// A list of `count` elements 100 units long, `step` apart, in a view 500 wide (horizontal)
    /// or 400 tall (vertical). Horizontal lists grow right from the view's left edge, vertical
    /// ones down from its top.
    eng::ScrollRect& List(bool horizontal, int count, float step) {
        eng::SceneObject& canvas = eng::CreateUiObject("Canvas");
        canvas.AddComponent<eng::Canvas>();
        eng::SceneObject& view = eng::CreateUiObject("View", &canvas.GetTransform());
        auto& viewRect = *view.GetComponent<eng::RectTransform>();
        viewRect.SetSizeDelta(horizontal ? Vec2{500, 100} : Vec2{300, 400});
        eng::SceneObject& list = eng::CreateUiObject("Content", &view.GetTransform());
        auto& content = *list.GetComponent<eng::RectTransform>();
        // Used as both anchor and pivot, for the content and its rows: the middle of the left
        // edge, or the middle of the top edge. An anchored position of zero then puts an element's
        // leading edge on its parent's, which keeps the expected values simple.
        const Vec2 hang = horizontal ? Vec2{0, 0.5f} : Vec2{0.5f, 1};
        content.SetAnchors(hang, hang);
        content.SetPivot(hang);
        // The length counts a full step per element, so it includes the gap after the last one: 10
        // elements at 120 give 1200.
        content.SetSizeDelta(horizontal ? Vec2{step * static_cast<float>(count), 100}
                                        : Vec2{300, step * static_cast<float>(count)});
        content.SetAnchoredPosition({0, 0});
        for (int i = 0; i < count; ++i) {
            eng::SceneObject& row =
                eng::CreateUiObject("Row" + std::to_string(i), &list.GetTransform());
            auto& r = *row.GetComponent<eng::RectTransform>();
            r.SetAnchors(hang, hang);
            r.SetPivot(hang);
            r.SetSizeDelta(horizontal ? Vec2{100, 100} : Vec2{300, 100});
            const float at = step * static_cast<float>(i);
            // Interface y points up, so rows further down the list have more negative positions.
            r.SetAnchoredPosition(horizontal ? Vec2{at, 0} : Vec2{0, -at});
        }
        auto& scroll = view.AddComponent<eng::ScrollRect>();
        // The scroll view is given its content only after the rows exist and are placed.
        scroll.content = &content;
        scroll.viewport = &viewRect;
        scroll.horizontal = horizontal;
        scroll.vertical = !horizontal;
        // Positions beyond the ends of the list must hold. The case at the start expects x = 50,
        // which leaves a gap before the first element that a clamped view could pull back.
        scroll.movementType = eng::ScrollRect::MovementType::Unrestricted;
        return scroll;
    }
    static Vec2 ContentAt(const eng::ScrollRect& scroll) {
        return scroll.content->AnchoredPosition();
    }
};

TEST_F(ScrollToIndexTest, AHorizontalListMovesJustEnoughToShowTheElementWithItsMargin) {
    struct Case {
        const char* name;
        float contentX;
        int index;
        float expectedX;
    };
    // Elements at 0, 120, 240, ...; the view shows content x from -contentX to 500 - contentX.
    const Case cases[] = {
        {"its left edge 20 left of the view: right by 70", -260, 2, -190},
        {"wholly in view with room: left alone", -260, 3, -260},
        {"past the right edge: left until 50 spare", -260, 7, -490},
        {"at the start", -600, 0, 50},
    };
    // With the content at -260 the view shows 260 to 760. Element 2 starts at 240 and needs 190
    // visible, so x becomes -190. Element 3 with its margin spans 310 to 510 and already fits.
    // Element 7 ends at 940 and needs 990 visible, so x is 500 - 990 = -490.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ScrollRect& scroll = List(true, 10, 120);
        scroll.content->SetAnchoredPosition({c.contentX, 0});
        ScrollRectHelpers::ScrollToIndex(scroll, c.index);
        EXPECT_FLOAT_EQ(ContentAt(scroll).x, c.expectedX);
        // Scrolling a horizontal list must leave the other axis alone.
        EXPECT_EQ(ContentAt(scroll).y, 0);
    }
}

TEST_F(ScrollToIndexTest, AVerticalListShowsTheWholeRowWithItsMarginWhicheverWayItMoves) {
    struct Case {
        const char* name;
        float contentY;
        int index;
        float expectedY;
    };
    // Rows 100 tall at 0, -150, -300, ...; the view shows content y from -contentY down 400.
    const Case cases[] = {
        {"above the view: down until 50 spare above it", 600, 2, 250},
        {"below the view: up until 50 spare below it", 0, 4, 350},
        {"wholly in view with room: left alone", 0, 1, 0},
    };
    // With the content at 600 the view shows -600 down to -1000. Row 2 has its top at -300 and
    // needs -250 visible, so y becomes 250. Row 4 ends at -700 and needs -750 visible at the
    // bottom, so y is 750 - 400 = 350.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ScrollRect& scroll = List(false, 10, 150);
        scroll.content->SetAnchoredPosition({0, c.contentY});
        ScrollRectHelpers::ScrollToIndex(scroll, c.index);
        const float y = ContentAt(scroll).y;
        EXPECT_FLOAT_EQ(y, c.expectedY);
        EXPECT_EQ(ContentAt(scroll).x, 0);
        // The row lies wholly inside the view, 50 spare at least on both sides.
        const float top = -150.0f * static_cast<float>(c.index);
        // The view's top edge lies at -y in content coordinates and its bottom edge 400 below
        // that. Rows are 100 tall, so both ends of the row are checked with the margin added,
        // whichever way the list moved.
        EXPECT_LE(top + kMargin, -y + 1e-3f);
        EXPECT_GE(top - 100 - kMargin, -y - 400 - 1e-3f);
    }
}

TEST_F(ScrollToIndexTest, WhatCannotScrollOrHasNoSuchElementStaysWhereItIs) {
    eng::ScrollRect& fixed = List(true, 5, 120);
    // List already turned vertical scrolling off for a horizontal list, so clearing this leaves no
    // direction at all.
    fixed.horizontal = false;
    fixed.content->SetAnchoredPosition({-300, 0});
    // Element 0 is out of view at -300, so a list that could scroll would have moved to show it.
    ScrollRectHelpers::ScrollToIndex(fixed, 0);
    EXPECT_EQ(ContentAt(fixed), (Vec2{-300, 0})) << "a view that scrolls neither way";

    eng::ScrollRect& list = List(true, 5, 120);
    list.content->SetAnchoredPosition({-300, 0});
    // One below the first index and one past the last, for five children. Both are refused with an
    // error, which makes the count of two below.
    for (int index : {-1, 5}) {
        ScrollRectHelpers::ScrollToIndex(list, index);
        EXPECT_EQ(ContentAt(list), (Vec2{-300, 0})) << index;
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "among its 5 children"), 2);

    // Missing content has to be reported before any child is looked up.
    list.content = nullptr;
    ScrollRectHelpers::ScrollToIndex(list, 0);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "has no content"), 1);
}

// --- fitting a world canvas to the view ---------------------------------------------------------

class CanvasAdjusterTest : public EffectsTest {
protected:
    // Makes a camera tagged as the main one. It is activated last so that, when fitted is set, the
    // adjuster starts from the given size.
    eng::Camera& MainCamera(float size, bool fitted) {
        eng::SceneObject& view = Object("MainCamera");
        view.SetTag("MainCamera");
        view.SetActive(false);
        auto& camera = view.AddComponent<eng::Camera>();
        camera.SetOrthographicSize(size);
        if (fitted)
            view.AddComponent<CameraAdjuster>();
        view.SetActive(true);
        return camera;
    }
    // Returns the rectangle of a world-space canvas carrying the adjuster. It needs no camera yet;
    // the fit is checked only after a frame has run.
    eng::RectTransform& WorldCanvas() {
        eng::SceneObject& o = eng::CreateUiObject("WorldCanvas");
        o.AddComponent<eng::Canvas>().SetRenderMode(eng::RenderMode::WorldSpace);
        o.AddComponent<CanvasAdjuster>();
        return *o.GetComponent<eng::RectTransform>();
    }
};

TEST_F(CanvasAdjusterTest, TheCanvasIsHalfTheViewAcrossAndTheWholeViewUpOnEveryScreen) {
    struct Case {
        const char* name;
        int width, height;
        bool cameraFitted;
        float size;  // of the camera the canvas sees
    };
    const Case cases[] = {
        {"upright phone", 1080, 1920, false, 13.5f},
        {"landscape", 1920, 1080, false, 13.5f},
        {"very tall phone", 1080, 2640, false, 13.5f},
        // 27 x 720 / 2400 is 8.1 across: the camera widens to 12 before the canvas fits.
        {"very tall narrow phone, camera fitted", 720, 2400, true, 12.0f / 720 * 2400 * 0.5f},
        {"square", 1000, 1000, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Screen::SetSize(c.width, c.height);
        // The canvas is made first: it still fits to the camera as fitted.
        eng::RectTransform& canvas = WorldCanvas();
        // The size in the table is the one expected after fitting, so a fitted camera starts from
        // 13.5 instead. In that case it ends at 20, the view is 12 by 40 and the canvas 6 by 40.
        eng::Camera& camera = MainCamera(c.cameraFitted ? 13.5f : c.size, c.cameraFitted);
        Frames(1);
        // Confirms the camera's own size first, so that a wrong camera fit is not mistaken for a
        // wrong canvas.
        ASSERT_FLOAT_EQ(camera.OrthographicSize(), c.size);
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        EXPECT_FLOAT_EQ(canvas.Rect().width, c.size * aspect);
        EXPECT_FLOAT_EQ(canvas.Rect().height, 2 * c.size);
        EXPECT_FLOAT_EQ(canvas.Rect().width * 2,
                        2 * camera.OrthographicSize() * eng::Camera::Aspect())
            << "half the visible width";
        // Both are removed and a frame is run, so that the next case does not start with two
        // cameras tagged as the main one.
        eng::Destroy(canvas.GetSceneObject());
        eng::Destroy(camera.GetSceneObject());
        Frames(1);
    }
}

TEST_F(CanvasAdjusterTest, WithoutACameraOrARectangleItSaysSoAndLeavesTheCanvas) {
    eng::RectTransform& canvas = WorldCanvas();
    // A size that no fit would produce by chance, to show that the rectangle was left as it was.
    canvas.SetSizeDelta({10, 20});
    Frames(1);
    EXPECT_EQ(canvas.Rect().width, 10);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no main camera to fit to"), 1);

    // A main camera now exists, so the missing rectangle is the only thing left for the plain
    // object to report.
    MainCamera(5, false);
    Object("Plain").AddComponent<CanvasAdjuster>();
    Frames(1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no interface rectangle to size"), 1);
}

}  // namespace
}  // namespace vindle::test
