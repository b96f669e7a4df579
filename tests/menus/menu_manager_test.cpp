// The menu machinery: canvas-group operations, the navigation guard, the wipe and its caption,
// the pop-up and the container ending exactly where they belong.

#include <gtest/gtest.h>

#include <optional>

#include "core/transition_button.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {
namespace {

// Tests run the menu manager and its widgets on a small menu tree built by hand, without the
// game's own canvases. A test starts a button handler or a routine, runs frames at the fixed step
// below and then looks at the objects. Many end values are compared exactly, because an animation
// must set its target at the end and not stop at the last blended value. No level manager exists
// unless a test creates one, and one test relies on that to make entering play fail.
constexpr float kFrame = 1.0f / 60.0f;

class MenuTest : public ::testing::Test {
protected:
    // Builds only what the transitions touch: a hub with five pages, and a transition canvas with
    // wipe, fade and caption. Home stands for two menus here, the hub as a whole and one page
    // inside it.
    MenuTest() {
        ResetHubStatics();
        engine_.emplace();
        engine_->AddSystem<eng::UiSystem>();
        menus = &eng::CreateObject("MenuManager").AddComponent<MenuManager>();
        eng::SceneObject& hubObject = eng::CreateUiObject("Hub");
        hubObject.AddComponent<eng::Canvas>();
        menus->hub = MenuOf(MenuState::Home, hubObject);
        for (MenuState state : {MenuState::Home, MenuState::BallSelection, MenuState::Settings,
                                MenuState::Leaderboard, MenuState::LevelSelection})
            menus->menus.push_back(
                MenuOf(state, eng::CreateUiObject("Page", &hubObject.GetTransform())));
        eng::SceneObject& transition = eng::CreateUiObject("Transition");
        transition.AddComponent<eng::Canvas>();
        menus->transitionCanvas = &transition;
        // Created first under its parent, ahead of the fade and the caption. The caption test
        // expects it at sibling index 1 during a wipe, which is therefore a place it has to be
        // moved to.
        eng::SceneObject& wipe = eng::CreateUiObject("Wipe", &transition.GetTransform());
        menus->transitionWipe = wipe.GetComponent<eng::RectTransform>();
        menus->transitionWipeImage = &wipe.AddComponent<eng::Image>();
        eng::SceneObject& fade = eng::CreateUiObject("Fade", &transition.GetTransform());
        menus->transitionImage = &fade.AddComponent<eng::Image>();
        eng::SceneObject& caption = eng::CreateUiObject("Caption", &transition.GetTransform());
        menus->transitionTextTransform = caption.GetComponent<eng::RectTransform>();
        menus->transitionLocalize =
            &eng::CreateUiObject("Term", &caption.GetTransform()).AddComponent<eng::Text>();
        menus->levelParams =
            &eng::CreateUiObject("Level", &caption.GetTransform()).AddComponent<eng::Text>();
        menus->eventSystem = &eng::CreateObject("EventSystem");
        // The transition canvas starts hidden, as it is between transitions; a finished transition
        // must leave it like this again.
        transition.SetActive(false);
        Frames(1);
    }
    ~MenuTest() override {
        engine_.reset();
        ResetHubStatics();
    }

    void Frames(int n) { engine_->RunFrames(n, kFrame); }
    /// Frames until the running transition ends; -1 past `limit`.
    int UntilSettled(int limit = 600) {
        int frames = 0;
        while (menus->inTransition) {
            if (++frames > limit)
                return -1;
            Frames(1);
        }
        return frames;
    }
    // Makes a new button under the hub on each call, so two calls give two separate buttons even
    // with the same name.
    TransitionButton& Button(const char* name) {
        eng::SceneObject& object =
            eng::CreateUiObject(name, &menus->hub.canvasGroup->GetTransform());
        return object.AddComponent<TransitionButton>();
    }

    std::optional<eng::Engine> engine_;
    MenuManager* menus = nullptr;
};

TEST_F(MenuTest, CanvasGroupOperationsSetWhatTheirRowSays) {
    struct Case {
        // The pointer's type picks the overload that takes the two parts separately. There is also
        // one that takes a whole Menu, used further down.
        void (*op)(eng::CanvasGroup*, eng::GraphicRaycaster*);
        bool active;
        float alpha;
        bool on;
    };
    // Starting from the opposite of each row: the activity and alpha only change where set.
    const Case cases[] = {
        {UpdateCanvasGroup::ActivateCanvasGroup, true, 1, true},
        {UpdateCanvasGroup::DeactivateCanvasGroup, false, 0, false},
        {UpdateCanvasGroup::ActivateCanvasInteraction, false, 0.5f, true},
        {UpdateCanvasGroup::DeactivateCanvasInteraction, true, 0.5f, false},
    };
    for (const Case& c : cases) {
        eng::SceneObject& object = eng::CreateUiObject("Group");
        // MenuOf supplies the canvas group and raycaster for the object, so a row begins with
        // fresh parts and nothing carries over from the row before.
        const Menu menu = MenuOf(MenuState::Home, object);
        // The interaction rows leave the activity as it was.
        const bool setsActivity = c.alpha != 0.5f;
        object.SetActive(setsActivity ? !c.active : c.active);
        // 0.5 is an alpha that neither full operation sets, so it serves as the start value and as
        // the mark of the rows that must leave alpha alone. ActivateCanvasGroup takes it from 0.5
        // to 1; ActivateCanvasInteraction must still show 0.5.
        menu.canvasGroup->alpha = 0.5f;
        menu.canvasGroup->interactable = menu.canvasGroup->blocksRaycasts = !c.on;
        menu.graphicRaycaster->SetEnabled(!c.on);
        c.op(menu.canvasGroup.Get(), menu.graphicRaycaster.Get());
        EXPECT_EQ(object.ActiveSelf(), c.active);
        EXPECT_FLOAT_EQ(menu.canvasGroup->alpha, c.alpha);
        EXPECT_EQ(menu.canvasGroup->interactable, c.on);
        EXPECT_EQ(menu.canvasGroup->blocksRaycasts, c.on);
        EXPECT_EQ(menu.graphicRaycaster->IsEnabled(), c.on);
    }
    // Missing parts are skipped.
    UpdateCanvasGroup::ActivateCanvasGroup(nullptr, nullptr);
}

TEST_F(MenuTest, ASecondNavigationDuringATransitionIsIgnored) {
    TransitionButton& first = Button("First");
    first.transitionColour = eng::Color(1, 0, 0, 1);
    TransitionButton& second = Button("Second");
    menus->OnBallSelectionButton(&first);
    // The guard is up as soon as the handler returns, before any frame has run, so a second press
    // in the same frame is refused too.
    ASSERT_TRUE(menus->inTransition);
    Frames(3);
    menus->OnBackButton(&second);
    menus->OnReplayButton(&second);
    // The refused handlers must not even replace the current button, since the running wipe takes
    // its colour from it. The red checked at the end is the first button's.
    EXPECT_EQ(menus->currentTransitionButton.Get(), &first);
    // Greater than 0 rules out both -1, a transition that hangs, and 0, one that never ran.
    ASSERT_GT(UntilSettled(), 0);
    EXPECT_EQ(menus->currentMenuState, MenuState::BallSelection);
    EXPECT_TRUE(menus->eventSystem->ActiveSelf());
    EXPECT_FALSE(menus->transitionCanvas->ActiveSelf());
    EXPECT_EQ(menus->transitionWipeImage->color, eng::Color(1, 0, 0, 1));
}

TEST_F(MenuTest, LeavingAnyHubPageCleansTheHubUpAndHomeBringsItBack) {
    for (MenuState page : {MenuState::Settings, MenuState::Leaderboard, MenuState::BallSelection}) {
        // The state is set by hand and the page and hub are switched on to match, because the
        // round before ended on Home. Without this only the first page would really be left.
        menus->currentMenuState = page;
        menus->EnableMenu(page);
        UpdateCanvasGroup::ActivateCanvasGroup(menus->hub);
        // No level manager: entering play fails and the change returns Home.
        menus->StartRoutine(menus->MenuStateTransition(MenuState::Game));
        ASSERT_GT(UntilSettled(), 0);
        EXPECT_FALSE(menus->FindMenu(page)->canvasGroup->GetSceneObject().ActiveSelf());
        EXPECT_EQ(menus->currentMenuState, MenuState::Home);
        EXPECT_TRUE(menus->hub.canvasGroup->GetSceneObject().ActiveSelf());
    }
}

TEST_F(MenuTest, TheCaptionShowsBothTextsAndTheWipeClosesToTheCentre) {
    eng::SceneObject& levelObject = eng::CreateObject("LevelManager");
    LevelManager& levels = levelObject.AddComponent<LevelManager>();
    // The index counts from 0 and the caption from 1, so 3 is shown as "Level 4".
    levels.currentLevelIndex = 3;
    TransitionButton& button = Button("Next");
    button.useCustomString = true;
    button.customString = "Well done";
    button.useCurrentLevel = true;
    button.buttonTransform = &button.GetTransform();
    // Placed away from the centre, so that growing from the button and closing to the centre give
    // different positions. At (0, 0) the two could not be told apart.
    button.GetSceneObject().GetComponent<eng::RectTransform>()->SetAnchoredPosition({200, -300});
    menus->currentTransitionButton = &button;
    menus->StartRoutine(menus->CircleWipeIn());
    Frames(1);
    EXPECT_TRUE(menus->transitionTextTransform->GetSceneObject().ActiveSelf());
    EXPECT_EQ(menus->transitionLocalize->GetText(), "Well done");
    EXPECT_EQ(menus->levelParams->GetText(), "Level 4");
    // The wipe grows from the button, second under its parent.
    EXPECT_EQ(menus->transitionWipe->GetTransform().GetSiblingIndex(), 1);
    EXPECT_NEAR(menus->transitionWipe->AnchoredPosition().x, 200, 1e-3);
    Frames(60);
    EXPECT_FLOAT_EQ(menus->transitionWipe->GetTransform().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(menus->transitionTextTransform->GetTransform().LocalScale().x, 1);
    menus->StartRoutine(menus->CircleWipeOut());
    Frames(1);
    // The wipe that opened at the button has moved to the centre by the first frame of closing,
    // while it still covers the screen.
    EXPECT_EQ(menus->transitionWipe->AnchoredPosition(), eng::Vec2(0, 0));
    Frames(60);
    EXPECT_FALSE(menus->transitionCanvas->ActiveSelf());
    EXPECT_FALSE(menus->transitionTextTransform->GetSceneObject().ActiveSelf());
}

TEST_F(MenuTest, NextLevelWritesTheCaptionThenAdvances) {
    LevelManager& levels = eng::CreateObject("LevelManager").AddComponent<LevelManager>();
    levels.currentLevelIndex = 3;
    TransitionButton& button = Button("Next");
    menus->OnNextLevelButton(&button);
    // Both values are checked before a frame runs, so they are set in the handler itself. Index 3
    // moves on to 4, and level index 4 is written as "Level 5".
    EXPECT_EQ(button.customString, "Level 5");
    EXPECT_EQ(levels.currentLevelIndex, 4);
    // Lets the transition that the press started come to its end before the fixture takes the
    // engine down.
    UntilSettled();
}

TEST_F(MenuTest, FadesEndOnTheirColoursEvenWhenABlendMissesThem) {
    // A blend of these need not land on the end colour in floats.
    menus->disabledColour = {0.01f, 0.01f, 0.01f, 0.01f};
    menus->enabledColour = {0.05f, 0.05f, 0.05f, 0.05f};
    menus->StartRoutine(menus->TransitionIn());
    Frames(30);
    // An exact comparison on purpose: the fade has to assign the end colour itself once its time
    // is up.
    EXPECT_EQ(menus->transitionImage->color, menus->enabledColour);
    auto handle = menus->StartRoutine(menus->TransitionOut());
    Frames(30);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_FALSE(menus->transitionCanvas->ActiveSelf());
}

TEST_F(MenuTest, PopUpLocksTheHubAndEndsExactlyAtItsTargets) {
    eng::SceneObject& canvas = eng::CreateUiObject("PopUp");
    canvas.AddComponent<eng::Canvas>();
    MenuPopUp& popUp = canvas.AddComponent<MenuPopUp>();
    const Menu menu = MenuOf(MenuState::Home, canvas);
    popUp.canvasGroup = menu.canvasGroup;
    popUp.graphicRaycaster = menu.graphicRaycaster;
    popUp.parentTransform =
        eng::CreateUiObject("Panel", &canvas.GetTransform()).GetComponent<eng::RectTransform>();
    // A fraction that floats cannot hold exactly, so a spring or blend that only comes close to it
    // would fail the exact check below.
    popUp.targetPosition = 123.4f;
    menus->remasterPopUp = &popUp;

    menus->ShowRemasterPopUp();
    Frames(2);
    // The lock must be there while the pop-up is still moving in, not only once it has arrived.
    EXPECT_FALSE(menus->hub.canvasGroup->interactable);
    Frames(40);
    EXPECT_EQ(popUp.parentTransform->AnchoredPosition().y, 123.4f);
    EXPECT_EQ(popUp.canvasGroup->alpha, 1);
    EXPECT_TRUE(popUp.canvasGroup->interactable);

    // Half a hide keeps the backdrop and the lock for the owner to finish.
    popUp.StartRoutine(popUp.HideMenu(false));
    Frames(30);
    EXPECT_EQ(popUp.parentTransform->AnchoredPosition().y, MenuPopUp::kHiddenY);
    EXPECT_EQ(popUp.canvasGroup->alpha, 1);
    EXPECT_FALSE(menus->hub.canvasGroup->interactable);
    popUp.StartRoutine(popUp.DisableCanvas());
    Frames(20);
    EXPECT_FALSE(canvas.ActiveSelf());
    EXPECT_TRUE(menus->hub.canvasGroup->interactable);
}

TEST_F(MenuTest, ContainerSpringsOpenAndSnapsClosedExactly) {
    eng::SceneObject& owner =
        eng::CreateUiObject("Results", &menus->hub.canvasGroup->GetTransform());
    eng::SceneObject& panel = eng::CreateUiObject("Panel", &owner.GetTransform());
    MenuContainer& container = owner.AddComponent<MenuContainer>();
    container.containerTransform = panel.GetComponent<eng::RectTransform>();
    panel.SetActive(false);
    container.StartRoutine(container.OpenContainer());
    // Checked without a frame in between: starting the routine already runs its first part, which
    // has to activate the panel.
    EXPECT_TRUE(panel.ActiveSelf());
    Frames(40);
    EXPECT_EQ(container.containerTransform->AnchoredPosition().x, MenuContainer::kOpenX);
    // The second round starts from kClosedX, so it checks that closing does not move the panel by
    // a distance but to a fixed place.
    for (int closes = 0; closes < 2; ++closes) {  // closing a closed one leaves it closed
        container.StartRoutine(container.CloseContainer());
        Frames(15);
        EXPECT_EQ(container.containerTransform->AnchoredPosition().x, MenuContainer::kClosedX);
        EXPECT_TRUE(panel.ActiveSelf());
    }
}

TEST_F(MenuTest, BallBlinkRestartsAndAStaticEyeNeverMoves) {
    eng::SceneObject& ballObject =
        eng::CreateUiObject("Ball", &menus->hub.canvasGroup->GetTransform());
    eng::SceneObject& eye = eng::CreateUiObject("Eye", &ballObject.GetTransform());
    eng::SceneObject& closed = eng::CreateUiObject("Blink", &ballObject.GetTransform());
    MenuBall& ball = ballObject.AddComponent<MenuBall>();
    ball.eye = &eye;
    ball.blink = &closed;
    ball.eyeParent = eye.GetComponent<eng::RectTransform>();
    ball.isEyeStatic = true;
    // Called by hand because the fields above were filled in after the component had been added.
    ball.OnEnable();
    ball.StartBlink();
    Frames(9);  // 0.15 s
    // The restart comes at 0.15 s, while the eye is still closed. The next check is at 0.3 s, past
    // the end of the first blink, which would have opened the eye had it gone on running. The
    // second blink is then only 0.15 s old, and 0.25 s after its start the eye is open again.
    ball.StartBlink();
    Frames(9);
    EXPECT_FALSE(eye.ActiveSelf()) << "the second blink keeps the eye closed its full time";
    Frames(6);
    EXPECT_TRUE(eye.ActiveSelf());
    EXPECT_FALSE(closed.ActiveSelf());
    // Ten seconds leave time for several glances of an eye that can move; with isEyeStatic set the
    // position must stay exactly zero.
    Frames(600);
    EXPECT_EQ(eye.GetTransform().LocalPosition(), eng::Vec3(0, 0, 0));
}

}  // namespace
}  // namespace vindle::test
