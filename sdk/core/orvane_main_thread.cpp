/*
 * Remembers the launch thread's id and offers a context that forwards work to the engine's
 * main-thread queue. Initialize must run on the main thread; before it, IsMainThread is false on
 * every thread.
 */
#include "sdk/core/orvane_main_thread.hpp"

#include <atomic>

#include "engine/routine/main_thread.hpp"

namespace vindle::sdk {

namespace {

std::atomic<std::thread::id> mainThread{};
std::atomic<bool> initialized{false};
const OrvaneMainThread::SynchronizationContext context;

}  // namespace

void OrvaneMainThread::SynchronizationContext::Post(std::function<void()> work) const {
    eng::MainThread::Post(std::move(work));
}

void OrvaneMainThread::Initialize() {
    mainThread.store(std::this_thread::get_id());
    // The engine's queue is the context; make sure it belongs to this thread too.
    if (!eng::MainThread::IsMainThread())
        eng::MainThread::SetMainThread();
    // Set after the id, so a thread that reads true here also sees the recorded id.
    initialized.store(true);
}

std::thread::id OrvaneMainThread::MainThreadId() {
    return mainThread.load();
}

bool OrvaneMainThread::IsMainThread() {
    return initialized.load() && mainThread.load() == std::this_thread::get_id();
}

const OrvaneMainThread::SynchronizationContext* OrvaneMainThread::Context() {
    return initialized.load() ? &context : nullptr;
}

}  // namespace vindle::sdk
