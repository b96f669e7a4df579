#include "engine/routine/main_thread.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"

namespace eng {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;  // only touched by the draining thread
    std::atomic<std::thread::id> mainThread{};
    std::atomic<bool> draining{false};
};

// Never destroyed: platform threads and the pool may still post while statics go away at exit.
Queue& TheQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

}  // namespace

void MainThread::SetMainThread() {
    TheQueue().mainThread.store(std::this_thread::get_id());
}

bool MainThread::IsMainThread() {
    const std::thread::id main = TheQueue().mainThread.load();
    return main != std::thread::id{} && main == std::this_thread::get_id();
}

void MainThread::Post(std::function<void()> work) {
    if (!work)
        return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(work));
}

std::size_t MainThread::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

void MainThread::Drain() {
    Queue& q = TheQueue();
    const std::thread::id main = q.mainThread.load();
    if (main != std::thread::id{} && main != std::this_thread::get_id()) {
        Log::Error("MainThread::Drain called off the main thread; nothing ran");
        return;
    }
    if (q.draining.exchange(true))
        return;
    {
        std::lock_guard lock(q.mutex);
        q.running.swap(q.pending);  // keeps both buffers' capacity: no allocation per frame
    }
    for (auto& work : q.running) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error("Posted work failed: {}", e.what());
        } catch (...) {
            Log::Error("Posted work failed: unknown error");
        }
        work = nullptr;  // release captures now, in post order
    }
    q.running.clear();
    q.draining = false;
}

}  // namespace eng
