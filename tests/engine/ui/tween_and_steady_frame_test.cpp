/*
 * Runs interface tweens to their ends and checks that a settled, busy interface costs no
 * allocations per frame. The tween tests add a tween system to the shared fixture, start several
 * tweens on one panel and step frames until they have finished. The steady-frame test uses the
 * plain fixture instead: it builds a scrolling list, lets it settle with a finger held down, and
 * only then starts counting.
 */
#include "engine/anim/tween_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "tests/engine/ui/ui_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

class TweenTest : public UiFixture {
protected:
    // The base fixture's members are initialised first, so the engine already exists here and the
    // tween system is added after input, interface and render.
    eng::TweenSystem& tweens = engine.AddSystem<eng::TweenSystem>();
};

TEST_F(TweenTest, InterfaceTargetsEndExactlyOnTheirValues) {
    auto& panel = Element("Panel", nullptr,
                          {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-1000, 40}, {100, 100}});
    auto& group = panel.GetSceneObject().AddComponent<eng::CanvasGroup>();
    auto& image = panel.GetSceneObject().AddComponent<eng::Image>();
    group.alpha = 0;
    // The container's spring: an elastic ease whose amplitude below 1 acts as 1.
    eng::Tween x =
        eng::DOAnchorPosX(panel, -53, 0.55f).SetEase(eng::Ease::OutElastic, -7.5f, 0.55f);
    eng::DOAnchorPosY(panel, -2000, 0.2f);
    eng::DOFade(group, 1, 0.1f);
    eng::DOColor(image, {1, 0, 0, 1}, 0.3f);
    bool overshot = false;
    // Forty frames of a sixtieth of a second are about 0.67 s, longer than the longest tween here,
    // 0.55 s.
    for (int i = 0; i < 40; ++i) {
        Frame();
        // The panel comes from x -1000, so any x above -53 means the spring went past its target.
        overshot = overshot || panel.AnchoredPosition().x > -53;
    }
    EXPECT_TRUE(overshot);
    EXPECT_FALSE(x.IsActive());
    // Compared exactly, without a tolerance: a finished tween must leave its end value itself, not
    // the last eased step near it.
    EXPECT_EQ(panel.AnchoredPosition().x, -53);
    EXPECT_EQ(panel.AnchoredPosition().y, -2000);
    EXPECT_EQ(group.alpha, 1);
    EXPECT_EQ(image.color, (eng::Color{1, 0, 0, 1}));

    // Destroying the element kills what still runs on it.
    eng::Tween slow = eng::DOAnchorPos(panel, {0, 0}, 5);
    Frame();
    eng::Destroy(panel.GetSceneObject());
    Frame(2);
    EXPECT_FALSE(slow.IsActive());
}

TEST_F(UiFixture, SteadyFramesAllocateNothing) {
    // A little of everything: a list in a scroll view, texts, a held button, masks, groups.
    auto& view =
        Element("Scroll", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {600, 800}});
    view.GetSceneObject().AddComponent<eng::Image>();
    view.GetSceneObject().AddComponent<eng::Mask>();
    auto& scroll = view.GetSceneObject().AddComponent<eng::ScrollRect>();
    auto& content =
        Element("Content", &view.GetTransform(), {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0}});
    content.GetSceneObject().AddComponent<eng::VerticalLayoutGroup>().spacing = 8;
    content.GetSceneObject().AddComponent<eng::ContentSizeFitter>().verticalFit =
        eng::ContentSizeFitter::FitMode::PreferredSize;
    content.GetSceneObject().AddComponent<eng::CanvasGroup>().alpha = 0.9f;
    scroll.content = &content;
    scroll.viewport = &view;
    for (int i = 0; i < 30; ++i) {
        auto& row = Add<eng::Image>("Row", &content.GetTransform(),
                                    {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {500, 90}});
        row.GetSceneObject().AddComponent<eng::Button>();
        auto& label =
            Add<eng::Text>("Label", &row.GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
        label.SetText("<size=30>Level</size> " + std::to_string(i + 1));
        label.SetBestFit(true, 10, 40);
    }
    // Lets the layout, the fitted texts and the press do their first-time work before the counter
    // exists.
    Frame(3);
    Down({540, 900});
    Frame(3);  // held still: a pressed button, a potential drag

    const auto builds = ui.StructureBuilds();
    // Counting begins with this object, so the building and warm-up above stay out of the result.
    vindle::test::AllocationCounter allocations;
    Frame(30);
    EXPECT_EQ(allocations.Count(), 0);
    // Guards against an empty pass: without it, frames that drew nothing would also allocate
    // nothing.
    EXPECT_GT(ui.DrawnLastFrame(), 10u);
    EXPECT_EQ(ui.StructureBuilds(), builds);
}

}  // namespace
}  // namespace ui_test
