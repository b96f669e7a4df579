#pragma once
// A tiny stand-in for the engine's frame loop: the scheduler phases in engine order, with clocks
// the test controls.

#include <cstdint>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/routine/routine.hpp"
#include "engine/routine/scheduler.hpp"

namespace eng::test {

struct FrameLoop {
    Scheduler scheduler;
    double dt = 1.0 / 60.0;
    double timeScale = 1;
    double fixedStep = 0.02;
    std::uint64_t frame = 0;       // the frame being (or last) run; 0 before the first
    std::function<void()> update;  // the components' update phase, just before the routines

    /// One frame: clocks, main-thread drain, fixed steps, update, routine phase, end of frame.
    void Frame();
    void Frames(int n);
    /// Runs frames until `done` or `limit` frames; returns the frames run.
    template <class F>
    int FramesUntil(F done, int limit = 1000) {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    RoutineHandle Start(Routine routine, RoutineOwnerId owner = 1, std::string_view name = {},
                        std::string_view label = "Tester") {
        return scheduler.Start(std::move(routine), owner, name, label);
    }

private:
    double scaled_ = 0, unscaled_ = 0, fixedAccumulator_ = 0;
};

/// Installs the loop's scheduler, makes this thread the main thread, and leaves the main-thread
/// queue empty for the next test.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    FrameLoop loop;
};

}  // namespace eng::test
