/*
 * Checks the haptic service, the particle effect table and the camera relay by what they leave
 * behind. Impulses are read from the haptics recorder, effects from the active flag of their
 * objects, and camera calls from a fake component that notes them. Haptic routines are timed in
 * frames of 1/60 s, with the first step run inside StartRoutine before a frame passes. An effect
 * object is switched on to play and goes inactive again by itself once its particles are gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/particles/particle_system.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "feedback/camera_shaker.hpp"
#include "feedback/feedback_relays.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "tests/feedback/feedback_fixture.hpp"

using namespace vindle;
using namespace vindle::ParticleEffects;
using eng::HapticImpact;
using vindle::test::FeedbackTest;

TEST_F(FeedbackTest, EachIntensityPlaysItsImpactUnlessTheEditorRunsOrHapticsAreOff) {
    bool editor = false;
    bool on = true;
    // The service asks these functions at each play, and the lambdas capture by reference, so
    // flipping the flags below takes effect at the next call.
    haptics().isEditorSource = [&] { return editor; };
    haptics().hapticOnSource = [&] { return on; };

    haptics().Play(HapticIntensity::Light);
    haptics().AnimationEventPlayMedium();
    haptics().AnimationEventPlayHeavy();
    haptics().Play(static_cast<HapticIntensity>(7));  // no such strength: nothing
    ASSERT_EQ(felt().Count(), 3);
    EXPECT_EQ(felt().Records()[0].impact, HapticImpact::Light);
    EXPECT_EQ(felt().Records()[1].impact, HapticImpact::Medium);
    EXPECT_EQ(felt().Records()[2].impact, HapticImpact::Heavy);

    // Either condition alone must block: first the editor with haptics on, then haptics off
    // outside the editor, so the count stays at 3.
    editor = true;
    haptics().Play(HapticIntensity::Heavy);
    editor = false;
    on = false;
    haptics().AnimationEventPlayLight();
    EXPECT_EQ(felt().Count(), 3);
}

TEST_F(FeedbackTest, AHapticSequenceTakesItsTimeWhetherOrNotItIsFelt) {
    for (bool on : {true, false}) {
        felt().Clear();
        haptics().hapticOnSource = [on] { return on; };
        // Two medium impulses 0.25 s apart (15 frames), the second wait ending the routine.
        eng::RoutineHandle run =
            haptics().StartRoutine(haptics().HapticSequence(HapticIntensity::Medium, 2, 0.25f));
        EXPECT_EQ(felt().Count(), on ? 1 : 0);
        // Fourteen frames are 0.233 s, still short of 0.25 s; the fifteenth brings the second
        // impulse, and fifteen more end the routine at frame 30, felt or not.
        Frames(14);
        EXPECT_EQ(felt().Count(), on ? 1 : 0);
        Frames(1);
        EXPECT_EQ(felt().Count(), on ? 2 : 0);
        Frames(14);
        EXPECT_TRUE(run.IsRunning()) << "haptics on: " << on;
        Frames(1);
        EXPECT_FALSE(run.IsRunning()) << "haptics on: " << on;
        if (on) {
            EXPECT_EQ(felt().Records()[1].frame - felt().Records()[0].frame, 15u);
        }
    }
}

TEST_F(FeedbackTest, AHapticSequenceWithNoIterationsEndsAtOnce) {
    for (int iterations : {0, -3}) {
        eng::RoutineHandle run = haptics().StartRoutine(
            haptics().HapticSequence(HapticIntensity::Heavy, iterations, 1.0f));
        // The routine has ended before StartRoutine returns, so the 1 s wait is not entered for a
        // count of zero or less.
        EXPECT_FALSE(run.IsRunning()) << iterations;
    }
    EXPECT_EQ(felt().Count(), 0);
}

TEST_F(FeedbackTest, AnEffectIsMovedShownAndHidesItselfWhenDone) {
    const std::vector<ParticleEffectType> built = {
        ParticleEffectType::Flash, ParticleEffectType::Spark, ParticleEffectType::LockSpark,
        ParticleEffectType::Smoke, ParticleEffectType::Explosion};
    for (ParticleEffectType type : built)
        ASSERT_TRUE(effects().effectTable.count(type)) << static_cast<int>(type);

    ParticleEffect& spark = *effects().effectTable.at(ParticleEffectType::Spark);
    eng::SceneObject& object = spark.GetSceneObject();
    EXPECT_FALSE(object.ActiveSelf());
    effects().ShowParticleEffectAt(ParticleEffectType::Spark, {1, 2, -6});
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(object.GetTransform().Position().z, -6);
    Frames(5);

    // Shown again while it plays: it only moves.
    const auto& ps = *object.GetComponent<eng::ParticleSystem>();
    // The count is taken before the second call; a new burst on top of the running one would raise
    // it above this.
    const int alive = ps.ParticleCount();
    ASSERT_GT(alive, 0);
    effects().ShowParticleEffectAt(ParticleEffectType::Spark, {4, 5, -6});
    EXPECT_EQ(object.GetTransform().Position().x, 4);
    Frames(1);
    EXPECT_LE(ps.ParticleCount(), alive);

    Frames(60);  // the longest spark lives 0.6 s
    EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(FeedbackTest, AKindWithoutAnEffectObjectShowsNothing) {
    effects().effectTable.erase(ParticleEffectType::Smoke);
    effects().ShowParticleEffectAt(ParticleEffectType::Smoke, {0, 0, -6});
    effects().ShowParticleEffectAt(ParticleEffectType::CircleWipe, {0, 0, -6});
    std::vector<eng::ParticleSystem*> systems;
    // Passing false leaves out inactive objects, and the built effects stay inactive until shown,
    // so an empty list means that nothing was switched on.
    effects().GetSceneObject().GetComponentsInChildren(systems, false);
    EXPECT_TRUE(systems.empty());
}

TEST_F(FeedbackTest, TheEffectTableFindsDeepInactiveEffectsAndKeepsTheFirstOfAKind) {
    // The first wipe hangs two levels down, under objects that are switched off, and its duplicate
    // comes later in the tree, so the search must look inside inactive branches and keep the entry
    // it met first.
    eng::SceneObject& root = eng::CreateObject("Effects");
    root.SetActive(false);
    eng::SceneObject& group = eng::CreateObject("Group", &root.GetTransform());
    group.SetActive(false);
    auto add = [](eng::SceneObject& parent, const char* name, ParticleEffectType type) {
        eng::SceneObject& o = eng::CreateObject(name, &parent.GetTransform());
        o.SetActive(false);
        o.AddComponent<ParticleEffect>().effectType = type;
        return &o;
    };
    eng::SceneObject* first = add(group, "Wipe", ParticleEffectType::CircleWipe);
    add(root, "Wipe again", ParticleEffectType::CircleWipe);
    add(root, "Coin wipe", ParticleEffectType::CoinCircleWipe);

    // A second manager is a duplicate and goes, so build this one's table standalone.
    eng::Destroy(effects().GetSceneObject());
    Frames();
    auto& manager = root.AddComponent<ParticleEffectManager>();
    root.SetActive(true);
    // Three effects of two kinds give two entries.
    ASSERT_EQ(manager.effectTable.size(), 2u);
    EXPECT_EQ(&manager.effectTable.at(ParticleEffectType::CircleWipe)->GetSceneObject(), first);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Two particle effects of kind 4"), 1);

    manager.ShowParticleEffectAt(ParticleEffectType::CircleWipe, {0, 3, -6});
    EXPECT_TRUE(first->ActiveSelf());
}

namespace {

// Being a component as well as an ICameraShaker, it can be found in the scene: the test adds it to
// an object and does not hand it to the relay.
class FakeCamera final : public eng::Component, public ICameraShaker {
public:
    int pulses = 0;
    std::vector<std::pair<float, float>> shakes;
    void PulseCamera() override { ++pulses; }
    void ShakeCamera(float intensity, float duration) override {
        shakes.push_back({intensity, duration});
    }
};

}  // namespace

TEST_F(FeedbackTest, TheCameraRelayPulsesOrShakesWithAHeavyImpulse) {
    auto& relay = eng::CreateObject("pulse anim").AddComponent<CameraShakeEvent>();
    relay.intensity = 0.25f;
    relay.duration = 1.0f;
    relay.StartShake();  // no camera controller yet: only the haptic
    EXPECT_EQ(felt().Count(HapticImpact::Heavy), 1);

    auto& camera = eng::CreateObject("camera").AddComponent<FakeCamera>();
    // The pulse adds no haptic: two StartShake calls, one without and one with a camera, account
    // for both impulses counted below.
    relay.PlayPulseCamera();
    relay.StartShake();
    EXPECT_EQ(camera.pulses, 1);
    ASSERT_EQ(camera.shakes.size(), 1u);
    EXPECT_EQ(camera.shakes[0], std::make_pair(0.25f, 1.0f));
    EXPECT_EQ(felt().Count(HapticImpact::Heavy), 2);
    EXPECT_EQ(felt().Count(), 2);
}
