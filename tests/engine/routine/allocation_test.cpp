// Counts heap allocations on this thread while a test asks for it.

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/routine/main_thread.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/scheduler.hpp"
#include "tests/engine/routine/frame_loop.hpp"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

// GCC cannot see that these deletes pair with the malloc in the replaced new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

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

    counting = true;
    allocations = 0;
    loop.Frames(240);
    counting = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_GT(laps, lapsBefore + 10);
    if (kFramesPooled) {
        EXPECT_GT(blinks, 10);
    }
}
