#include <memory>

#include <gtest/gtest.h>

#include "engine/routine/main_thread.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/scheduler.hpp"
#include "tests/engine/routine/frame_loop.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace eng;
using eng::test::RoutineTest;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFramesPooled = false;  // the pool steps aside for the sanitizers
#else
constexpr bool kFramesPooled = true;
#endif

Routine Blink(int& blinks) {
    co_await NextFrame{};
    ++blinks;
}

Routine EveryKindOfWait(const WaitForSeconds& cached, const WaitUntil& until, int& laps,
                        int& blinks) {
    for (;;) {
        co_await NextFrame{};
        co_await cached;
        co_await until;
        co_await WaitForEndOfFrame{};
        co_await WaitForFixedUpdate{};
        if (kFramesPooled)
            co_await Blink(blinks);  // a fresh child frame every lap, from the frame pool
        ++laps;
    }
}

}  // namespace

TEST_F(RoutineTest, SteadyStateFramesDoNotAllocate) {
    const WaitForSeconds cached(0.05f);
    bool flip = false;
    const WaitUntil until([&] { return flip = !flip; });
    int laps = 0, blinks = 0;
    loop.Start(EveryKindOfWait(cached, until, laps, blinks));
    loop.Frames(30);  // warm up: buffers grow, the frame pool fills
    const int lapsBefore = laps;

    long allocations = 0;
    {
        vindle::test::AllocationCounter counter;
        loop.Frames(240);
        allocations = counter.Count();
    }

    EXPECT_EQ(allocations, 0);
    EXPECT_GT(laps, lapsBefore + 10);
    if (kFramesPooled) {
        EXPECT_GT(blinks, 10);
    }
}

// Without this the zero-allocation checks above could pass only because the counter is not in
// the program.
TEST(AllocationCounter, SeesAnAllocationOnThisThread) {
    vindle::test::AllocationCounter counter;
    auto value = std::make_unique<int>(7);
    EXPECT_EQ(counter.Count(), 1);
    EXPECT_EQ(*value, 7);
}
