/*
 * Checks the Animator's state machine: states that play clips, transitions chosen by triggers and
 * bools, behaviours run on entry, and loading from JSON. The fixture's clips drive only the local
 * x scale, so that one number shows which clip is playing and how far it has got. Setting a
 * trigger merely records a request, and a later frame takes the transition, so tests set it, run
 * frames and then read CurrentState. Reactivating the object returns it to the default state,
 * while pending triggers, bools and integers survive.
 */
#include "engine/anim/animator.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/engine/anim/anim_fixture.hpp"

using namespace eng;
using eng::test::AnimTest;
using eng::test::FramesFor;

namespace {

// Hidden (scale 0), Shown (grows to 1) and Gone (shrinks to 0); Show from anywhere, Hide only
// once shown.
class AnimatorTest : public AnimTest {
protected:
    // Everything is added while the object is inactive, so activation finds the whole machine and
    // enters Hidden, the first state added. States come before the transitions that name them,
    // because a transition to an unknown state is reported as an error.
    AnimatorTest() : object(CreateObject("Peg")) {
        object.SetActive(false);
        animator = &object.AddComponent<Animator>();
        animator->AddState("Hidden", Clip("Hidden", AnimationCurve::Constant(0, 0.1f, 0)));
        animator->AddState("Shown", Clip("Shown", AnimationCurve::Linear(0, 0, 0.25f, 1)));
        animator->AddState("Gone", Clip("Gone", AnimationCurve::Linear(0, 1, 0.25f, 0)));
        animator->AddTransition(Animator::kAnyState, "Show", "Shown");
        animator->AddTransition("Shown", "Hide", "Gone");
        object.SetActive(true);
    }
    // No length is set, so it follows the last key: 0.25 s for Shown and Gone.
    static std::shared_ptr<const AnimationClip> Clip(const char* name, AnimationCurve scale) {
        AnimationClip clip(name);
        clip.SetCurve("", AnimatedProperty::LocalScaleX, std::move(scale));
        return AnimationClips::Register(std::move(clip));
    }
    float Scale() const { return object.GetTransform().LocalScale().x; }

    SceneObject& object;
    Animator* animator;
};

}  // namespace

TEST_F(AnimatorTest, TriggersMoveBetweenStatesAndWaitForOneThatTakesThem) {
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    Frames(2);
    EXPECT_EQ(Scale(), 0.0f);

    animator->SetTrigger("Hide");  // nothing leaves Hidden on Hide: it waits
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Hidden");

    animator->SetTrigger("Show");
    Frames(1);
    // Shown could take the waiting Hide at once, but only one transition happens per frame.
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_TRUE(animator->IsPlaying());
    Frames(1);  // the Hide set earlier is taken now
    EXPECT_EQ(animator->CurrentState(), "Gone");
    // 16 frames play Gone to its end. IsPlaying turns false, but the state stays, since a finished
    // clip causes no transition by itself.
    Frames(FramesFor(0.25f));
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_EQ(animator->CurrentState(), "Gone");
}

TEST_F(AnimatorTest, ResetTriggerForgetsIt) {
    animator->SetTrigger("Show");
    Frames(1);
    animator->SetTrigger("Hide");
    // Withdrawn before a frame could take it, so Shown plays on to its full scale.
    animator->ResetTrigger("Hide");
    Frames(FramesFor(0.5f));
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(AnimatorTest, TriggerSetWhileInactiveIsKept) {
    animator->SetTrigger("Show");
    Frames(FramesFor(0.25f) + 1);
    object.SetActive(false);
    animator->SetTrigger("Hide");
    // No transition is taken while the object is inactive, so Hide stays pending.
    Frames(3);
    EXPECT_EQ(animator->CurrentState(), "Shown");
    object.SetActive(true);  // back in the default state, then the kept trigger applies
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    animator->SetTrigger("Show");
    // The first frame takes Show from Hidden to Shown, and the second takes the Hide kept from
    // before.
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Gone");
}

TEST_F(AnimatorTest, UnknownNamesAreReported) {
    // No transition uses this name. The second call is silent, so a trigger set every frame would
    // not flood the log.
    animator->SetTrigger("Sparks");
    animator->SetTrigger("Sparks");
    EXPECT_EQ(log.Count(LogLevel::Warning, "Animator on 'Peg' has no trigger 'Sparks'"), 1);
    animator->AddTransition("Shown", "Hide", "Nowhere");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Shown -> Nowhere"), 1);
    animator->SetDefaultState("Nowhere");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no state 'Nowhere'"), 1);
}

TEST_F(AnimatorTest, BoolConditionChoosesBetweenTransitionsOfOneTrigger) {
    // A peg that rises from its own side: the same trigger, two states, a bool between them.
    animator->AddState("FromLeft", Clip("FromLeft", AnimationCurve::Constant(0, 0.1f, -1)));
    // The last two arguments are the condition: the bool to look at and the value it must have.
    animator->AddTransition("Hidden", "Rise", "FromLeft", "Left", true);
    animator->AddTransition("Hidden", "Rise", "Shown", "Left", false);
    // A bool that was never set reads as false.
    EXPECT_FALSE(animator->GetBool("Left"));

    animator->SetBool("Left", true);
    animator->SetTrigger("Rise");
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "FromLeft");

    // The bool outlives a deactivation; the default state comes back.
    object.SetActive(false);
    // Reactivating goes back to Hidden, which is the only state that Rise leaves from.
    object.SetActive(true);
    EXPECT_TRUE(animator->GetBool("Left"));
    animator->SetBool("Left", false);
    animator->SetTrigger("Rise");
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Shown");
}

TEST_F(AnimatorTest, LoadsAuthoredStatesAndRefusesWhatItCannotUse) {
    // Called only to register the clip, so that the JSON below can find it by name.
    Clip("Grow", AnimationCurve::Linear(0, 0, 0.25f, 1));
    SceneObject& other = CreateObject("Hole");
    auto& loaded = other.AddComponent<Animator>();
    // Idle has no clip, which is allowed, and "*" stands for any state.
    loaded.LoadStates(Json::parse(R"({
        "states": [ {"name": "Idle"}, {"name": "Up", "clip": "Grow"} ],
        "default": "Idle",
        "transitions": [ {"from": "*", "trigger": "Show", "to": "Up", "when": "Open", "is": true} ]
    })"));
    Frames(1);
    EXPECT_EQ(loaded.CurrentState(), "Idle");
    loaded.SetTrigger("Show");
    Frames(2);
    // A trigger whose condition fails is not used up; it is taken in the first frame after the
    // bool changes.
    EXPECT_EQ(loaded.CurrentState(), "Idle");  // waits for its condition
    loaded.SetBool("Open", true);
    Frames(1);
    EXPECT_EQ(loaded.CurrentState(), "Up");

    // Data that LoadStates must reject by throwing, with a word its message has to contain so that
    // the author can find the mistake.
    const struct {
        const char* data;
        const char* says;
    } bad[] = {
        {R"({"states": [ {"name": "Up", "clip": "NoSuchClip"} ]})", "NoSuchClip"},
        {R"({"states": [ {"clip": "Grow"} ]})", "name"},
        {R"({"states": [ {"name": "Up"} ], "default": "Down"})", "Down"},
        {R"({"states": [ {"name": "Up"} ],
             "transitions": [ {"from": "Up", "trigger": "Hide", "to": "Gone"} ]})",
         "Gone"},
        {R"({"states": {"name": "Up"}})", "states"},
        {R"([])", "object"},
    };
    for (const auto& c : bad) {
        // A new object for each case, so a load that failed part way cannot affect the next.
        SceneObject& target = CreateObject("Bad");
        auto& animatorOfBad = target.AddComponent<Animator>();
        try {
            animatorOfBad.LoadStates(Json::parse(c.data));
            // Reached only when nothing was thrown. It records the failure without stopping, so
            // the remaining cases still run.
            ADD_FAILURE() << c.data << " was accepted";
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.data << ": " << e.what();
        }
    }
}

namespace {

/// Counts its entries and does what the test asks on each.
class Recorder final : public StateBehaviour {
public:
    explicit Recorder(std::function<void(Animator&)> onEnter = {}) : onEnter_(std::move(onEnter)) {}
    void OnStateEnter(Animator& animator) override {
        // Counted before the callback, so an entry whose callback throws is still recorded. The
        // check below is needed because calling an empty std::function throws.
        ++entries;
        if (onEnter_)
            onEnter_(animator);
    }
    int entries = 0;

private:
    std::function<void(Animator&)> onEnter_;
};

}  // namespace

TEST_F(AnimatorTest, StateBehavioursRunOnEveryEntryOfTheirState) {
    // The test keeps its own shared pointers to read the counts after handing the behaviours over.
    auto shown = std::make_shared<Recorder>();
    auto hidden = std::make_shared<Recorder>();
    ASSERT_TRUE(animator->AddBehaviour("Shown", shown));
    ASSERT_TRUE(animator->AddBehaviour("Hidden", hidden));
    EXPECT_FALSE(animator->AddBehaviour("Nowhere", std::make_shared<Recorder>()));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no state 'Nowhere'"), 1);

    animator->SetTrigger("Show");
    Frames(2);
    EXPECT_EQ(shown->entries, 1);
    // The transition from any state also applies to Shown itself, which is then entered anew.
    animator->SetTrigger("Show");  // from any state, Shown again
    Frames(1);
    EXPECT_EQ(shown->entries, 2);
    object.SetActive(false);
    object.SetActive(true);  // the default state is entered again
    // One and not two: the fixture had already entered Hidden before this behaviour was added.
    EXPECT_EQ(hidden->entries, 1);
}

TEST_F(AnimatorTest, SpeedScalesTheClipAndRefusesWhatCannotBeATime) {
    animator->AddBehaviour("Shown", std::make_shared<Recorder>([](Animator& a) { a.SetSpeed(2); }));
    animator->SetTrigger("Show");
    // One frame to take the trigger, then 8 frames at 2/64 s each make 0.25 s of clip time, the
    // whole clip.
    Frames(1 + FramesFor(0.125f));  // half the clip's time at twice the speed
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(animator->IsPlaying());

    // Each refused speed leaves the last good one, 2, in place.
    for (float bad :
         {-1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        animator->SetSpeed(bad);
        EXPECT_EQ(animator->Speed(), 2.0f) << bad;
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "refused"), 3);
    // Zero is a valid speed. Gone is entered but its clip stays at time 0, where the scale is
    // still 1.
    animator->SetSpeed(0);  // holds the pose
    animator->SetTrigger("Hide");
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(AnimatorTest, IntegersKeepTheirValuesAndABehaviourThatThrowsIsLogged) {
    // An integer that was never set reads as 0.
    EXPECT_EQ(animator->GetInteger("Random"), 0);
    animator->SetInteger("Random", 2);
    animator->SetInteger("Other", -1);
    EXPECT_EQ(animator->GetInteger("Random"), 2);
    // The exception must not escape into the frame: it is logged with its text, the state change
    // stands, and the behaviour added after it still runs.
    animator->AddBehaviour("Shown", std::make_shared<Recorder>([](Animator&) {
                               throw std::runtime_error("decoration broke");
                           }));
    auto after = std::make_shared<Recorder>();
    animator->AddBehaviour("Shown", after);
    animator->SetTrigger("Show");
    Frames(1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "decoration broke"), 1);
    EXPECT_EQ(after->entries, 1) << "the next behaviour still runs";
    EXPECT_EQ(animator->CurrentState(), "Shown");
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(animator->GetInteger("Random"), 2);
    EXPECT_EQ(animator->GetInteger("Other"), -1);
}
