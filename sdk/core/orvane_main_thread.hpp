#pragma once
// The main thread and its synchronization context, recorded at launch. Work posted to the
// context runs at the start of the next frame (the engine's main-thread queue), which is where
// awaited SDK tasks resume.

#include <functional>
#include <thread>

namespace vindle::sdk {

class OrvaneMainThread {
public:
    /// The main thread's context: posted work runs at the next drain, in post order.
    class SynchronizationContext {
    public:
        void Post(std::function<void()> work) const;
    };

    /// Records the calling thread as the main thread, and its context. Safe to repeat.
    static void Initialize();

    /// Empty until Initialize.
    static std::thread::id MainThreadId();
    static bool IsMainThread();
    /// Null until Initialize.
    static const SynchronizationContext* Context();
};

}  // namespace vindle::sdk
