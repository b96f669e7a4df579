// Interface elements found by path and pressed where they are: what a touch script's press
// and the interface dump rely on.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_query.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

// Canvas/Menu/Play (a button left of the centre) and Canvas/Menu/Title, plus Canvas/Other/Play.
class UiQueryTest : public UiFixture {
protected:
    UiQueryTest() {
        // Stretched anchors with a zero size delta make the menu cover the whole canvas, so
        // offsets from its centre are offsets from the screen's centre.
        menu = &Element("Menu", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
        menuGroup = &menu->GetSceneObject().AddComponent<eng::CanvasGroup>();
        auto& image =
            Add<eng::Image>("Play", &menu->GetTransform(),
                            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, 0}, {300, 120}});
        // The button is centred at pixel (340, 960) and covers x 190 to 490 and y 900 to 1020; the
        // tests below count on these numbers.
        play = &image.GetSceneObject().AddComponent<eng::Button>();
        Add<eng::Text>("Title", &menu->GetTransform(),
                       {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {}, {600, 100}})
            .SetText("Hello");
        // Holds a second element named Play, which makes the bare name ambiguous. That one is
        // centred at (840, 1560), well clear of the first, so neither covers the other.
        other = &Element("Other", nullptr);
        Add<eng::Image>("Play", &other->GetTransform(),
                        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 600}, {100, 100}})
            .GetSceneObject()
            .AddComponent<eng::Button>();
        Frame();
    }

    eng::RectTransform* menu = nullptr;
    eng::CanvasGroup* menuGroup = nullptr;
    eng::Button* play = nullptr;
    eng::RectTransform* other = nullptr;
};

TEST_F(UiQueryTest, APathNamesWholeNamesFromTheEndAndMustNameOneElement) {
    const eng::UiPressPoint full = eng::FindPressPoint(ui, "Canvas/Menu/Play");
    ASSERT_TRUE(full.ok) << full.error;
    ExpectNear(full.point, {540 - 200, 960});
    // A shorter path will do as long as it fits one element: the parent's name already tells the
    // two buttons apart.
    EXPECT_TRUE(eng::FindPressPoint(ui, "Menu/Play").ok);

    struct Case {
        const char* path;
        const char* says;
    };
    // "lay" ends the name Play but is not a whole name, so it matches nothing. An empty path or a
    // trailing slash is refused as malformed, with a different message from that for a path that
    // finds nothing.
    const Case cases[] = {
        {"Play",
         "'Play' names more than one interface element (Canvas/Menu/Play, Canvas/Other/Play)"},
        {"lay", "there is no interface element lay"},
        {"Menu/Nothing", "there is no interface element Menu/Nothing"},
        {"", "'' is no interface path"},
        {"Menu/", "'Menu/' is no interface path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const eng::UiPressPoint press = eng::FindPressPoint(ui, c.path);
        EXPECT_FALSE(press.ok);
        EXPECT_NE(press.error.find(c.says), std::string::npos) << press.error;
    }
}

TEST_F(UiQueryTest, AnElementThatATouchWouldNotReachIsRefusedWithTheReason) {
    // One way to make the button unreachable, the way back, and a part of the message expected
    // meanwhile. `undo` must restore exactly what `change` altered, since the cases share one
    // scene and the next starts from what this one leaves.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
        const char* says;
    };
    // Stretched over the whole canvas and added after the menu, so it lies on top once active. It
    // stays inactive until the "covered" case, or it would block the button in the others.
    auto& cover = Add<eng::Image>("Cover", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    cover.GetSceneObject().SetActive(false);
    eng::GraphicRaycaster* raycaster =
        canvas->GetSceneObject().GetComponent<eng::GraphicRaycaster>();
    // The button's own switch and its group's switch both disable it but are told apart in the
    // message. A group that lets touches pass and a disabled raycaster share one message, as in
    // both cases the canvas takes no touches there.
    const Case cases[] = {
        {"inactive", [&] { play->GetSceneObject().SetActive(false); },
         [&] { play->GetSceneObject().SetActive(true); }, "Canvas/Menu/Play is hidden"},
        {"faded out", [&] { menuGroup->alpha = 0; }, [&] { menuGroup->alpha = 1; }, "is hidden"},
        {"off", [&] { play->interactable = false; }, [&] { play->interactable = true; },
         "Canvas/Menu/Play is disabled"},
        {"locked group", [&] { menuGroup->interactable = false; },
         [&] { menuGroup->interactable = true; }, "is disabled by a canvas group above it"},
        {"no input", [&] { eventSystemObject->SetActive(false); },
         [&] { eventSystemObject->SetActive(true); }, "the interface takes no input now"},
        {"touches pass", [&] { menuGroup->blocksRaycasts = false; },
         [&] { menuGroup->blocksRaycasts = true; }, "is blocked: its canvas takes no touches"},
        {"no raycaster", [&] { raycaster->SetEnabled(false); },
         [&] { raycaster->SetEnabled(true); }, "is blocked: its canvas takes no touches"},
        {"covered", [&] { cover.GetSceneObject().SetActive(true); },
         [&] { cover.GetSceneObject().SetActive(false); },
         "Canvas/Menu/Play is blocked by Canvas/Cover"},
        {"not a target",
         [&] { play->GetSceneObject().GetComponent<eng::Image>()->raycastTarget = false; },
         [&] { play->GetSceneObject().GetComponent<eng::Image>()->raycastTarget = true; },
         "nothing at its centre takes touches"},
        {"off screen",
         [&] {
             // Puts the centre at x 540 - 2000 = -1460, far to the left of the screen.
             play->GetSceneObject().GetComponent<eng::RectTransform>()->SetAnchoredPosition(
                 {-2000, 0});
         },
         [&] {
             // The offset the fixture's constructor gave the button.
             play->GetSceneObject().GetComponent<eng::RectTransform>()->SetAnchoredPosition(
                 {-200, 0});
         },
         "is off screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // The change is followed by a frame before the query, so the interface system has seen the
        // new state.
        Frame();
        const eng::UiPressPoint press = eng::FindPressPoint(ui, "Menu/Play");
        EXPECT_FALSE(press.ok);
        EXPECT_NE(press.error.find(c.says), std::string::npos) << press.error;
        c.undo();
        Frame();
        // Proves that the refusal came from this change alone and that the next case begins with a
        // reachable button.
        EXPECT_TRUE(eng::FindPressPoint(ui, "Menu/Play").ok) << "after undoing " << c.name;
    }
}

TEST_F(UiQueryTest, AChildOfTheControlTakesItsPressButANestedControlDoesNot) {
    // An icon on the button that takes touches itself still presses the button.
    Add<eng::Image>("Icon", &play->GetTransform(), {});
    // With the default layout the icon is 100 x 100 around the button's centre, right where the
    // press would land.
    Frame();
    EXPECT_TRUE(eng::FindPressPoint(ui, "Menu/Play").ok);
    // A control of its own on top takes the touch instead.
    auto& inner = Add<eng::Image>("Inner", &play->GetTransform(), {});
    inner.GetSceneObject().AddComponent<eng::Button>();
    // The inner button has the same place and size as the icon but was added later, so it lies
    // above it at the press point.
    Frame();
    const eng::UiPressPoint press = eng::FindPressPoint(ui, "Menu/Play");
    EXPECT_FALSE(press.ok);
    // The error names the element in the way by its full path, here a child of the button that was
    // asked for.
    EXPECT_NE(press.error.find("blocked by Canvas/Menu/Play/Inner"), std::string::npos)
        << press.error;
}

TEST_F(UiQueryTest, TheDescriptionListsWhatIsShownWithRectsTextsAndWhatCanBePressed) {
    play->interactable = false;
    other->GetSceneObject().SetActive(false);
    // No frame has run since the two changes above, yet the description must already leave out
    // Canvas/Other and its button and report Play as not interactable.
    const std::vector<eng::UiElementInfo> shown = eng::DescribeShownElements(ui);
    std::vector<std::string> paths;
    for (const eng::UiElementInfo& e : shown)
        paths.push_back(e.path);
    // Parents come before their children, and siblings in the order they were added. The indices 2
    // and 3 below depend on this order.
    EXPECT_EQ(paths, (std::vector<std::string>{"Canvas", "Canvas/Menu", "Canvas/Menu/Play",
                                               "Canvas/Menu/Title"}));
    const eng::UiElementInfo& button = shown[2];
    // The rectangle is given by its lower left corner: the centre (340, 960) less half of 300 x
    // 120 is (190, 900).
    EXPECT_NEAR(button.screenRect.x, 540 - 200 - 150, 0.01f);
    EXPECT_NEAR(button.screenRect.y, 960 - 60, 0.01f);
    EXPECT_NEAR(button.screenRect.width, 300, 0.01f);
    EXPECT_NEAR(button.screenRect.height, 120, 0.01f);
    EXPECT_FALSE(button.interactable);
    EXPECT_EQ(shown[3].text, "Hello");
    EXPECT_FALSE(shown[3].interactable) << "a text is no control";

    play->interactable = true;
    Frame();
    EXPECT_TRUE(eng::DescribeShownElements(ui)[2].interactable);
}

TEST_F(UiQueryTest, APressFollowsTheElementToAnotherScreenSize) {
    // Two thirds of the reference in both directions, so the canvas scale is 2/3 whichever side it
    // is matched to. The fixture's destructor restores the size.
    eng::Screen::SetSize(720, 1280);
    Frame();
    const eng::UiPressPoint press = eng::FindPressPoint(ui, "Menu/Play");
    ASSERT_TRUE(press.ok) << press.error;
    // The offset of 200 units shrinks to 133.3 pixels, which puts the point at x 226.7, while y
    // stays at half the new height.
    ExpectNear(press.point, {360 - 200 * 720.0f / 1080.0f, 640});
}

}  // namespace
}  // namespace ui_test
