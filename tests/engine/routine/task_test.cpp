/*
 * Completes tasks by hand and checks where and when the code waiting on them goes on. A
 * TaskCompletionSource is finished, often on a thread that is joined at once, and the waiting code
 * then moves only when the test drains the main thread or runs a frame. The join before the drain
 * fixes the order, so "not yet" and "done" can be asserted without sleeping. A coroutine awaiting
 * a finished task goes on at once instead. The closing tests put work on the thread pool and check
 * its order, idle waiting, holding and shutdown.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/routine/main_thread.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/task.hpp"
#include "engine/routine/thread_pool.hpp"
#include "tests/engine/routine/frame_loop.hpp"

using namespace eng;
using eng::test::RoutineTest;

namespace {

// Filled in after the await, so it tells where the continuation ran and not where the coroutine
// began.
struct Seen {
    int value = 0;
    std::thread::id thread;
    bool onMainThread = false;
};

// The body starts inside the call and runs until an unfinished input suspends it. The input is
// taken by value, so the coroutine frame keeps that task alive while it waits.
Task<int> AddOne(Task<int> input, Seen& seen) {
    const int v = co_await input;
    seen.value = v;
    seen.thread = std::this_thread::get_id();
    seen.onMainThread = MainThread::IsMainThread();
    co_return v + 1;
}

}  // namespace

TEST_F(RoutineTest, TaskCompletedOnAnotherThreadResumesItsAwaiterOnTheMainThreadAtDrain) {
    TaskCompletionSource<int> source;
    Seen seen;
    Task<int> result = AddOne(source.GetTask(), seen);
    // The lambda copies the source, and completing the copy completes the task handed out by the
    // original. It is mutable because SetResult is called on that captured copy.
    std::thread platform([source]() mutable { source.SetResult(41); });
    // The id has to be read before the join; afterwards the thread object reports the empty id and
    // the comparison below would prove nothing.
    const std::thread::id platformId = platform.get_id();
    platform.join();

    EXPECT_FALSE(result.IsCompleted()) << "continued on the completing thread";
    MainThread::Drain();
    // ASSERT ends the test here on failure, because Result on an unfinished task throws.
    ASSERT_TRUE(result.IsCompleted());
    EXPECT_EQ(result.Result(), 42);
    EXPECT_EQ(seen.value, 41);
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_NE(seen.thread, platformId);
}

TEST_F(RoutineTest, FinishedTaskContinuesInline) {
    Seen seen;
    Task<int> result = AddOne(Task<int>::FromResult(1), seen);
    EXPECT_TRUE(result.IsCompletedSuccessfully());
    EXPECT_EQ(result.Result(), 2);
    // An empty queue shows that the value came straight through and that no continuation was left
    // for a later drain.
    EXPECT_EQ(MainThread::PendingCount(), 0u);
}

namespace {

Task<void> Fails(Task<void> input) {
    co_await input;
    throw std::runtime_error("disk full");
}

}  // namespace

TEST_F(RoutineTest, ErrorsTravelThroughTasksAndAreLoggedOnlyWhenNobodyLooked) {
    LogCapture log;
    {
        // The input is already finished, so the throw happens during this call. It is stored in
        // the returned task and does not escape to the caller.
        Task<void> early = Fails(Task<void>::CompletedTask());  // throws in its first step
        EXPECT_TRUE(early.IsFaulted());
        // Asking for the result rethrows the error and also counts as having looked at it, so
        // destroying the task at the end of the block logs nothing.
        EXPECT_THROW(early.Result(), std::runtime_error);
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Debug, "Unobserved task error"), 0);

    {
        TaskCompletionSource<void> source;
        Task<void> detached = Fails(source.GetTask());
        source.SetResult();
        MainThread::Drain();
        // IsFaulted only reads the state and does not count as looking at the error, so the debug
        // line is still written once the last owner is gone.
        EXPECT_TRUE(detached.IsFaulted());
    }
    // Nobody awaited it: a debug line, and the program goes on.
    EXPECT_EQ(log.Count(LogLevel::Debug, "Unobserved task error: disk full"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "disk full"), 0);
}

namespace {

// Turns each way a task can end into text. Handlers are tried in order, so the abandoned case must
// stand before the general one.
Task<std::string> Describe(Task<int> input) {
    try {
        co_return std::to_string(co_await input);
    } catch (const TaskAbandonedError&) {
        co_return "abandoned";
    } catch (const std::exception& e) {
        co_return std::string("error: ") + e.what();
    }
}

}  // namespace

TEST_F(RoutineTest, DroppedSourceFailsItsTaskSoNothingWaitsForever) {
    Task<std::string> described;
    {
        // This is the only source. Leaving the block destroys it, and the task held by Describe
        // does not keep it alive, so the task ends with TaskAbandonedError.
        TaskCompletionSource<int> source;
        described = Describe(source.GetTask());
    }
    EXPECT_FALSE(described.IsCompleted());  // its continuation waits for the drain
    MainThread::Drain();
    ASSERT_TRUE(described.IsCompleted());
    EXPECT_EQ(described.Result(), "abandoned");
}

TEST_F(RoutineTest, SourceCompletesOnceAndResultNeverBlocks) {
    TaskCompletionSource<int> source;
    Task<int> task = source.GetTask();
    // Waiting here could never end, as this same thread would have to complete the source. An
    // early call is therefore an error.
    EXPECT_THROW(task.Result(), std::logic_error);
    EXPECT_EQ(task.Exception(), nullptr);
    EXPECT_TRUE(source.TrySetResult(7));
    // The first completion wins. Later Try calls report false, SetResult throws, and the stored
    // value remains 7.
    EXPECT_FALSE(source.TrySetResult(8));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_THROW(source.SetResult(9), std::logic_error);
    EXPECT_EQ(task.Result(), 7);

    TaskCompletionSource<> failing;
    // The source fails before its task is requested; the task obtained afterwards must still carry
    // the error.
    failing.SetException(std::make_exception_ptr(std::runtime_error("no network")));
    Task<> failed = failing.GetTask();
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_NE(failed.Exception(), nullptr);
    EXPECT_THROW(failed.Result(), std::runtime_error);

    // A default-constructed task has no source behind it, so asking for its result is a usage
    // error, not an endless wait.
    EXPECT_THROW((void)Task<int>().Result(), std::logic_error);
}

TEST_F(RoutineTest, ContinueWithRunsOnTheMainThreadAtDrain) {
    TaskCompletionSource<int> source;
    std::vector<std::string> ran;
    // The callback receives the finished task itself, so it can read a value or meet an error
    // through Result.
    source.GetTask().ContinueWith([&](Task<int> t) {
        ran.push_back(MainThread::IsMainThread() ? "main " + std::to_string(t.Result()) : "off");
    });
    std::thread([source]() mutable { source.SetResult(5); }).join();
    EXPECT_TRUE(ran.empty());
    MainThread::Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"main 5"}));

    // On a finished task it runs at the next drain, not inside the call.
    Task<int>::FromResult(6).ContinueWith(
        [&](Task<int> t) { ran.push_back(std::to_string(t.Result())); });
    EXPECT_EQ(ran.size(), 1u);
    MainThread::Drain();
    EXPECT_EQ(ran.back(), "6");
}

TEST_F(RoutineTest, WhenAllWaitsForEveryTaskAndKeepsListOrder) {
    TaskCompletionSource<int> a, b, c;
    Task<std::vector<int>> all =
        WhenAll(std::vector<Task<int>>{a.GetTask(), b.GetTask(), c.GetTask()});
    // Completing c before a and b separates completion order from list order; the results must
    // still be 1, 2, 3.
    c.SetResult(3);
    a.SetResult(1);
    MainThread::Drain();
    EXPECT_FALSE(all.IsCompleted());
    b.SetResult(2);
    // Finishing may take more than one drain, as a continuation can queue another. The limit of
    // three turns a hang into a failed assertion.
    for (int i = 0; i < 3 && !all.IsCompleted(); ++i)
        MainThread::Drain();
    ASSERT_TRUE(all.IsCompletedSuccessfully());
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));

    TaskCompletionSource<> x, y, z;
    Task<> failed = WhenAll(std::vector<Task<>>{x.GetTask(), y.GetTask(), z.GetTask()});
    // z fails first, but y stands earlier in the list. The error reported is "second", so list
    // order decides and not time.
    z.SetException(std::make_exception_ptr(std::runtime_error("third")));
    y.SetException(std::make_exception_ptr(std::runtime_error("second")));
    MainThread::Drain();
    EXPECT_FALSE(failed.IsCompleted()) << "ended before every task did";
    x.SetResult();
    for (int i = 0; i < 3 && !failed.IsCompleted(); ++i)
        MainThread::Drain();
    ASSERT_TRUE(failed.IsFaulted());
    try {
        failed.Result();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "second");
    }
}

namespace {

Routine AwaitTask(Task<int> task, const eng::test::FrameLoop& loop, int& value,
                  std::uint64_t& frame) {
    // A failed task rethrows here, so neither output is written and the error ends the routine.
    value = co_await task;
    frame = loop.frame;
}

}  // namespace

TEST_F(RoutineTest, RoutineAwaitingATaskGetsItsValueOrRethrowsItsError) {
    LogCapture log;
    TaskCompletionSource<int> ok, bad;
    int value = 0, unused = 0;
    std::uint64_t frame = 0, badFrame = 0;
    loop.Start(AwaitTask(ok.GetTask(), loop, value, frame), 1, "Load", "Model");
    RoutineHandle failing =
        loop.Start(AwaitTask(bad.GetTask(), loop, unused, badFrame), 1, "Save", "Model");
    // Both routines are still waiting after frame 2, so the value set between frames is first seen
    // in frame 3.
    loop.Frames(2);
    std::thread([ok, bad]() mutable {
        ok.SetResult(12);
        bad.SetException(std::make_exception_ptr(std::runtime_error("corrupt record")));
    }).join();
    loop.Frame();
    EXPECT_EQ(value, 12);
    EXPECT_EQ(frame, 3u) << "seen at most one frame late";
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_EQ(badFrame, 0u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Routine 'Save' on Model failed: corrupt record"), 1);

    int inline_ = 0;
    // The loop stands at frame 3, and a finished task must give exactly that number without
    // another frame. The 99 would remain if the routine were still waiting.
    std::uint64_t inlineFrame = 99;
    loop.Start(AwaitTask(Task<int>::FromResult(3), loop, inline_, inlineFrame));
    EXPECT_EQ(inline_, 3);
    EXPECT_EQ(inlineFrame, 3u);
}

TEST_F(RoutineTest, DeterministicPoolRunsWorkOnTheMainThreadAtTheNextDrain) {
    ThreadPool::SetDeterministic(true);
    std::vector<std::string> ran;
    ThreadPool::Submit([&] {
        ran.push_back(MainThread::IsMainThread() ? "first on main" : "first off main");
        // Work queued during a drain waits for the next one, so a drain ends even if its work
        // keeps queuing more.
        ThreadPool::Submit([&] { ran.push_back("nested"); });  // the drain after
    });
    // Placed between two good items, it shows that one failure is logged and does not keep the
    // third from running.
    ThreadPool::Submit([] { throw std::runtime_error("bad work"); });
    ThreadPool::Submit([&] { ran.push_back("third"); });
    EXPECT_TRUE(ran.empty());
    LogCapture log;
    MainThread::Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"first on main", "third"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "Thread pool work failed: bad work"), 1);
    MainThread::Drain();
    EXPECT_EQ(ran.back(), "nested");
}

TEST_F(RoutineTest, WaitingUntilThePoolIsIdleCoversWorkQueuedByWorkAndHeldWorkWaits) {
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i)
        ThreadPool::Submit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The inner item is queued while the outer one still runs, so the pool is not idle
            // between them. Eight outer and eight inner items make 16.
            ThreadPool::Submit([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++done;
            });
            ++done;
        });
    ThreadPool::WaitUntilIdle();
    EXPECT_EQ(done.load(), 16);
    ThreadPool::WaitUntilIdle();  // nothing queued: at once

    // Held, nothing new starts until released; waiting for it then would never end.
    ThreadPool::Hold(true);
    ThreadPool::Submit([&] { ++done; });
    // Gives the pool time to start the item wrongly; without the pause the unchanged count could
    // just be luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(done.load(), 16);
    EXPECT_THROW(ThreadPool::WaitUntilIdle(), std::logic_error);
    ThreadPool::Hold(false);
    ThreadPool::WaitUntilIdle();
    EXPECT_EQ(done.load(), 17);

    LogCapture log;
    // The item counts as unfinished work while it waits, so it would wait for its own end. The
    // call throws on the pool thread, and the pool logs it.
    ThreadPool::Submit([] { ThreadPool::WaitUntilIdle(); });
    ThreadPool::WaitUntilIdle();
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Thread pool work failed: ThreadPool::WaitUntilIdle on a pool thread "
                        "would wait for itself"),
              1);
}

TEST_F(RoutineTest, PoolWorkRunsOffTheMainThreadAndShutdownFinishesIt) {
    std::atomic<int> offMain{0}, onMain{0};
    // The condition picks one of the two counters by reference and the increment applies to that
    // one. They are atomic because several pool threads may add at once.
    for (int i = 0; i < 64; ++i)
        ThreadPool::Submit([&] { (MainThread::IsMainThread() ? onMain : offMain)++; });
    ThreadPool::Shutdown();
    EXPECT_EQ(offMain.load(), 64);
    EXPECT_EQ(onMain.load(), 0);

    // It starts again after a shutdown.
    TaskCompletionSource<int> source;
    ThreadPool::Submit([source]() mutable { source.SetResult(1); });
    // Shutdown lets the queued item finish first. The result can then be read without a drain,
    // since only continuations need one.
    ThreadPool::Shutdown();
    EXPECT_EQ(source.GetTask().Result(), 1);
}
