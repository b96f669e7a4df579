/*
 * Runs the scheduler's phases in a fixed order on clocks the test sets, and prepares and clears
 * the main-thread state around each test.
 */
#include "tests/engine/routine/frame_loop.hpp"

#include "engine/routine/main_thread.hpp"
#include "engine/routine/thread_pool.hpp"

namespace eng::test {

void FrameLoop::Frame() {
    ++frame;
    scaled_ += dt * timeScale;
    unscaled_ += dt;
    scheduler.BeginFrame({scaled_, unscaled_, frame});
    MainThread::Drain();
    fixedAccumulator_ += dt * timeScale;
    // At most 8 steps a frame. The 1e-9 keeps rounding from pushing a due step into the next
    // frame.
    for (int steps = 0; steps < 8 && fixedAccumulator_ >= fixedStep - 1e-9; ++steps) {
        fixedAccumulator_ -= fixedStep;
        scheduler.ResumeFixed();
    }
    if (update)
        update();
    scheduler.ResumeFrame();
    scheduler.ResumeEndOfFrame();
}

void FrameLoop::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

void RoutineTest::SetUp() {
    MainThread::SetMainThread();
    ThreadPool::SetDeterministic(false);
    Scheduler::SetCurrent(&loop.scheduler);
}

void RoutineTest::TearDown() {
    ThreadPool::Shutdown();
    // Drained work may post more, hence the bounded repeat.
    for (int i = 0; i < 10 && MainThread::PendingCount() > 0; ++i)
        MainThread::Drain();
    ThreadPool::SetDeterministic(false);
}

}  // namespace eng::test
