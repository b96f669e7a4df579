// The frame loop: phase order, fixed steps, clocks, focus and pause, and a frame that allocates
// nothing once the game is running.

#include "engine/scene/engine.hpp"

#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

#include <gmock/gmock.h>

#include "engine/routine/main_thread.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/time.hpp"
#include "tests/engine/scene/scene_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace eng;
using eng::test::Journal;
using eng::test::Recorder;
using eng::test::SceneTest;
using ::testing::ElementsAre;

namespace {

// Feeds engines frames of known length and checks what each frame runs and what the clocks read.
// PhaseSystem, the Recorders and the Watch routine write to one journal, so system phases,
// component hooks and routine resumes can be compared as a single sequence. StepCounter samples
// the clock from inside its hooks instead. CreateObject and Time are called without naming an
// engine, so a test that builds a second Engine relies on those calls reaching the newest one. The
// allocation tests run warm-up frames first and count over the frames that follow.
class PhaseSystem : public EngineSystem {
public:
    explicit PhaseSystem(Journal& journal) : journal_(journal) {}
    void PollInput() override { journal_.Add("PollInput"); }
    void FixedStep(float step) override {
        journal_.Add("FixedStep");
        EXPECT_FLOAT_EQ(step, Time::FixedDeltaTime());
    }
    void Animate() override { journal_.Add("Animate"); }
    void LateUpdate() override { journal_.Add("SystemLateUpdate"); }
    void Render() override { journal_.Add("Render"); }
    void EndOfFrame() override { journal_.Add("EndOfFrame"); }

private:
    Journal& journal_;
};

// Passes through three waits in turn, each leaving a line that shows the phase it resumed in. The
// frame wait is registered during a fixed step and is not met in that same frame, so the full run
// takes two frames.
Routine Watch(Journal& journal) {
    co_await WaitForFixedUpdate{};
    journal.Add("routine:fixed");
    co_await NextFrame{};
    journal.Add("routine:frame");
    co_await WaitForEndOfFrame{};
    journal.Add("routine:end");
}

class EngineTest : public SceneTest {};

TEST_F(EngineTest, AFrameRunsItsPhasesInOrder) {
    engine.AddSystem<PhaseSystem>(journal);
    Recorder& a = Record(CreateObject("A"), "A");
    Recorder& doomed = Record(CreateObject("Doomed"), "Doomed");
    Frame();  // starts both; the first 0.02 s step is not due yet
    // Doomed destroys A, not itself. A has already had its LateUpdate by then, so its teardown
    // lines show where destruction falls: after the systems' LateUpdate and before Render.
    doomed.onLateUpdate = [&] { Destroy(a); };
    MainThread::Post([&] { journal.Add("posted"); });
    a.StartRoutine(Watch(journal));
    journal.Clear();
    engine.Frame(0.01f);  // makes one step due
    EXPECT_THAT(journal.lines,
                ElementsAre("posted", "PollInput", "A.FixedUpdate", "Doomed.FixedUpdate",
                            "FixedStep", "routine:fixed", "A.Update", "Doomed.Update", "Animate",
                            "A.LateUpdate", "Doomed.LateUpdate", "SystemLateUpdate", "A.OnDisable",
                            "A.OnDestroy", "Render", "EndOfFrame"));
}

TEST_F(EngineTest, FrameAndEndOfFrameWaitsResumeInTheirPhases) {
    engine.AddSystem<PhaseSystem>(journal);
    Recorder& a = Record(CreateObject("A"), "A");
    Frame();
    a.StartRoutine(Watch(journal));
    Frame();  // the fixed step, then the frame wait registers
    EXPECT_THAT(journal.With("routine"), ElementsAre("routine:fixed"));
    journal.Clear();
    Frame();
    // A frame wait resumes after the Updates and before Animate; an end-of-frame wait resumes
    // after Render but ahead of the systems' own EndOfFrame.
    EXPECT_THAT(journal.lines,
                ElementsAre("PollInput", "A.FixedUpdate", "FixedStep", "A.Update", "routine:frame",
                            "Animate", "A.LateUpdate", "SystemLateUpdate", "Render", "routine:end",
                            "EndOfFrame"));
}

class StepCounter : public Component {
public:
    void FixedUpdate() override {
        ++steps;
        deltaInFixed = Time::DeltaTime();
    }
    void Update() override { deltaInUpdate = Time::DeltaTime(); }
    int steps = 0;
    float deltaInFixed = 0, deltaInUpdate = 0;
};

TEST_F(EngineTest, FixedStepsFollowScaledTimeUpToACap) {
    struct Case {
        float dt;
        int frames;
        float scale;
        int steps;
        float step = 0.02f;
    } cases[] = {
        {1.0f / 60, 60, 1, 50},     // 0.02 s steps in one second of 60 Hz frames
        {1.0f / 60, 600, 1, 500},   // no drift over ten seconds
        {1.0f / 60, 60, 0.5f, 25},  // slow motion
        {1.0f / 60, 60, 0, 0},      // paused
        {1.0f / 3, 1, 1, 8},        // a long frame is capped at 8 steps...
        {5.0f, 1, 1, 8},            // ...and clamped to 1/3 s first
        // Exactly five steps' worth of time, a hair short in floating point, still runs five.
        {1.0f / 144, 60, 0.2f, 5, 1.0f / 60},
    };
    // A new engine per case keeps leftover time and steps from leaking into the next. The
    // zero-length frame runs Start without adding time, and scale and step are set once that
    // engine exists. For the first case, 60 frames of 1/60 s make 1 s, or 50 steps of 0.02 s.
    for (const Case& c : cases) {
        Engine fresh;
        StepCounter& counter = CreateObject("Counter").AddComponent<StepCounter>();
        fresh.Frame(0);  // Start
        Time::SetTimeScale(c.scale);
        Time::SetFixedDeltaTime(c.step);
        fresh.RunFrames(c.frames, c.dt);
        EXPECT_EQ(counter.steps, c.steps) << c.dt << " x " << c.frames << " at " << c.scale;
    }
    // The backlog past the cap is dropped: a short frame after a long one runs one step, not 8.
    Engine fresh;
    // The 1/3 s frame holds 16 whole steps plus about 0.0133 s. Eight run and the other whole
    // steps are dropped, but the fraction must stay: with the next 0.0167 s it makes 0.03 s,
    // enough for the ninth step. The new engine must also not inherit the last case's 0.2 time
    // scale, which would leave too few steps.
    StepCounter& counter = CreateObject("Counter").AddComponent<StepCounter>();
    fresh.Frame(0);
    fresh.Frame(1.0f / 3);
    fresh.Frame(1.0f / 60);
    EXPECT_EQ(counter.steps, 9);
}

TEST_F(EngineTest, DeltaTimeIsTheStepInsideFixedUpdateAndScaledOutside) {
    StepCounter& counter = CreateObject("Counter").AddComponent<StepCounter>();
    Time::SetTimeScale(0.5f);
    // Each 0.05 s frame is 0.025 s of scaled time, which differs from the 0.02 s step, so the two
    // readings cannot be confused.
    engine.RunFrames(10, 0.05f);
    EXPECT_FLOAT_EQ(counter.deltaInFixed, 0.02f);
    EXPECT_FLOAT_EQ(counter.deltaInUpdate, 0.025f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
}

TEST_F(EngineTest, ClocksAccumulateScaledUnscaledAndReal) {
    engine.RunFrames(30, 1.0f / 60);
    Time::SetTimeScale(0);
    engine.RunFrames(30, 1.0f / 60);
    // Real time gains the full 2 s: 0.5 + 0.5 + 2 = 3. Unscaled time gains the clamped 1/3 s, and
    // scaled time stays at 0.5 because the scale is still 0.
    engine.Frame(2.0f);  // clamped for game clocks, not for real time
    EXPECT_NEAR(Time::TimeSinceStart(), 0.5, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 1.0 + 1.0 / 3, 1e-6);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 3.0, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 61u);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0);

    // All three values are refused with an error and the previous ones stay: the scale keeps the 0
    // set above, and the step its 0.02 s.
    Time::SetTimeScale(-1);
    Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    Time::SetFixedDeltaTime(0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "refused"), 3);
    EXPECT_EQ(Time::TargetFrameRate(), -1);
    Time::SetTargetFrameRate(60);
    EXPECT_EQ(Time::TargetFrameRate(), 60);
}

class FocusWatcher : public Component {
public:
    void OnApplicationFocus(bool focus) override { seen.push_back(focus ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    std::vector<std::string> seen;
};

TEST_F(EngineTest, FocusAndPauseReachActiveEnabledComponentsOnChange) {
    FocusWatcher& on = CreateObject("On").AddComponent<FocusWatcher>();
    FocusWatcher& disabled = CreateObject("Disabled").AddComponent<FocusWatcher>();
    SceneObject& hidden = CreateObject("Hidden");
    FocusWatcher& inactive = hidden.AddComponent<FocusWatcher>();
    disabled.SetEnabled(false);
    hidden.SetActive(false);
    engine.SetApplicationFocus(true);  // already focused: no change
    engine.SetApplicationFocus(false);
    engine.SetApplicationPause(true);
    // Repeating the current state sends nothing, so one "pause" is expected from two calls.
    engine.SetApplicationPause(true);
    engine.SetApplicationFocus(true);
    EXPECT_THAT(on.seen, ElementsAre("blur", "pause", "focus"));
    EXPECT_TRUE(disabled.seen.empty());
    EXPECT_TRUE(inactive.seen.empty());
}

class FailingSystem : public EngineSystem {
public:
    void Animate() override { throw std::runtime_error("tween blew up"); }
    void Render() override { ++renders; }
    int renders = 0;
};

// Calls back into the engine whose frame is running. The call is refused and logged, and does not
// advance the frame count.
class Reentrant : public Component {
public:
    void Update() override { Engine::Current()->Frame(0.1f); }
};

TEST_F(EngineTest, FrameSurvivesFailingSystemsAndRefusesReentry) {
    FailingSystem& failing = engine.AddSystem<FailingSystem>();
    CreateObject("R").AddComponent<Reentrant>();
    Frame(2);
    // Animate threw in both frames, yet Render, a later phase of the same system, still ran each
    // time.
    EXPECT_EQ(failing.renders, 2);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "tween blew up"), 2);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "called from inside a frame"), 2);
    EXPECT_EQ(Time::FrameCount(), 2u);
}

// Covers the everyday work of a moving object in one component: a transform written and read back,
// an event raised, and optionally a child switched on and off during Update, which changes what
// has to be ticked while the frame is under way.
class Spinner : public Component {
public:
    void FixedUpdate() override { angle += Time::DeltaTime(); }
    void Update() override {
        GetTransform().SetLocalEulerAngles({0, 0, angle});
        position = GetTransform().Position();
        moved.Raise(angle);
        if (blink)  // a blinking light: its child goes off and on every frame
            blink->SetActive(!blink->ActiveSelf());
    }
    SceneObject* blink = nullptr;
    void LateUpdate() override { ++lates; }
    float angle = 0;
    Vec3 position;
    int lates = 0;
    Event<float> moved;
};

TEST_F(EngineTest, SteadyStateFramesDoNotAllocate) {
    std::vector<Spinner*> spinners;
    Transform& parent = CreateObject("Parent").GetTransform();
    float heard = 0;
    for (int i = 0; i < 100; ++i) {
        Spinner& s = CreateObject("Spinner", &parent).AddComponent<Spinner>();
        spinners.push_back(&s);
    }
    SceneObject& light = CreateObject("Light", &spinners[0]->GetTransform());
    light.AddComponent<StepCounter>();
    spinners[0]->blink = &light;
    // The subscription must be kept in a variable, since the listener leaves when it is destroyed
    // and heard would stay 0.
    Subscription listen = spinners[0]->moved.Add([&](float a) { heard = a; });
    Frame(10);  // everything started and warmed up

    long allocations = 0;
    {
        // The inner block limits counting to the 60 frames, and the result is copied out so that
        // the checks below are not counted.
        vindle::test::AllocationCounter counter;
        Frame(60);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    // Ten warm-up frames plus 60 counted ones. Together with heard, this proves the frames did
    // their work, as an idle loop would allocate nothing too.
    EXPECT_EQ(spinners[99]->lates, 70);
    EXPECT_GT(heard, 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A ball that blinks starts a short routine every few frames: starting, stopping and ending
// routines reuses the scheduler's records once warm (the sanitizers turn the frame pool off).
class Blinker : public Component {
public:
    void Update() override {
        if (++frames % 3 != 0)
            return;
        // Blink lasts one frame and starts are three apart, so the handle is normally empty here;
        // the stop keeps two from overlapping.
        StopRoutine(blink);
        blink = StartRoutine(Blink(), "Blink");
    }
    Routine Blink() {
        co_await NextFrame{};
        ++blinks;
        blink = {};
    }
    RoutineHandle blink;
    int frames = 0;
    int blinks = 0;
};

TEST_F(EngineTest, StartingShortRoutinesInSteadyPlayDoesNotAllocate) {
    std::vector<Blinker*> blinkers;
    for (int i = 0; i < 20; ++i)  // names past any short-string buffer
        blinkers.push_back(&CreateObject("A ball with a rather long name " + std::to_string(i))
                                .AddComponent<Blinker>());
    // Warm-up covers ten starts per blinker, so the records are there to be reused when counting
    // begins.
    Frame(30);

    long allocations = 0;
    {
        vindle::test::AllocationCounter counter;
        Frame(90);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    // 30 + 90 = 120 updates, with a start on every third, make 40 starts. Each adds its blink one
    // frame later.
    EXPECT_EQ(blinkers[19]->blinks, 39);  // the 40th, started on the last frame, still waits
}
#endif

}  // namespace
