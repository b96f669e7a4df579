/*
 * Measures waits by the frame in which the waiting routine goes on. Small helper routines await
 * something and then write loop.frame into a variable of the test, which runs a set number of
 * frames and compares. Tests control time through the loop's timeScale and dt instead of sleeping,
 * so the expected frames are exact. Frame 0 is the time before the first frame, so a result of 0
 * means "still waiting" for waits that need a frame; where a wait may end at once, the variable
 * starts at 99.
 */
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/routine/routine.hpp"
#include "engine/routine/scheduler.hpp"
#include "engine/routine/waits.hpp"
#include "tests/engine/routine/frame_loop.hpp"

using namespace eng;
using eng::test::FrameLoop;
using eng::test::RoutineTest;

namespace {

// Waits are passed by value: a lazy routine must not keep a reference to a caller's temporary.
template <class W>
Routine ResumeForever(W wait, const FrameLoop& loop, std::vector<std::uint64_t>& resumedIn) {
    // The same wait object is awaited again on each turn, so every await must begin afresh and not
    // find the last one's time already used up.
    for (;;) {
        co_await wait;
        resumedIn.push_back(loop.frame);
    }
}

// Marks a single resume. The wait is copied into the coroutine frame, so a temporary at the call
// site is enough.
template <class W>
Routine WaitThenMark(W wait, const FrameLoop& loop, std::uint64_t& resumedIn) {
    co_await wait;
    resumedIn = loop.frame;
}

// Refers to a wait owned elsewhere, the way the game hands out cached waits.
Routine WaitOnShared(const WaitForSeconds& wait, const FrameLoop& loop, std::uint64_t& resumedIn) {
    // Nothing is copied here, so the owner must keep the wait alive until the routine has gone on.
    co_await wait;
    resumedIn = loop.frame;
}

}  // namespace

TEST_F(RoutineTest, ZeroNegativeAndNaNWaitsLastExactlyOneFrame) {
    // Each resumes once per frame: never in the frame it was registered in, never twice in one.
    auto check = [&](auto wait, const char* what, double timeScale) {
        SCOPED_TRACE(what);
        for (bool fromUpdate : {false, true}) {
            SCOPED_TRACE(fromUpdate ? "started in frame 3's update" : "started after frame 3");
            std::vector<std::uint64_t> resumedIn;
            FrameLoop local;
            local.timeScale = timeScale;
            // Both variants register the wait in frame 3 and stop after frame 7: 2 + 5 frames when
            // started from the update, 3 + 4 otherwise.
            local.Frames(fromUpdate ? 2 : 3);
            if (fromUpdate) {
                local.update = [&] {
                    // The update callback runs in every frame; without this test it would start
                    // another routine each time.
                    if (local.frame == 3)
                        local.Start(ResumeForever(wait, local, resumedIn));
                };
            } else {
                local.Start(ResumeForever(wait, local, resumedIn));
            }
            local.Frames(fromUpdate ? 5 : 4);
            // A wait ending in its own frame would put a 3 in front, and a double resume would
            // repeat a number.
            EXPECT_EQ(resumedIn, (std::vector<std::uint64_t>{4, 5, 6, 7}));
        }
    };
    check(WaitForSeconds(0), "seconds 0", 1);
    check(WaitForSeconds(-2), "seconds -2", 1);
    // Each comparison with NaN is false, so a plain "enough time has passed" test would never
    // succeed.
    check(WaitForSeconds(std::nanf("")), "seconds NaN", 1);
    // Game time stands still at scale 0, yet a wait of zero seconds must end in the next frame.
    check(WaitForSeconds(0), "seconds 0 while paused", 0);
    check(WaitForSecondsRealtime(0), "realtime 0", 1);
    check(WaitForSecondsRealtime(-1), "realtime -1 while paused", 0);
    check(NextFrame{}, "next frame", 1);
    check(WaitUntil([] { return true; }), "a condition that holds", 1);
}

TEST_F(RoutineTest, TimedWaitsCountScaledOrRealTime) {
    // The frame count is seconds * 60 for real time and seconds * 60 / timeScale for game time.
    // Half a second at half speed gives 0.5 * 60 / 0.5 = 60, while 0.65 s of real time gives 39 at
    // any scale.
    struct Case {
        const char* what;
        bool realtime;
        float seconds;
        double timeScale;
        int frames;  // at 1/60 s per frame; 0 = still waiting after 600 frames
    } cases[] = {
        {"half a second", false, 0.5f, 1, 30},
        // Six frames of 1/60 s add up to 0.09999999999999999 in double; that is 0.1 s.
        {"a tenth", false, 0.1f, 1, 6},
        {"half speed", false, 0.5f, 0.5, 60},
        {"slow motion", false, 0.11f, 0.11, 60},
        {"paused", false, 0.5f, 0, 0},
        {"realtime while paused", true, 0.5f, 0, 30},
        {"realtime in slow motion", true, 0.65f, 0.11, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t resumedIn = 0;
        FrameLoop local;
        local.timeScale = c.timeScale;
        if (c.realtime)
            local.Start(WaitThenMark(WaitForSecondsRealtime(c.seconds), local, resumedIn));
        else
            local.Start(WaitThenMark(WaitForSeconds(c.seconds), local, resumedIn));
        // Stops as soon as the routine has gone on. The paused case uses all 600 frames and leaves
        // resumedIn at 0, which is what its row expects.
        local.FramesUntil([&] { return resumedIn != 0; }, 600);
        EXPECT_EQ(resumedIn, static_cast<std::uint64_t>(c.frames));
    }
}

TEST_F(RoutineTest, PausingMidWaitHoldsGameTimeButNotRealTime) {
    std::uint64_t scaled = 0, real = 0;
    loop.Start(WaitThenMark(WaitForSeconds(0.5f), loop, scaled));
    loop.Start(WaitThenMark(WaitForSecondsRealtime(0.5f), loop, real));
    loop.Frames(10);
    // Ten of the 30 frames have passed when time stops. The 100 paused frames add nothing to game
    // time, so the last 20 end in frame 10 + 100 + 20 = 130. Real time ends in frame 30
    // regardless.
    loop.timeScale = 0;
    loop.Frames(100);
    EXPECT_EQ(scaled, 0u);
    EXPECT_EQ(real, 30u);
    loop.timeScale = 1;
    loop.Frames(30);
    EXPECT_EQ(scaled, 130u);
}

TEST_F(RoutineTest, OneCachedWaitServesRoutinesStartedAtDifferentTimes) {
    // Two routines await this one const object at once, so the progress of each must be kept
    // outside it. Started 10 frames apart, they end in frames 15 and 10 + 15 = 25.
    const WaitForSeconds cached(0.25f);  // 15 frames
    std::uint64_t first = 0, second = 0;
    loop.Start(WaitOnShared(cached, loop, first));
    loop.Frames(10);
    loop.Start(WaitOnShared(cached, loop, second));
    loop.Frames(30);
    EXPECT_EQ(first, 15u);
    EXPECT_EQ(second, 25u);
}

namespace {

Routine WaitForCondition(bool until, std::function<bool()> condition, const FrameLoop& loop,
                         std::uint64_t& resumedIn, std::string& error) {
    // The condition runs during the wait, but what it throws appears at the co_await, so this
    // handler can catch it. resumedIn is then left untouched.
    try {
        if (until)
            co_await WaitUntil(std::move(condition));
        else
            co_await WaitWhile(std::move(condition));
        resumedIn = loop.frame;
    } catch (const std::exception& e) {
        error = e.what();
    }
}

}  // namespace

TEST_F(RoutineTest, ConditionsAreFirstTestedInTheNextFrame) {
    struct Case {
        const char* what;
        bool until;
        std::uint64_t flipFrame;  // the condition's answer changes from this frame on
        std::uint64_t expected;
    } cases[] = {
        {"until, true from the start", true, 0, 1},
        {"until, true from frame 4", true, 4, 4},
        {"while, false from the start", false, 0, 1},
        {"while, false from frame 4", false, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        std::uint64_t resumedIn = 0;
        std::string error;
        FrameLoop local;
        // The condition is copied on its way into the wait, but calls is captured by reference, so
        // tests made by any copy add to one counter.
        auto condition = [&, until = c.until, flip = c.flipFrame] {
            ++calls;
            // With flip at 4, frames 1 to 3 say "keep waiting" and frame 4 ends the wait: four
            // calls, resumed in frame 4. WaitWhile needs the opposite answer, hence the negation
            // below.
            const bool flipped = local.frame >= flip;
            return until ? flipped : !flipped;
        };
        local.Start(WaitForCondition(c.until, condition, local, resumedIn, error));
        EXPECT_EQ(calls, 0) << "tested in the frame it was registered";
        local.Frames(6);
        EXPECT_EQ(resumedIn, c.expected);
        EXPECT_EQ(calls, static_cast<int>(c.expected)) << "tested once per frame";
    }
}

TEST_F(RoutineTest, ConditionErrorIsRethrownInTheRoutine) {
    std::uint64_t resumedIn = 0;
    std::string error;
    loop.Start(WaitForCondition(
        true, [&]() -> bool { throw std::runtime_error("sensor gone"); }, loop, resumedIn, error));
    // The condition is first tested in frame 1 and throws there. The second frame would show a
    // routine that wrongly went on waiting.
    loop.Frames(2);
    EXPECT_EQ(error, "sensor gone");
    EXPECT_EQ(resumedIn, 0u);
}

namespace {

Routine EndOfFrameThenAgain(FrameLoop& loop, std::vector<std::string>& log) {
    log.push_back("start " + std::to_string(loop.frame));
    co_await WaitForEndOfFrame{};
    log.push_back("end of " + std::to_string(loop.frame));
    co_await WaitForEndOfFrame{};  // registered inside the end-of-frame pass
    log.push_back("end of " + std::to_string(loop.frame));
}

// Its lines show when the routine phase of each frame ran, as a fixed point to compare the
// end-of-frame lines with.
Routine MarkPhase(const char* tag, FrameLoop& loop, std::vector<std::string>& log) {
    for (;;) {
        co_await NextFrame{};
        log.push_back(std::string(tag) + " " + std::to_string(loop.frame));
    }
}

}  // namespace

TEST_F(RoutineTest, EndOfFrameResumesAfterTheRoutinePhaseOfTheSameFrame) {
    std::vector<std::string> log;
    loop.Frame();
    // Started from inside frame 2's routine phase, after the marker resumed.
    loop.Start(MarkPhase("routines", loop, log));
    struct Starter {
        static Routine Run(FrameLoop& l, std::vector<std::string>& lg) {
            // This wait moves the Start below into the routine phase of frame 2, after the marker,
            // which was started earlier.
            co_await NextFrame{};
            l.scheduler.Start(EndOfFrameThenAgain(l, lg), 1, {}, "Tester");
        }
    };
    loop.Start(Starter::Run(loop, log));
    // Frame 2 logs "routines 2", "start 2" and "end of 2". The second wait is registered during
    // that closing pass and must not be served by it again, so "end of 3" comes after "routines
    // 3".
    loop.Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"routines 2", "start 2", "end of 2", "routines 3",
                                             "end of 3"}));
}

namespace {

Routine CountFixedSteps(int& steps) {
    for (;;) {
        co_await WaitForFixedUpdate{};
        ++steps;
    }
}

}  // namespace

TEST_F(RoutineTest, FixedWaitsFollowFixedStepsAndStopWhilePaused) {
    // 0.02 s steps under 0.05 s frames: 2, 3, 2, 3, ... steps per frame.
    loop.dt = 0.05;
    int steps = 0;
    loop.Start(CountFixedSteps(steps));
    // Four frames of 0.05 s are 0.2 s, which holds ten steps of 0.02 s.
    loop.Frames(4);
    EXPECT_EQ(steps, 10);
    // With scale 0 no game time builds up, so no fixed step runs and the routine stays suspended.
    loop.timeScale = 0;
    loop.Frames(5);
    EXPECT_EQ(steps, 10);
}

namespace {

// A minimal target for WaitUntilDone, which here needs only IsDone. It is done from frame doneAt
// onwards, and loop must be set before it is asked.
struct FakeTween {
    int doneAt = 3;
    const FrameLoop* loop = nullptr;
    bool IsDone() const { return loop->frame >= static_cast<std::uint64_t>(doneAt); }
};

// The tween is held by reference, so it must live until the wait has ended.
Routine WaitForTween(const FakeTween& tween, const FrameLoop& loop, std::uint64_t& resumedIn) {
    co_await WaitUntilDone(tween);
    resumedIn = loop.frame;
}

}  // namespace

TEST_F(RoutineTest, DoneWaitContinuesAtOnceWhenDoneElseWhenItIsSeen) {
    // finished has doneAt 0, which already holds in frame 0, so its routine goes on inside Start.
    // running turns done in frame 3, and its routine goes on in that same frame.
    FakeTween running{3, &loop}, finished{0, &loop};
    std::uint64_t a = 99, b = 99;
    loop.Start(WaitForTween(finished, loop, a));
    EXPECT_EQ(a, 0u) << "a finished target costs no frame";
    loop.Start(WaitForTween(running, loop, b));
    loop.Frames(5);
    EXPECT_EQ(b, 3u);
}
