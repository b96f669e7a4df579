// Inline children, errors, handles and stops.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/scheduler.hpp"
#include "engine/routine/scope_guard.hpp"
#include "tests/engine/routine/frame_loop.hpp"

using namespace eng;
using eng::test::FrameLoop;
using eng::test::RoutineTest;

namespace {

// The lone co_return makes this a coroutine. The body counts itself and ends in the same resume
// that entered it, so it never hands control back half done.
Routine Immediate(int& ran) {
    ++ran;
    co_return;
}

// Notes the frame number before the two children, after them, and after a real wait. Equal first
// and second entries mean that the children cost no frame. The parameters are references kept
// across suspensions, so the test's locals must outlive every resume.
Routine ParentOfImmediates(const FrameLoop& loop, int& ran, std::vector<std::uint64_t>& frames) {
    frames.push_back(loop.frame);
    co_await Immediate(ran);
    co_await Immediate(ran);
    frames.push_back(loop.frame);
    co_await NextFrame{};
    frames.push_back(loop.frame);
}

Routine OnlyImmediates(int& ran, int count) {
    for (int i = 0; i < count; ++i)
        co_await Immediate(ran);
}

}  // namespace

TEST_F(RoutineTest, ChildThatEndsWithoutSuspendingCostsNoFrame) {
    // Running two frames first makes the expected number 2, which cannot be mistaken for a loop
    // that has not started.
    loop.Frames(2);
    int ran = 0;
    std::vector<std::uint64_t> frames;
    loop.Start(ParentOfImmediates(loop, ran, frames));
    // No frame has run since Start, so Start itself must carry a routine up to its first real
    // suspension.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{2, 2}));
    loop.Frame();
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{2, 2, 3}));

    // A load that answers at once ends inside Start.
    int loads = 0;
    // The two checks below answer different questions. The handle is true because a routine was
    // accepted, while IsRunning is false because that routine has already ended.
    RoutineHandle h = loop.Start(OnlyImmediates(loads, 1));
    EXPECT_TRUE(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(loads, 1);
}

TEST_F(RoutineTest, LongRunsOfImmediateChildrenDoNotGrowTheStack) {
    // Without symmetric transfer every child would nest a resume on the native stack.
    int ran = 0;
    // A million nested resumes would exceed a usual native stack, so a regression here crashes the
    // test instead of failing an expectation.
    RoutineHandle h = loop.Start(OnlyImmediates(ran, 1'000'000));
    EXPECT_EQ(ran, 1'000'000);
    EXPECT_FALSE(h.IsRunning());
}

namespace {

// Started in frame 0, it resumes in frames 1 and 2 and ends in frame 2, without a third wait.
Routine WaitingChild(const FrameLoop& loop, std::uint64_t& endedIn) {
    co_await NextFrame{};
    co_await NextFrame{};
    endedIn = loop.frame;
}

// Both frame numbers are written right after the await they belong to, so a gap between them is
// exactly the delay of handing control from child to parent.
Routine ParentOfWaitingChild(const FrameLoop& loop, std::uint64_t& childEnded,
                             std::uint64_t& parentGoesOn) {
    co_await WaitingChild(loop, childEnded);
    parentGoesOn = loop.frame;
}

}  // namespace

TEST_F(RoutineTest, ParentGoesOnInTheStepItsChildEnds) {
    std::uint64_t childEnded = 0, parentGoesOn = 0;
    RoutineHandle h = loop.Start(ParentOfWaitingChild(loop, childEnded, parentGoesOn));
    // One frame more than needed: a parent that went on a frame late would show up as 3 instead of
    // staying at 0.
    loop.Frames(3);
    EXPECT_EQ(childEnded, 2u);
    EXPECT_EQ(parentGoesOn, 2u);
    EXPECT_FALSE(h.IsRunning());
}

namespace {

// With false the throw happens while the parent is still entering its co_await; with true it
// happens in a later resume made by the scheduler. The two reach the parent by different paths, so
// both are tested.
Routine Throws(bool afterAWait) {
    if (afterAWait)
        co_await NextFrame{};
    throw std::runtime_error("child broke");
}

Routine CatchesChild(bool afterAWait, std::string& caught, bool& wentOn) {
    try {
        co_await Throws(afterAWait);
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
    // The wait after the catch shows that the parent is still scheduled once it has handled the
    // error, not merely that its handler ran.
    co_await NextFrame{};
    wentOn = true;
}

}  // namespace

TEST_F(RoutineTest, ChildErrorIsCaughtByTheParent) {
    for (bool afterAWait : {false, true}) {
        SCOPED_TRACE(afterAWait ? "thrown after a wait" : "thrown in the first step");
        LogCapture log;
        std::string caught;
        bool wentOn = false;
        // A new loop for each case restarts at frame 0. It is declared after caught and wentOn, so
        // it is destroyed before the variables its routine writes to.
        FrameLoop local;
        local.Start(CatchesChild(afterAWait, caught, wentOn));
        local.Frames(3);
        EXPECT_EQ(caught, "child broke");
        EXPECT_TRUE(wentOn);
        // An error that the parent handles is no failure of the routine, so nothing may reach the
        // error log.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "child broke"), 0);
    }
}

namespace {

Routine CountFrames(int& frames) {
    for (;;) {
        co_await NextFrame{};
        ++frames;
    }
}

// Started in frame 0, it throws in frame number waits. With 0 the loop is skipped and the throw
// happens inside Start, yet the co_await in the body still makes this a coroutine.
Routine ExplodesAfter(int waits) {
    for (int i = 0; i < waits; ++i)
        co_await NextFrame{};
    throw std::runtime_error("boom");
}

}  // namespace

TEST_F(RoutineTest, UncaughtErrorIsLoggedAndEndsOnlyThatRoutine) {
    LogCapture log;
    int siblingFrames = 0;
    // The sibling has another owner and starts first, so its count shows whether a failure
    // elsewhere disturbs the pass.
    loop.Start(CountFrames(siblingFrames), 1);
    RoutineHandle later = loop.Start(ExplodesAfter(2), 2, "Explode", "Bomb (Fuse)");
    // Zero waits make this fail before Start returns, so the handle comes back already finished.
    // The empty name and owner text check the placeholders used in the log line.
    RoutineHandle first = loop.Start(ExplodesAfter(0), 3, "", "");
    EXPECT_FALSE(first.IsRunning());
    loop.Frames(5);
    EXPECT_FALSE(later.IsRunning());
    // A failed routine must also leave its owner's list, otherwise the owner would seem busy
    // forever.
    EXPECT_FALSE(loop.scheduler.HasRoutines(2));
    EXPECT_EQ(siblingFrames, 5);
    EXPECT_EQ(log.Count(LogLevel::Error, "Routine 'Explode' on Bomb (Fuse) failed: boom"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Routine '(unnamed)' on (no owner) failed: boom"), 1);
}

TEST_F(RoutineTest, EmptyRoutineIsRefused) {
    LogCapture log;
    // A default-constructed Routine holds no coroutine. Start answers with a log entry and a false
    // handle and does not throw, so the caller can carry on.
    Routine empty;
    RoutineHandle h = loop.Start(std::move(empty), 1, "Nothing", "Tester");
    EXPECT_FALSE(h);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Cannot start routine 'Nothing'"), 1);
}

namespace {

// Pending is the starting value, which keeps a waiter that never went on apart from one that
// resumed or caught an error.
enum class Outcome { Pending, Resumed, Caught };

// The target is taken by value, so the coroutine keeps its own handle while suspended. The frame
// is written after the try block and so is recorded for a plain end and for an error alike.
Routine AwaitHandle(RoutineHandle target, const FrameLoop& loop, Outcome& outcome,
                    std::uint64_t& frame, std::string& error) {
    try {
        co_await target;
        outcome = Outcome::Resumed;
    } catch (const std::exception& e) {
        outcome = Outcome::Caught;
        error = e.what();
    }
    frame = loop.frame;
}

// It has no end of its own, so a test that sees it finished knows that a stop did it.
Routine WaitForever() {
    for (;;)
        co_await NextFrame{};
}

}  // namespace

TEST_F(RoutineTest, AwaitingAHandleSeesHowTheTargetEnded) {
    struct Case {
        const char* what;
        int targetEndsIn;  // frame; 0 = before the await
        bool fails;
        bool stopped;
        Outcome expected;
        // Here 0 means that the waiter went on inside its own Start. A target that ends or fails
        // in frame 2 releases its waiter in that same frame, but one stopped after frame 3 has run
        // is noticed only in frame 4.
        std::uint64_t resumedIn;
    } cases[] = {
        {"fails later", 2, true, false, Outcome::Caught, 2},
        {"already failed", 0, true, false, Outcome::Caught, 0},
        {"stopped after frame 3", 3, false, true, Outcome::Resumed, 4},
        {"already stopped", 0, false, true, Outcome::Resumed, 0},
        {"ends later", 2, false, false, Outcome::Resumed, 2},
        {"already ended", 0, false, false, Outcome::Resumed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ran = 0;
        std::uint64_t endedIn = 0;
        Outcome outcome = Outcome::Pending;
        // Since 0 is a valid answer, 99 marks a waiter that never got past its await.
        std::uint64_t frame = 99;
        std::string error;
        FrameLoop local;
        RoutineHandle target;
        if (c.stopped) {
            target = local.Start(WaitForever(), 1, "Target");
            if (c.targetEndsIn == 0)
                local.scheduler.Stop(target);
        } else if (c.fails) {
            // With 0 the target throws inside Start, so the waiter below receives a handle that
            // has already failed.
            target = local.Start(ExplodesAfter(c.targetEndsIn), 1, "Target");
        } else {
            // WaitingChild has a fixed length of two frames, so the targetEndsIn of 2 in its row
            // must match it; changing that number alone would not move the end.
            target = c.targetEndsIn == 0 ? local.Start(Immediate(ran))
                                         : local.Start(WaitingChild(local, endedIn));
        }
        local.Start(AwaitHandle(target, local, outcome, frame, error), 2, "Waiter");
        for (int f = 1; f <= 4; ++f) {
            local.Frame();
            // The stop comes between frames, after the pass of frame f is over. A stop counts as a
            // plain end, so the waiter resumes without an exception.
            if (c.stopped && f == c.targetEndsIn)
                local.scheduler.Stop(target);
        }
        EXPECT_EQ(outcome, c.expected);
        EXPECT_EQ(frame, c.resumedIn);
        if (c.fails) {
            EXPECT_EQ(error, "boom");
        }
    }
}

TEST_F(RoutineTest, ErrorFromAnAwaitedHandleStopsAChainOfWaiters) {
    // Start-up: a step fails, the sequence waiting on it fails too, and the game goes on.
    LogCapture log;
    // A static member of a local struct lets the test define a coroutine in place. It captures
    // nothing, so what it needs travels as parameters stored in the coroutine frame.
    struct Chain {
        static Routine Sequence(RoutineHandle step, bool& reachedEnd) {
            // The step's error is rethrown here. With no handler it leaves the sequence, skips the
            // assignment and becomes this routine's own failure.
            co_await step;
            reachedEnd = true;
        }
    };
    bool reachedEnd = false;
    RoutineHandle step = loop.Start(ExplodesAfter(1), 1, "LoadData", "Model");
    RoutineHandle seq = loop.Start(Chain::Sequence(step, reachedEnd), 2, "StartUp", "Menu");
    loop.Frames(3);
    EXPECT_FALSE(reachedEnd);
    EXPECT_FALSE(seq.IsRunning());
    EXPECT_EQ(log.Count(LogLevel::Error, "Routine 'StartUp' on Menu failed: boom"), 1);
}

TEST_F(RoutineTest, WaitingForItselfThrowsInsteadOfHanging) {
    struct Self {
        // The handle is taken by reference because it is still empty when the coroutine is
        // created. The first wait gives Start time to return and the caller time to assign it.
        static Routine WaitOn(const RoutineHandle& own, std::string& error) {
            co_await NextFrame{};
            try {
                co_await own;
            } catch (const std::logic_error& e) {
                error = e.what();
            }
        }
    };
    std::string selfError, ringError;
    RoutineHandle self;
    self = loop.Start(Self::WaitOn(self, selfError), 1, "Loop");
    // A waits for B, B for A: whoever closes the ring gets the error.
    RoutineHandle a, b;
    a = loop.Start(Self::WaitOn(b, ringError), 1, "A");
    // In frame 1, A resumes first and waits for B. B then awaits A, which would close the ring, so
    // B gets the error. It catches it and ends normally, and that lets A finish without an error.
    b = loop.Start(Self::WaitOn(a, ringError), 1, "B");
    loop.Frames(3);
    EXPECT_NE(selfError.find("would wait for itself"), std::string::npos) << selfError;
    EXPECT_NE(ringError.find("'B' would wait for itself"), std::string::npos) << ringError;
    EXPECT_FALSE(self.IsRunning());
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
}

TEST_F(RoutineTest, StopByNameStopsThatNameOnThatOwnerOnly) {
    // Two routines share name and owner, so one StopByName call has to stop both and not just the
    // first match.
    RoutineHandle scroll1 = loop.Start(WaitForever(), 1, "HubScrollSequence");
    RoutineHandle scroll2 = loop.Start(WaitForever(), 1, "HubScrollSequence");
    RoutineHandle flash = loop.Start(WaitForever(), 1, "FlashTextSequence");
    RoutineHandle unnamed = loop.Start(WaitForever(), 1, "");
    RoutineHandle otherOwner = loop.Start(WaitForever(), 2, "HubScrollSequence");
    loop.scheduler.StopByName(1, "HubScrollSequence");
    loop.scheduler.StopByName(1, "");  // matches nothing
    EXPECT_FALSE(scroll1.IsRunning());
    EXPECT_FALSE(scroll2.IsRunning());
    EXPECT_TRUE(flash.IsRunning());
    EXPECT_TRUE(unnamed.IsRunning());
    EXPECT_TRUE(otherOwner.IsRunning());

    // StopAll goes by owner alone, so it also reaches the unnamed routine that no name could
    // match.
    loop.scheduler.StopAll(1);
    EXPECT_FALSE(flash.IsRunning());
    EXPECT_FALSE(unnamed.IsRunning());
    EXPECT_FALSE(loop.scheduler.HasRoutines(1));
    EXPECT_TRUE(loop.scheduler.HasRoutines(2));
}

namespace {

// The guard lives in the coroutine frame and writes its tag when that frame is destroyed. As the
// awaited child never ends, only a stop can trigger it.
Routine Guarded(const char* tag, std::vector<std::string>& log) {
    auto guard = Finally([&log, tag] { log.push_back(tag); });
    co_await WaitForever();
}

Routine GuardedParent(std::vector<std::string>& log) {
    auto restore = Finally([&log] { log.push_back("parent"); });
    co_await Guarded("child", log);
}

}  // namespace

TEST_F(RoutineTest, StoppingRunsGuardsInnermostFirst) {
    std::vector<std::string> log;
    RoutineHandle h = loop.Start(GuardedParent(log));
    loop.Frames(2);
    EXPECT_TRUE(log.empty());
    // Destroying the parent first would take away what the child may still use, so frames are
    // unwound from the deepest child outwards: "child", then "parent".
    loop.scheduler.Stop(h);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "parent"}));
    EXPECT_FALSE(h.IsRunning());

    // The scheduler going away stops what is left, guards included.
    log.clear();
    RoutineHandle orphan;
    {
        // The log is declared outside this block because the guards write to it while local is
        // being destroyed.
        FrameLoop local;
        orphan = local.Start(GuardedParent(log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"child", "parent"}));
    // The handle has outlived its scheduler and must still be able to answer.
    EXPECT_FALSE(orphan.IsRunning());
}

namespace {

// Stands for a routine that deactivates its own object, which stops the object's routines.
Routine StopsItsOwner(Scheduler& scheduler, bool inChild, std::vector<std::string>& log) {
    auto guard = Finally([&log] { log.push_back("guard"); });
    if (inChild) {
        struct Child {
            static Routine Run(Scheduler& s, std::vector<std::string>& l) {
                // This stops the routine that is executing the call. Its frames cannot be
                // destroyed while they run, so the stop stays pending until the next await.
                s.StopAll(1);
                l.push_back("child runs on");
                // The pending stop takes effect here. The child is not resumed, so control never
                // returns to the parent and "runs on" is missing from the expected log.
                co_await NextFrame{};
                l.push_back("child resumed");
            }
        };
        co_await Child::Run(scheduler, log);
    } else {
        scheduler.StopAll(1);
    }
    log.push_back("runs on");
    // Already finished: would not suspend, but the pending stop parks the routine here.
    co_await RoutineHandle{};
    log.push_back("after co_await");
}

}  // namespace

TEST_F(RoutineTest, RoutineThatStopsItsOwnerRunsOnToItsNextAwait) {
    struct Case {
        bool inChild;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"runs on", "guard"}},
        {true, {"child runs on", "guard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inChild ? "stopped from a child" : "stopped from the root");
        std::vector<std::string> log;  // outlives the loop, whose routines write to it
        FrameLoop local;
        RoutineHandle sibling = local.Start(WaitForever(), 1);
        // The first wait moves the stop into frame 1's pass, so it happens while the scheduler is
        // resuming routines and not inside Start.
        struct Later {
            static Routine Run(Scheduler& s, bool inChild, std::vector<std::string>& l) {
                co_await NextFrame{};
                co_await StopsItsOwner(s, inChild, l);
            }
        };
        RoutineHandle h = local.Start(Later::Run(local.scheduler, c.inChild, log), 1);
        // Two frames follow the stop, enough for a routine that was resumed by mistake to add a
        // line.
        local.Frames(3);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(h.IsRunning());
        EXPECT_FALSE(sibling.IsRunning());
        EXPECT_FALSE(local.scheduler.HasRoutines(1));
    }
}

namespace {

Routine Ticker(const char* tag, std::vector<std::string>& log) {
    for (;;) {
        co_await NextFrame{};
        log.push_back(tag);
    }
}

// The victim is a reference because its handle is assigned after this routine has started; a copy
// made now would be empty.
Routine StopsAnother(const RoutineHandle& victim, Scheduler& scheduler,
                     std::vector<std::string>& log) {
    co_await NextFrame{};
    log.push_back("stopper");
    scheduler.Stop(victim);
}

}  // namespace

TEST_F(RoutineTest, OnePassRunsInStartOrderAndSkipsWhatWasStoppedDuringIt) {
    std::vector<std::string> log;
    RoutineHandle c;
    loop.Start(Ticker("a", log));
    loop.Start(StopsAnother(c, loop.scheduler, log));
    loop.Start(Ticker("b", log));
    c = loop.Start(Ticker("c", log));
    // Frame 1 logs "a", "stopper", "b"; c is stopped before its turn and must be skipped although
    // it was due in that pass. Frame 2 logs "a" and "b".
    loop.Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "stopper", "b", "a", "b"}));
}

TEST_F(RoutineTest, GuardCanBeDismissedAndItsErrorsAreLogged) {
    LogCapture log;
    int ran = 0;
    {
        // The guards run in reverse order: failing throws and is logged, dropped does nothing, and
        // kept still adds 1. Without the dismissal ran would be 101. An exception leaving a
        // destructor would normally end the program, so the guard has to catch it.
        auto kept = Finally([&] { ++ran; });
        auto dropped = Finally([&] { ran += 100; });
        dropped.Dismiss();
        auto failing = Finally([] { throw std::runtime_error("restore failed"); });
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Cleanup failed: restore failed"), 1);
}
