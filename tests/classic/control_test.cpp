/*
 * Drives the controller straight through its calls and fields, with no level built, and checks
 * registration, input, stage changes, sound, parameters and time scale. Each test has a fixture of
 * its own that has run one frame, while the cases looped over inside a test go on from the state
 * the last case left. The log gathers over a whole test, so the expected counts add up its cases.
 */
#include "classic/control.hpp"

#include <gtest/gtest.h>

#include "classic/animation_group.hpp"
#include "engine/anim/color_target.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle::classic;
using vindle::classic::test::ClassicTest;

namespace {

// The search result is used unchecked, so the skip button must have a component with a colour.
float SkipAlpha(const Control& control) {
    const auto* image =
        control.buttonSkipAnimator->GetSceneObject().GetComponentInChildren<eng::IColorTarget>(
            true);
    return image->GetColor().a;
}

}  // namespace

TEST_F(ClassicTest, TheFirstControllerStaysRegistered) {
    EXPECT_TRUE(ControlStatic::isSet());
    EXPECT_EQ(ControlStatic::getInstance(), &control());
    eng::SceneObject& second = eng::CreateObject("SecondControl");
    // Inactive while the component is added, so that the second controller wakes at
    // SetActive(true) below.
    second.SetActive(false);
    Control& other = second.AddComponent<Control>();
    second.SetActive(true);  // it wakes and runs, unregistered
    EXPECT_FALSE(ControlStatic::setControl(&other));
    EXPECT_EQ(ControlStatic::getInstance(), &control());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "second classic controller"), 1);
}

TEST_F(ClassicTest, SkipButtonShowsWhetherASkipIsPossible) {
    const struct {
        bool input;
        int counter;
        float alpha;
    } cases[] = {{true, 5, 0.25f},
                 {true, 6, 0.75f},
                 {false, 6, 0.25f},
                 {false, 0, 0.25f},
                 {true, 100, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " " << c.counter);
        control().SetControlAbility(c.input);
        control().SetGameCanSkipCounter(c.counter);
        EXPECT_EQ(SkipAlpha(control()), c.alpha);
    }
    control().SetControlAbility(true);
    // Three rows switch input on and the call above is the fourth. Row two repeats the value of
    // row one, so a call that changes nothing is logged too.
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Set Controlable True"), 4);
}

TEST_F(ClassicTest, LeavingLevelStopsTheBarAndForgetsTheSide) {
    // From any other stage the bar is left alone.
    bar().MoveBegin();
    control().tapSide = TapSides::Left;
    control().SetStage(Stages::Home);
    EXPECT_TRUE(bar().isMove);
    EXPECT_EQ(control().tapSide, TapSides::Left);
    EXPECT_EQ(control().prevStage, Stages::Splash);

    for (Stages next : {Stages::Home, Stages::Level}) {
        // The stage is entered before the bar and side are set, so that only the second SetStage
        // can be what clears them.
        control().SetStage(Stages::Level);
        bar().MoveBegin();
        control().tapSide = TapSides::Right;
        control().SetStage(next);  // also Level again
        EXPECT_FALSE(bar().isMove);
        EXPECT_EQ(control().tapSide, TapSides::Null);
        EXPECT_EQ(control().prevStage, Stages::Level);
        EXPECT_EQ(bar().barBody->BodyType(), eng::RigidbodyType2D::Kinematic);
    }
}

TEST_F(ClassicTest, PauseRemembersWhetherSoundWasOff) {
    const struct { bool soundOn; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        control().ButtonAudio(c.soundOn);
        control().Pause(true);
        EXPECT_TRUE(control().isPause);
        // Muted in both cases while paused, so the earlier choice has to be remembered apart from
        // isMute.
        EXPECT_TRUE(control().isMute);
        EXPECT_EQ(control().as2->volume, 0.0f);
        control().Pause(false);
        EXPECT_FALSE(control().isPause);
        EXPECT_EQ(control().isMute, !c.soundOn);
        EXPECT_EQ(control().as2->volume, c.soundOn ? 1.0f : 0.0f);
    }
    EXPECT_GE(log.Count(eng::LogLevel::Info, "Audio: False"), 2);
}

TEST_F(ClassicTest, TheSoundtrackStartsSilent) {
    EXPECT_FALSE(control().isMute);
    // Silent without being muted: a volume of 0 alone does not mean that the player turned the
    // sound off.
    EXPECT_EQ(control().as2->volume, 0.0f);
    EXPECT_TRUE(control().as2->loop);
}

TEST_F(ClassicTest, ParameterNamesCompareExactly) {
    EXPECT_EQ(control().GetParameterValue("WEB_LINK"), Control::kWebLink);
    EXPECT_EQ(control().GetParameterValue("web_link"), "TEST");
    EXPECT_EQ(control().GetParameterValue(""), "TEST");
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "GetParameter"), 3);
}

TEST_F(ClassicTest, LosingFocusHoldsTimelines) {
    AnimationGroupController& timeline = *control().delayController;
    // The group is due 0.5 s into the out-run. Eight frames take the timer about 0.16 s in, so the
    // 100 held frames, 2 s, would finish it if time still ran, and the last 40, 0.8 s, are enough
    // for the rest.
    timeline.AddAnimationGroup(std::make_shared<AnimationGroup>(0, 0.5f, false));
    timeline.StartTimer(AnimationType::Out);
    Frames(8);
    eng::Engine::Current()->SetApplicationFocus(false);
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    const float held = timeline.timer;
    Frames(100);
    EXPECT_EQ(timeline.timer, held);
    EXPECT_TRUE(timeline.isStart);
    eng::Engine::Current()->SetApplicationFocus(true);
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    Frames(40);
    EXPECT_FALSE(timeline.isStart);
    control().PauseGame(true);
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    control().PauseGame(false);
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
}
