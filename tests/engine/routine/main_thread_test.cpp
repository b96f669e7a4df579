/*
 * Checks the hand-over of work from other threads to the main thread, and the queue type for many
 * producers. Posted functions wait until Drain() runs them on the main thread; the fixture makes
 * the test's own thread that one.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/routine/concurrent_queue.hpp"
#include "engine/routine/main_thread.hpp"
#include "tests/engine/routine/frame_loop.hpp"

using namespace eng;
using eng::test::RoutineTest;

TEST_F(RoutineTest, DrainRunsInPostOrderAndLeavesLatePostsForTheNextDrain) {
    LogCapture log;
    std::vector<std::string> ran;
    MainThread::Post([&] {
        ran.push_back("a");
        MainThread::Post([&] { ran.push_back("posted during drain"); });
    });
    // Sits between two good posts to show that a throwing one is logged and does not stop those
    // behind it.
    MainThread::Post([] { throw std::runtime_error("handler broke"); });
    MainThread::Post([&] { ran.push_back("b"); });
    MainThread::Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "Posted work failed: handler broke"), 1);
    EXPECT_EQ(MainThread::PendingCount(), 1u);
    MainThread::Drain();
    EXPECT_EQ(ran.back(), "posted during drain");
}

TEST_F(RoutineTest, PostsFromManyThreadsAllRunOnceOnTheMainThread) {
    constexpr int kThreads = 4, kEach = 500;
    // Starts at -1 so that each thread's first post, i = 0, passes the i - 1 check. These plain
    // variables need no lock, since only the drained functions touch them, all on one thread.
    std::vector<int> lastSeen(kThreads, -1);
    bool inOrder = true, offMain = false;
    int total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                MainThread::Post([&, t, i] {
                    inOrder = inOrder && lastSeen[t] == i - 1;  // per thread, post order holds
                    lastSeen[t] = i;
                    offMain = offMain || !MainThread::IsMainThread();
                    ++total;
                });
        });
    // Joining first means all 2000 posts are queued, so a single Drain() must run them all.
    for (auto& th : threads)
        th.join();
    MainThread::Drain();
    EXPECT_EQ(total, kThreads * kEach);
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(offMain);
}

TEST_F(RoutineTest, DrainOffTheMainThreadRunsNothing) {
    LogCapture log;
    bool ran = false;
    MainThread::Post([&] { ran = true; });
    std::thread([] { MainThread::Drain(); }).join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "off the main thread"), 1);
    // The refused drain left the post in the queue, so it still runs here.
    MainThread::Drain();
    EXPECT_TRUE(ran);
}

TEST(ConcurrentQueue, ProducersOnManyThreadsLoseNothingAndKeepTheirOrder) {
    ConcurrentQueue<std::pair<int, int>> queue;
    constexpr int kThreads = 3, kEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                queue.Push({t, i});
        });
    std::vector<int> next(kThreads, 0);
    int popped = 0;
    // Pops while the producers are still pushing, so an empty result only means try again; the
    // count ends the loop.
    while (popped < kThreads * kEach) {
        if (auto item = queue.TryPop()) {
            // Order holds per producer only; items of different threads may interleave freely.
            EXPECT_EQ(item->second, next[item->first]++);
            ++popped;
        }
    }
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(queue.Empty());
    std::pair<int, int> none;
    EXPECT_FALSE(queue.TryPop(none));
}
