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

    /// Runs everything already queued, then joins the workers; a later Submit starts them again.
    /// Also happens at exit.
    static void Shutdown();
};

}  // namespace eng
