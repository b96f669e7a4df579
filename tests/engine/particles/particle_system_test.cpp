/*
 * Runs particle effects through the engine in fixed steps of 1/60 s and reads the live particle
 * list to check what was emitted, how it aged and what happened to the object at the end. Expected
 * results come from frame counts: n frames are n/60 s, to be compared with the emission duration
 * and the particle lifetimes. Start takes the first frame of a newly shown effect, so its burst
 * appears only on the second.
 */
#include "engine/particles/particle_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// A spark burst: 20 particles at once, each living 0.5 to 1 s, hiding its object when done.
class ParticleTest : public ::testing::Test {
protected:
    // The object is inactive while the component is added and configured, so nothing plays until
    // the caller shows it with these settings in place. Emission lasts 0.2 s, less than the
    // shortest life of 0.5 s, so the particles alone decide when the effect is over.
    ParticleSystem& MakeBurst(std::uint32_t seed, const char* name = "spark") {
        SceneObject& o = CreateObject(name);
        o.SetActive(false);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.main.duration = 0.2f;
        ps.main.startLifetime = MinMaxFloat::Range(0.5f, 1.0f);
        ps.main.stopAction = ParticleStopAction::Disable;
        ps.main.randomSeed = seed;
        ps.emission.bursts = {{0.0f, 20}};
        return ps;
    }

    static std::vector<float> Lifetimes(const ParticleSystem& ps) {
        std::vector<float> out;
        for (const auto& p : ps.Particles())
            out.push_back(p.lifetime);
        return out;
    }

    // Declared before the engine, so it exists before the engine is built and outlives its
    // teardown.
    LogCapture log;
    Engine engine;
};

}  // namespace

TEST_F(ParticleTest, AnEffectHidesItselfWhenItsLongestLivedParticleDies) {
    ParticleSystem& ps = MakeBurst(7);
    SceneObject& o = ps.GetSceneObject();
    o.SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    engine.Frame(kFrame);  // Start; the burst fires on the first update
    engine.Frame(kFrame);
    ASSERT_EQ(ps.ParticleCount(), 20);
    const auto lifetimes = Lifetimes(ps);
    const float longest = *std::max_element(lifetimes.begin(), lifetimes.end());
    const float shortest = *std::min_element(lifetimes.begin(), lifetimes.end());
    EXPECT_GT(longest - shortest, 0.1f);  // really a range
    EXPECT_LE(longest, 1.0f);
    EXPECT_GE(shortest, 0.5f);

    // Particles age from their burst time: the effect is done `longest` seconds after it.
    float age = ps.Particles()[0].age;
    int frames = 0;
    // The object must hide in the same frame in which its last particle goes, so a visible object
    // with no particles fails here. A life of at most 1 s needs about 60 frames; the limit of 200
    // only keeps a broken stop action from looping forever.
    while (o.ActiveSelf() && frames < 200) {
        EXPECT_GT(ps.ParticleCount(), 0);
        engine.Frame(kFrame);
        age += kFrame;
        ++frames;
    }
    EXPECT_FALSE(o.ActiveSelf());
    // Pins the end to a single frame: the longest life was over at the last frame and not yet over
    // one frame earlier.
    EXPECT_GE(age, longest);
    EXPECT_LT(age - kFrame, longest);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(ParticleTest, ShowingItAgainReplaysTheSameDraws) {
    ParticleSystem& a = MakeBurst(42, "a");
    ParticleSystem& b = MakeBurst(42, "b");
    ParticleSystem& c = MakeBurst(43, "c");
    for (auto* ps : {&a, &b, &c})
        ps->GetSceneObject().SetActive(true);
    engine.RunFrames(2, kFrame);
    const auto first = Lifetimes(a);
    EXPECT_EQ(first, Lifetimes(b));
    EXPECT_NE(first, Lifetimes(c));

    // 120 frames are 2 s, well past the longest possible life of 1 s, so the stop action has
    // hidden the object by now.
    engine.RunFrames(120, kFrame);
    ASSERT_FALSE(a.GetSceneObject().ActiveSelf());
    a.GetSceneObject().SetActive(true);
    // One frame is enough this time, because Start already ran on the first showing. The lifetimes
    // match exactly, as a replay draws from the seed again instead of continuing the old sequence.
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(Lifetimes(a), first);
}

TEST_F(ParticleTest, EmissionCountsBurstsAndRateWithinTheCap) {
    struct Case {
        float rate;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
        int expected;  // emitted over one second of emission
    };
    const std::vector<Case> cases = {
        {30, {}, 100, 30},
        {0, {{0.0f, 5}, {0.5f, 3}}, 100, 8},
        {10, {{0.25f, 4}}, 100, 14},
        {60, {{0.0f, 50}}, 40, 40},
    };
    for (const Case& c : cases) {
        SceneObject& o = CreateObject("fountain");
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.main.playOnAwake = false;
        ps.main.duration = 1.0f;
        ps.main.startLifetime = MinMaxFloat::Constant(10);
        ps.main.maxParticles = c.maxParticles;
        ps.emission.rateOverTime = c.rate;
        ps.emission.bursts = c.bursts;
        ps.Play();
        // 70 frames are about 1.17 s, past the 1 s of emission, while the particles live 10 s.
        // None has died, so the live count equals the emitted total: a rate of 10 plus a burst of
        // 4 gives 14, and a burst of 50 under a cap of 40 gives 40 with no room left for the rate.
        engine.RunFrames(70, kFrame);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << "rate " << c.rate;
        EXPECT_FALSE(ps.IsEmitting());
        EXPECT_TRUE(ps.IsAlive());
        Destroy(o);
    }
}

TEST_F(ParticleTest, DisablingClearsAtOnceAndLoopingNeverEnds) {
    ParticleSystem& ps = MakeBurst(1);
    ps.main.loop = true;
    SceneObject& o = ps.GetSceneObject();
    o.SetActive(true);
    // 5 s hold 25 cycles of 0.2 s. Lives of at least 0.5 s reach over the next two cycles, so
    // several bursts of 20 are alive together.
    engine.RunFrames(300, kFrame);
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_TRUE(ps.IsEmitting());
    EXPECT_GT(ps.ParticleCount(), 20);  // later cycles burst again

    o.SetActive(false);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutTheirLivesAndDestroyRemovesTheObject) {
    SceneObject& o = CreateObject("smoke");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.main.loop = true;
    ps.main.startLifetime = MinMaxFloat::Constant(0.5f);
    ps.main.stopAction = ParticleStopAction::Destroy;
    ps.emission.rateOverTime = 20;
    engine.RunFrames(30, kFrame);
    const Ref<SceneObject> handle(&o);
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    // Stop() ends emission only. At 20 per second the newest particle is at most about 3 frames
    // old here, so 25 more frames leave it short of its 30-frame life; the 10 after that carry it
    // past the end, and the object goes with it.
    engine.RunFrames(25, kFrame);
    EXPECT_TRUE(handle);
    engine.RunFrames(10, kFrame);
    EXPECT_FALSE(handle);
}

TEST_F(ParticleTest, GravitySizeAndColourFollowTheParticleLife) {
    SceneObject& o = CreateObject("flash");
    o.GetTransform().SetPosition({2, 3, -6});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.main.playOnAwake = false;
    ps.main.startSpeed = MinMaxFloat::Constant(0);
    ps.main.startLifetime = MinMaxFloat::Constant(1);
    ps.main.startSize = MinMaxFloat::Constant(2);
    ps.main.gravityModifier = 1;
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.end = Color::White().WithAlpha(0);
    ps.Play();
    ps.Emit(1);
    // At 0.5 s of a 1 s life the size curve gives 2 * 0.5 = 1 and the alpha is halfway from 1 to
    // 0. One frame too many or too few would shift the size by 0.033, more than the tolerance.
    engine.RunFrames(30, kFrame);  // half its life
    ASSERT_EQ(ps.ParticleCount(), 1);
    const auto& p = ps.Particles()[0];
    EXPECT_EQ(p.position.x, 2);
    EXPECT_LT(p.position.y, 3 - 1.0f);  // about g t^2 / 2 = 1.2 down
    EXPECT_EQ(p.position.z, -6);
    EXPECT_NEAR(p.size, 1.0f, 0.02f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
}
