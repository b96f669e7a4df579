#include <cmath>

#include "engine/ui/scroll_rect.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

// A 400 x 400 viewport in the middle of the screen over content 400 x 2000 whose top starts at
// the viewport's top: content y 0 shows the top, 1600 the bottom.
class ScrollTest : public UiFixture {
protected:
    ScrollTest() {
        auto& view =
            Element("Scroll", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400}});
        view.GetSceneObject().AddComponent<eng::Image>();
        view.GetSceneObject().AddComponent<eng::Mask>();
        scroll = &view.GetSceneObject().AddComponent<eng::ScrollRect>();
        content =
            &Element("Content", &view.GetTransform(), {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 2000}});
        scroll->content = content;
        scroll->viewport = &view;
        scroll->horizontal = false;
        Frame();
    }

    /// Drags from the viewport's centre by `by` over `frames` frames, then lifts.
    void Drag(Vec2 by, int frames) {
        const Vec2 start{540, 960};
        Down(start);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            Move(start + by * (static_cast<float>(i) / static_cast<float>(frames)));
            Frame();
        }
        Up(start + by);
        Frame();
    }

    eng::ScrollRect* scroll = nullptr;
    eng::RectTransform* content = nullptr;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithTheFinger) {
    Down({540, 960});
    Frame();
    Move({540, 1000});
    Frame();
    Move({560, 1300});
    Frame();
    EXPECT_TRUE(scroll->IsDragging());
    ExpectNear(content->AnchoredPosition(), {0, 340});  // vertical only
    Up({560, 1300});
    Frame();
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(ScrollTest, InertiaCarriesOnThenComesToRest) {
    content->SetSizeDelta({0, 20000});  // long enough not to reach its end
    Drag({0, 600}, 6);                  // a quick flick up
    const float released = content->AnchoredPosition().y;
    EXPECT_GT(scroll->Velocity().y, 1000);
    int frames = 0;
    float last = released;
    while (scroll->Velocity().y != 0 && frames < 600) {
        Frame();
        EXPECT_GE(content->AnchoredPosition().y, last);  // it only slows, never turns back
        last = content->AnchoredPosition().y;
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_GT(last, released + 100);
    EXPECT_EQ(scroll->OutOfBounds().y, 0);
    Frame(30);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, last);
}

TEST_F(ScrollTest, ElasticityReturnsItInsideItsBounds) {
    struct Case {
        Vec2 drag;
        float bound;
    };
    for (const Case c : {Case{{0, -300}, 0}, Case{{0, 2200}, 1600}}) {
        Drag(c.drag, 10);
        const float pulled = content->AnchoredPosition().y;
        EXPECT_GT(std::fabs(pulled - c.bound), 20) << c.bound;
        // Pulled past the end it moves less than the finger.
        EXPECT_LT(std::fabs(pulled - c.bound), std::fabs(c.drag.y)) << c.bound;
        Frame(120);
        EXPECT_NEAR(content->AnchoredPosition().y, c.bound, 1e-3f);
        EXPECT_EQ(scroll->OutOfBounds().y, 0);
        EXPECT_EQ(scroll->Velocity().y, 0);
    }
}

TEST_F(ScrollTest, ClampedContentNeverLeavesItsBounds) {
    scroll->movementType = eng::ScrollRect::MovementType::Clamped;
    Drag({0, -300}, 5);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
    Drag({0, 3000}, 5);
    Frame(60);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 1600);
}

TEST_F(ScrollTest, PositionIsReadAndWrittenAndContentSwapped) {
    scroll->SetVerticalNormalizedPosition(0);  // the bottom end
    ExpectNear(content->AnchoredPosition(), {0, 1600});
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-4f);
    scroll->SetContentPosition({50, 400});
    ExpectNear(content->AnchoredPosition(), {0, 400});  // x does not scroll
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.75f, 1e-4f);

    // Swapped for a shorter list, it scrolls that one.
    auto& other =
        Element("Other", &scroll->GetTransform(), {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 500}});
    scroll->content = &other;
    Drag({0, 300}, 5);
    Frame(120);
    ExpectNear(other.AnchoredPosition(), {0, 100});
    ExpectNear(content->AnchoredPosition(), {0, 400});
}

TEST_F(ScrollTest, ADragOnAButtonInsideScrollsWithoutClicking) {
    auto& item = Add<eng::Image>("Item", &content->GetTransform(),
                                 {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {}, {300, 300}});
    auto& button = item.GetSceneObject().AddComponent<eng::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Frame();
    Drag({0, 200}, 4);
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(content->AnchoredPosition().y, 150);
    EXPECT_EQ(button.CurrentState(), eng::SelectionState::Normal);
    // A press stops the coasting.
    Down({540, 900});
    Frame();
    EXPECT_EQ(scroll->Velocity().y, 0);
}

}  // namespace
}  // namespace ui_test
