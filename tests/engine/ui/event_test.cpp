/*
 * Drives scripted touches through the event system and checks which element hears them, covering
 * draw order, canvas groups, drags, button states and toggles. A Frame() after Down, Move or Up
 * lets the interface react before the checks, while Tap is checked straight away. Listeners count
 * clicks in local variables, so an expected count carries on from the earlier taps of the same
 * test.
 */
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/ui/selectable.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

// Middle of the 1080 x 1920 screen, where an element with centred anchors and no offset lies.
constexpr Vec2 kCentre{540, 960};

// Records the pointer events it hears.
class Recorder final : public eng::UIBehaviour,
                       public eng::IPointerEnterHandler,
                       public eng::IPointerExitHandler,
                       public eng::IPointerDownHandler,
                       public eng::IPointerUpHandler,
                       public eng::IPointerClickHandler {
public:
    // Kept in the order heard; the drag test clears it between touches.
    std::vector<std::string> heard;
    void OnPointerEnter(eng::PointerEventData&) override { heard.push_back("enter"); }
    void OnPointerExit(eng::PointerEventData&) override { heard.push_back("exit"); }
    void OnPointerDown(eng::PointerEventData&) override { heard.push_back("down"); }
    void OnPointerUp(eng::PointerEventData&) override { heard.push_back("up"); }
    void OnPointerClick(eng::PointerEventData& e) override {
        heard.push_back("click");
        clickAt = e.position;
    }
    Vec2 clickAt;
};

class EventTest : public UiFixture {
protected:
    // position is the offset of the button's centre from its parent's centre. The Image on the
    // same object is what a touch hits; the Button reacts to it.
    eng::Button& MakeButton(const std::string& name, Vec2 position,
                            eng::Transform* parent = nullptr) {
        auto& image = Add<eng::Image>(
            name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {200, 100}});
        return image.GetSceneObject().AddComponent<eng::Button>();
    }
};

TEST_F(EventTest, ATapClicksWithTheListenersCapturedArgument) {
    eng::Button& play = MakeButton("Play", {});
    std::vector<int> clicks;
    const int level = 7;
    // level is captured by value, and listeners run in the order they were added, hence 7 before
    // -1.
    play.onClick.AddListener([&clicks, level] { clicks.push_back(level); });
    play.onClick.AddListener([&clicks] { clicks.push_back(-1); });
    Frame();
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<int>{7, -1}));
    // Beside it: nothing.
    Tap({kCentre.x + 150, kCentre.y});
    EXPECT_EQ(clicks.size(), 2u);
    // A listener tied to an owner leaves with it.
    eng::SceneObject& owner = eng::CreateObject("Owner");
    // Would add 99 to the clicks, but its owner is destroyed before the tap; the two listeners
    // without an owner stay.
    play.onClick.AddListener([&clicks] { clicks.push_back(99); }, &owner);
    eng::Destroy(owner);
    Frame();
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<int>{7, -1, 7, -1}));
}

TEST_F(EventTest, HitsGoToTheTopMostElement) {
    eng::Button& below = MakeButton("Below", {});
    // Below covers x from 440 to 640 and Above from 490 to 690, so 540 hits both and 460 just
    // Below.
    eng::Button& above = MakeButton("Above", {50, 0});
    int belowClicks = 0, aboveClicks = 0;
    below.onClick.AddListener([&] { ++belowClicks; });
    above.onClick.AddListener([&] { ++aboveClicks; });
    Frame();
    Tap(kCentre);  // both cover it; the later sibling draws on top
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 0);
    Tap({kCentre.x - 80, kCentre.y});  // only Below there
    EXPECT_EQ(belowClicks, 1);

    above.GetTransform().SetSiblingIndex(0);
    Frame();
    Tap(kCentre);
    EXPECT_EQ(belowClicks, 2);

    // A canvas drawn later wins over everything in an earlier one.
    eng::Canvas& top = MakeCanvas("Top");
    top.SetSortingOrder(5);
    eng::Button& popup = MakeButton("Popup", {}, &top.GetTransform());
    int popupClicks = 0;
    popup.onClick.AddListener([&] { ++popupClicks; });
    Frame();
    Tap(kCentre);
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(belowClicks, 2);
    // A canvas without an enabled raycaster lets touches through.
    top.GetSceneObject().GetComponent<eng::GraphicRaycaster>()->SetEnabled(false);
    Frame();
    Tap(kCentre);
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(belowClicks, 3);
}

TEST_F(EventTest, WorldCanvasButtonsAreHitThroughTheCamera) {
    eng::Canvas& world = MakeCanvas("World", eng::RenderMode::WorldSpace);
    world.GetRectTransform().SetSizeDelta({400, 400});
    world.GetTransform().SetPosition({2, -3, 0});
    // At this scale the 200 wide button is 2 world units wide and spans x from 1 to 3, so 2.5 is a
    // hit and 3.5 a miss.
    world.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    eng::Button& button = MakeButton("Booster", {}, &world.GetTransform());
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Frame();
    const eng::Vec3 at = camera->WorldToScreenPoint({2.5f, -3, 0});
    Tap({at.x, at.y});
    EXPECT_EQ(clicks, 1);
    const eng::Vec3 beside = camera->WorldToScreenPoint({3.5f, -3, 0});  // past its half width
    Tap({beside.x, beside.y});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, ParentCanvasGroupBlocksANestedButton) {
    eng::Button& behind = MakeButton("Behind", {});
    // Anchors from 0 to 1 with no size make Page and Panel fill the canvas. The group sits two
    // levels above the button, so its flags have to reach down through Panel.
    auto& page = Element("Page", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
    auto& group = page.GetSceneObject().AddComponent<eng::CanvasGroup>();
    auto& panel = Element("Panel", &page.GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
    eng::Button& nested = MakeButton("Nested", {}, &panel.GetTransform());
    int behindClicks = 0, nestedClicks = 0;
    behind.onClick.AddListener([&] { ++behindClicks; });
    nested.onClick.AddListener([&] { ++nestedClicks; });
    Frame();
    Tap(kCentre);
    EXPECT_EQ(nestedClicks, 1);

    // Not interactable: the button still takes the touch but does not click.
    group.interactable = false;
    Frame();
    EXPECT_FALSE(nested.IsInteractable());
    EXPECT_EQ(nested.CurrentState(), eng::SelectionState::Disabled);
    Tap(kCentre);
    EXPECT_EQ(nestedClicks, 1);
    EXPECT_EQ(behindClicks, 0);

    // Not blocking: the touch passes through the whole page to what is behind it.
    group.interactable = true;
    group.blocksRaycasts = false;
    Frame();
    Tap(kCentre);
    EXPECT_EQ(nestedClicks, 1);
    EXPECT_EQ(behindClicks, 1);
    EXPECT_FALSE(ui.CanBeHit(*nested.GetSceneObject().GetComponent<eng::RectTransform>()));
}

TEST_F(EventTest, ADragBeyondTheClickThresholdIsNoClick) {
    auto& target = Add<Recorder>("Target", nullptr,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400}});
    target.GetSceneObject().AddComponent<eng::Image>();
    Frame();
    struct Case {
        float moveBy;
        bool clicks;
    };
    // A move of 9 pixels still clicks and 10 is already a drag. The target reaches 200 pixels from
    // its centre, so even 150 stays on it and the distance alone costs the click.
    for (const Case c : {Case{0, true}, Case{9, true}, Case{10, false}, Case{150, false}}) {
        target.heard.clear();
        Down(kCentre);
        Frame();
        // The move gets a frame of its own. The release returns to the start, so comparing just
        // the press and release positions would miss the drag.
        Move({kCentre.x + c.moveBy, kCentre.y});
        Frame();
        Up({kCentre.x, kCentre.y});  // even back where it started
        Frame();
        const bool clicked =
            std::find(target.heard.begin(), target.heard.end(), "click") != target.heard.end();
        EXPECT_EQ(clicked, c.clicks) << c.moveBy;
        EXPECT_EQ(target.heard.front(), "enter");
        EXPECT_EQ(target.heard.back(), "exit");
    }
}

TEST_F(EventTest, TheEventSystemGatesAllInterfaceInput) {
    eng::Button& button = MakeButton("Button", {});
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Frame();
    Down(kCentre);
    Frame();
    EXPECT_TRUE(eng::Input::IsPointerOverUI(0));
    Up(kCentre);
    Frame();
    EXPECT_EQ(clicks, 1);

    // The press happens while the event system is off, so the release has no press to pair with
    // even though the system is on again by then.
    eventSystemObject->SetActive(false);
    Down(kCentre);
    Frame();
    EXPECT_FALSE(eng::Input::IsPointerOverUI(0));
    eventSystemObject->SetActive(true);  // back on mid-touch: this touch stays ignored
    Up(kCentre);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.CurrentState(), eng::SelectionState::Normal);

    // Switched off by a handler (the way a menu starts its transition): other touches end.
    eng::Button& other = MakeButton("Other", {0, 400});
    int otherClicks = 0;
    other.onClick.AddListener([&] { ++otherClicks; });
    // Runs after the counting listener, so the click that switches the event system off is itself
    // counted and clicks reaches 2.
    button.onClick.AddListener([this] { eventSystemObject->SetActive(false); });
    Frame();
    // Finger 1 holds Other while finger 0 clicks Button. Switching off must reset the held button
    // to Normal without clicking it.
    Down({kCentre.x, kCentre.y + 400}, 1);
    Frame();
    EXPECT_EQ(other.CurrentState(), eng::SelectionState::Pressed);
    Down(kCentre, 0);
    Frame();
    Up(kCentre, 0);
    Frame();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(other.CurrentState(), eng::SelectionState::Normal);
    EXPECT_FALSE(eng::Input::IsPointerOverUI(1));
    eventSystemObject->SetActive(true);
    Up({kCentre.x, kCentre.y + 400}, 1);
    Frame();
    EXPECT_EQ(otherClicks, 0);
}

TEST_F(EventTest, OverInterfaceOnlyOverRaycastTargets) {
    auto& image = Add<eng::Image>("Image", nullptr,
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200}});
    Frame();
    Down(kCentre);
    Down({100, 100}, 1);
    Frame();
    EXPECT_TRUE(eng::Input::IsPointerOverUI(0));
    EXPECT_FALSE(eng::Input::IsPointerOverUI(1));
    image.raycastTarget = false;
    // One pixel keeps the finger over the image, so the answer changes because the image stopped
    // being a target, even in the middle of a touch.
    Move({kCentre.x + 1, kCentre.y});
    Frame();
    EXPECT_FALSE(eng::Input::IsPointerOverUI(0));
}

TEST_F(EventTest, TransitionsTintAndScaleByState) {
    eng::Button& button = MakeButton("Button", {});
    button.scaleTransition = true;
    button.fadeDuration = 0.1f;
    Frame();
    auto& image = *button.GetSceneObject().GetComponent<eng::Image>();
    Down(kCentre);
    Frame(10);  // well past the fade
    EXPECT_EQ(button.CurrentState(), eng::SelectionState::Pressed);
    // State colours go into a separate tint, so a fade cannot overwrite the colour set on the
    // image.
    EXPECT_EQ(image.Tint(), button.colors.pressedColor);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().x, button.scales.pressedScale);
    EXPECT_EQ(image.color, eng::Color::White());  // the colour itself is left alone
    Up(kCentre);
    Frame(10);
    EXPECT_EQ(image.Tint(), button.colors.normalColor);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().x, 1);
    button.interactable = false;
    Frame(10);
    EXPECT_EQ(image.Tint(), button.colors.disabledColor);
}

TEST_F(EventTest, ToggleFlipsAndShowsItsMark) {
    auto& background = Add<eng::Image>("Toggle", nullptr,
                                       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}});
    auto& toggle = background.GetSceneObject().AddComponent<eng::Toggle>();
    auto& mark = Add<eng::Image>("Mark", &background.GetTransform());
    // Keeps the mark from taking the tap meant for the background below it.
    mark.raycastTarget = false;
    toggle.graphic = &mark;
    std::vector<bool> values;
    toggle.onValueChanged.AddListener([&](bool on) { values.push_back(on); });
    // Starts the toggle on without calling listeners, so values holds just the two taps: off, then
    // on.
    toggle.SetIsOnWithoutNotify(true);
    Frame();
    Tap(kCentre);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(mark.IsEnabled());
    Tap(kCentre);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
}

TEST_F(EventTest, AButtonMayDestroyItselfInItsHandler) {
    eng::Button& button = MakeButton("Button", {});
    int clicks = 0;
    // Destroying the object here must not cut the running list short: the second listener brings
    // the count to 2. The next tap finds no button, so the count stays.
    button.onClick.AddListener([&button, &clicks] {
        ++clicks;
        eng::Destroy(button.GetSceneObject());
    });
    button.onClick.AddListener([&clicks] { ++clicks; });
    Frame();
    Tap(kCentre);
    EXPECT_EQ(clicks, 2);  // the rest of the listeners still run
    Tap(kCentre);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ui.Raycast(kCentre), nullptr);
}

}  // namespace
}  // namespace ui_test
