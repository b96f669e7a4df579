#pragma once
// The main thread's work queue. Any thread posts; the engine drains it once per frame, first
// thing, so task continuations and platform events run on the main thread in post order.

#include <functional>

namespace eng {

class MainThread {
public:
    /// Records the calling thread as the main thread.
    static void SetMainThread();
    /// True on the recorded main thread; false everywhere when none was recorded.
    static bool IsMainThread();

    /// Queues `work` for the next Drain. Safe from any thread.
    static void Post(std::function<void()> work);

    /// Runs what was posted before this call, in post order; work posted meanwhile waits for
    /// the next drain. An error escaping one item is logged and the rest still run. Refused
    /// (with an error line) off the recorded main thread; a nested call does nothing.
    static void Drain();

    /// Number of items waiting for the next drain.
    static std::size_t PendingCount();
};

}  // namespace eng
