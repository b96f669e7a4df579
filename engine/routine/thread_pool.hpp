#pragma once
// A small shared pool of worker threads for work that must leave the main thread (platform
// stand-ins answering, clock requests). In deterministic mode, used by headless runs and tests,
// submitted work runs on the main thread at the next MainThread::Drain instead, so frame counts
// do not depend on thread timing.

#include <functional>

namespace eng {

class ThreadPool {
public:
    /// Queues `work`. Workers start on first use. An error escaping the work is logged.
    static void Submit(std::function<void()> work);

    static void SetDeterministic(bool deterministic);
    static bool IsDeterministic();

    /// Blocks until nothing is queued or running on the workers, work queued meanwhile
    /// included. Not from a pool thread, nor while work is held (std::logic_error).
    /// Deterministic mode has nothing to wait for.
    static void WaitUntilIdle();

    /// While held, the workers start nothing new: what is submitted waits until released, so a
    /// frame never sees an answer to what it asked itself (work already running goes on).
    static void Hold(bool held);

    /// Runs everything already queued, then joins the workers; a later Submit starts them again.
    /// Also happens at exit.
    static void Shutdown();
};

}  // namespace eng
