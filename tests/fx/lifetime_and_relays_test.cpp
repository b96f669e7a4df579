/*
 * Measures in engine time when timed components destroy or hide their objects, then checks those
 * that act on animation events and state entries. The timed tests share a helper that runs short
 * frames until a condition holds and returns the seconds taken, or -1, which also serves as the
 * expected value for an object that must stay shown. Where waking or enabling starts a component,
 * it is configured while inactive or disabled. The animator tests re-enter a looping state by
 * trigger and inspect the speed or parameter its behaviour leaves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "engine/anim/animation.hpp"
#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animation_curve.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/anim/tween_system.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/time.hpp"
#include "fx/animation_relays.hpp"
#include "fx/lifetime_components.hpp"
#include "tests/fx/effects_fixture.hpp"

namespace vindle::test {
namespace {

constexpr float kStep = 0.01f;

/// A clip `seconds` long that grows its object's x scale from 0 to 1.
std::shared_ptr<const eng::AnimationClip> Grow(const char* name, float seconds,
                                               eng::WrapMode wrap = eng::WrapMode::Once) {
    eng::AnimationClip clip(name);
    clip.SetCurve("", eng::AnimatedProperty::LocalScaleX,
                  eng::AnimationCurve::Linear(0, 0, seconds, 1));
    clip.SetWrapMode(wrap);
    return eng::AnimationClips::Register(std::move(clip));
}

class LifetimeTest : public EffectsTest {
protected:
    /// Runs frames of kStep until `done` holds or `limit` seconds pass; the seconds it took
    /// (or -1).
    template <class F>
    float SecondsUntil(F done, float limit = 3) {
        const float start = eng::Time::TimeSinceStart();
        // A frame runs before each check, so even a condition that already holds takes one step:
        // an expected 0 comes back as about 0.01. `done` is called once per frame, which lets a
        // caller keep time or act inside it.
        for (float waited = 0; waited < limit; waited += kStep) {
            Frames(1, kStep);
            if (done())
                return eng::Time::TimeSinceStart() - start;
        }
        return -1;
    }
};

// --- the timed ends -----------------------------------------------------------------------------

TEST_F(LifetimeTest, ADelayedDestroyerDestroysItsObjectOnTimeShownOrNot) {
    struct Case {
        const char* name;
        float desTime;
        bool hiddenMeanwhile;
        float expected;
    };
    // NaN fails every ordered comparison, so a plain `desTime <= 0` test would let it through; it
    // must end at once like zero and negative times.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"half a second", 0.5f, false, 0.5f},
        {"hidden meanwhile", 0.5f, true, 0.5f},
        {"no time", 0, false, 0},
        {"less than none", -1, false, 0},
        {"not a number", nan, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::SceneObject& o = Object(c.name);
        o.AddComponent<DelayedDestroyer>().desTime = c.desTime;
        // Turns false once the object is destroyed. After that `o` must not be used, so the checks
        // go through this.
        const eng::Ref<eng::SceneObject> object = &o;
        Frames(1, kStep);  // its first frame: the timer starts
        ASSERT_TRUE(object);
        // Hidden only after the timer has started: hiding must neither pause nor cancel the
        // countdown.
        if (c.hiddenMeanwhile)
            o.SetActive(false);
        // If the object were never destroyed this would be -1, far outside the tolerance of each
        // expected time.
        const float took = SecondsUntil([&] { return !object; });
        EXPECT_NEAR(took, c.expected, 2.5f * kStep);
    }
    EXPECT_EQ(eng::TweenSystem::Current()->ActiveCount(), 0);
}

TEST_F(LifetimeTest, AnObjectDestroyedBeforeItsTimeEndsItsTimerQuietly) {
    eng::SceneObject& o = Object("Spark");
    o.AddComponent<DelayedDestroyer>().desTime = 1;
    Frames(2, kStep);
    eng::Destroy(o);
    // 200 steps are 2 s, well past the 1 s at which the timer would have fired for an object that
    // is gone.
    Frames(200, kStep);
    EXPECT_EQ(eng::TweenSystem::Current()->ActiveCount(), 0);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0);
}

TEST_F(LifetimeTest, ObjectDestroyHidesItsObjectWaitAfterTheLastEnable) {
    struct Case {
        const char* name;
        float wait;
        float enableAgainAt;  // the component disabled and enabled at this time, or -1
        float expected;
    };
    const Case cases[] = {
        {"once", 0.5f, -1, 0.5f},
        {"enabled again within the wait", 0.5f, 0.3f, 0.8f},
        {"no wait", 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::SceneObject& o = Object(c.name);
        auto& hide = o.AddComponent<ObjectDestroy>();
        // The object is already active, so the component is switched off while `Wait` is set;
        // enabling it then starts the countdown with this case's value.
        hide.SetEnabled(false);
        hide.Wait = c.wait;
        hide.SetEnabled(true);
        float elapsed = 0;
        const float took = SecondsUntil([&] {
            elapsed += kStep;
            // `elapsed` is a sum of rounded steps and may never equal 0.3 exactly, so half a step
            // either way picks the one nearest frame. Restarting there moves the end from 0.5 to
            // 0.3 + 0.5 = 0.8 s.
            if (c.enableAgainAt >= 0 && std::abs(elapsed - c.enableAgainAt) < kStep / 2) {
                hide.SetEnabled(false);
                hide.SetEnabled(true);
            }
            return !o.ActiveSelf();
        });
        EXPECT_NEAR(took, c.expected, 2.5f * kStep);
        EXPECT_TRUE(eng::Ref<eng::SceneObject>(&o)) << "hidden, never destroyed";

        // Shown again, it hides itself again.
        o.SetActive(true);
        // Measured against `wait`, not `expected`: the second case takes 0.5 s this time, as
        // nothing restarts its countdown.
        EXPECT_NEAR(SecondsUntil([&] { return !o.ActiveSelf(); }), c.wait, 2.5f * kStep);
    }
}

TEST_F(LifetimeTest, WaitForAnimHidesItsObjectOnceItsAnimationStops) {
    struct Case {
        const char* name;
        eng::WrapMode wrap;
        float expected;  // -1: stays shown
    };
    const Case cases[] = {
        {"a clip played once", eng::WrapMode::Once, 0.25f},
        {"a looping clip", eng::WrapMode::Loop, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::SceneObject& o = Object(c.name);
        o.SetActive(false);
        o.AddComponent<eng::Animation>().AddClip(Grow(c.name, 0.25f, c.wrap));
        o.AddComponent<WaitForAnim>();
        o.SetActive(true);
        // The limit of 1 s lets the 0.25 s looping clip go round about four times; the helper then
        // returns -1, which matches that case's expected value.
        EXPECT_NEAR(SecondsUntil([&] { return !o.ActiveSelf(); }, 1), c.expected, 2.5f * kStep);
    }

    eng::SceneObject& bare = Object("NoAnimation");
    bare.AddComponent<WaitForAnim>();
    // Several frames, yet one error is expected: the missing animation is reported once, not on
    // each frame, and the object stays shown.
    Frames(5, kStep);
    EXPECT_TRUE(bare.ActiveSelf());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no animation to wait for"), 1);
}

// --- the relays ---------------------------------------------------------------------------------

TEST_F(LifetimeTest, AnimationEventsReachTheCallbacksAndPlayClipsByName) {
    eng::SceneObject& o = Object("Chest");
    o.SetActive(false);
    auto& animation = o.AddComponent<eng::Animation>();
    // Otherwise a clip could start on activation; here only the Play call below may start one.
    animation.playAutomatically = false;
    animation.AddClip(Grow("Open", 0.25f));
    eng::AnimationClip opening("Opening");
    // The clip has no curves, so its length is set by hand. The second event sits exactly at that
    // end and must still fire.
    opening.SetLength(0.1f);
    // Handlers are found by this string, so its spelling has to match the name the relay answers
    // to.
    opening.AddEvent({0.05f, "InvokEvent", 0, 0, ""});
    opening.AddEvent({0.1f, "PlayAnimation", 0, 0, "Open"});
    animation.AddClip(eng::AnimationClips::Register(std::move(opening)));
    auto& relay = o.AddComponent<AnimationEvent>();
    int calls = 0;
    relay.thisEvent.AddListener([&] { ++calls; });
    o.SetActive(true);

    ASSERT_TRUE(animation.Play("Opening"));
    // Six steps reach 0.06 s, past the event at 0.05 but short of the one at 0.1; the next six
    // reach 0.12 s and pass that too.
    Frames(6, kStep);
    EXPECT_EQ(calls, 1);
    Frames(6, kStep);
    EXPECT_TRUE(animation.IsPlaying("Open")) << "the clip's last event played the next clip";

    // The same handler reached by a message, without a clip, raises the callback a second time.
    EXPECT_EQ(eng::SendMessage(o, "InvokEvent"), 1);
    EXPECT_EQ(calls, 2);
    eng::MessageArgs args;
    args.stringParameter = "NoSuchClip";
    eng::SendMessage(o, "PlayAnimation", args);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "NoSuchClip"), 1);

    eng::SceneObject& bare = Object("Bare");
    auto& alone = bare.AddComponent<AnimationEvent>();
    alone.PlayAnimation("Open");
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no animation to play 'Open' on"), 1);
}

class AnimatorStatesTest : public LifetimeTest {
protected:
    /// An animator on an idle loop that `behaviour` sits on, entered again at every "Again".
    eng::Animator& Looping(std::shared_ptr<eng::StateBehaviour> behaviour) {
        eng::SceneObject& o = Object("Decoration");
        o.SetActive(false);
        auto& animator = o.AddComponent<eng::Animator>();
        animator.AddState("Idle", Grow("Idle", 1, eng::WrapMode::Loop));
        // Leaving from any state lets "Idle" be entered again from itself, which is what runs the
        // behaviour anew.
        animator.AddTransition(eng::Animator::kAnyState, "Again", "Idle");
        animator.AddBehaviour("Idle", std::move(behaviour));
        // Activated last, because this first entry into "Idle" already runs the behaviour, before
        // any frame.
        o.SetActive(true);
        return animator;
    }
    void EnterAgain(eng::Animator& animator) {
        animator.SetTrigger("Again");
        // The trigger is acted on during a frame, so one has to run before the caller looks at the
        // result.
        Frames(1, kStep);
    }
};

TEST_F(AnimatorStatesTest,
       ADelayerDrawsASpeedBetweenTheInversesOfItsBoundsAndTheRestarterUndoesIt) {
    eng::Random::InitState(3);
    auto delayer = std::make_shared<Delayer>();
    // The bounds are durations and the speed is their inverse, so they swap ends: 4 gives the
    // slowest speed, 1 / 4 = 0.25, and 0.5 the fastest, 1 / 0.5 = 2.
    delayer->min = 0.5f;
    delayer->max = 4;
    eng::Animator& animator = Looping(delayer);
    std::set<float> speeds;
    for (int i = 0; i < 20; ++i) {
        EXPECT_GE(animator.Speed(), 0.25f);
        EXPECT_LE(animator.Speed(), 2);
        speeds.insert(animator.Speed());
        EnterAgain(animator);
    }
    EXPECT_GT(speeds.size(), 10u) << "a new draw on every entry";

    eng::Animator& restarted = Looping(std::make_shared<DelayRestarter>());
    restarted.SetSpeed(0.3f);
    EnterAgain(restarted);
    EXPECT_EQ(restarted.Speed(), 1);
}

TEST_F(AnimatorStatesTest, ADelayerWithABoundOfNoTimeLeavesTheSpeedAndSaysSo) {
    // The inverses of these would be infinite, negative and 0, none of them a playable speed, so
    // the animator must keep its 1.
    for (float bound : {0.0f, -1.0f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bound);
        auto delayer = std::make_shared<Delayer>();
        delayer->min = bound;
        delayer->max = 2;
        eng::Animator& animator = Looping(delayer);
        EXPECT_EQ(animator.Speed(), 1);
    }
    // One error for each bound, since each animator enters its state once, on activation.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "must be above zero seconds"), 3);
}

TEST_F(AnimatorStatesTest, ARandomatorOnlyEverWritesAStateItHas) {
    struct Case {
        int numberOfStates;
        std::set<int> allowed;
    };
    // A count of 1 or 0 leaves 0 as the sole value that may be seen.
    const Case cases[] = {{3, {0, 1, 2}}, {1, {0}}, {0, {0}}};
    eng::Random::InitState(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numberOfStates);
        auto randomator = std::make_shared<Randomator>();
        randomator->numberOfStates = c.numberOfStates;
        eng::Animator& animator = Looping(randomator);
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            seen.insert(animator.GetInteger(Randomator::kParameter));
            EnterAgain(animator);
        }
        // Equality checks both directions: no value outside the range, and each allowed one drawn
        // at least once in 60 looks. The fixed seed makes the draws repeatable.
        EXPECT_EQ(seen, c.allowed);
    }
}

}  // namespace
}  // namespace vindle::test
