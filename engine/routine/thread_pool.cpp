/*
 * Runs submitted closures on one to four worker threads that share one queue under one mutex. The
 * static functions forward to a single process-wide Pool, except that Submit in deterministic mode
 * posts the closure to the main-thread queue instead. Workers sleep on wake_ until there is work
 * they may start, and the one that finishes last with the queue empty signals idle_. Shutdown lets
 * the workers empty the queue, joins them, and leaves the pool ready to start again.
 */
#include "engine/routine/thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/routine/main_thread.hpp"

namespace eng {

namespace {

// Set on the pool's own threads: waiting there for the pool to go idle would wait for itself.
thread_local bool onWorker = false;

// An exception leaving a thread's function would end the process through std::terminate, so each
// piece of work ends here, whether it runs on a worker, through MainThread or in Shutdown.
void RunGuarded(std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        Log::Error("Thread pool work failed: {}", e.what());
    } catch (...) {
        Log::Error("Thread pool work failed: unknown error");
    }
}

class Pool {
public:
    Pool() {
        // Logging here makes the log outlive the pool, whose workers may still log at exit.
        Log::Debug("Thread pool ready");
    }
    ~Pool() { Shutdown(); }

    void Submit(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        // Also true after a Shutdown, which takes the threads away, so the next Submit starts a
        // fresh set.
        if (workers_.empty()) {
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            // One fewer than the cores, within 1 to 4: 8 cores give 4 workers and 3 give 2. An
            // unknown core count reads as 0, is raised to 1 above, and still gives one worker.
            const unsigned count = std::clamp(cores - 1, 1u, 4u);
            for (unsigned i = 0; i < count; ++i)
                workers_.emplace_back([this] { Work(); });
        }
        wake_.notify_one();
    }

    void WaitUntilIdle() {
        if (onWorker)
            throw std::logic_error(
                "ThreadPool::WaitUntilIdle on a pool thread would wait for itself");
        std::unique_lock lock(mutex_);
        if (held_ && !queue_.empty())
            throw std::logic_error(
                "ThreadPool::WaitUntilIdle while its work is held would never end");
        // The queue alone is not enough: work a worker has popped is no longer queued but still
        // counts in running_.
        idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    }

    void Hold(bool held) {
        {
            std::lock_guard lock(mutex_);
            held_ = held;
        }
        if (!held)
            wake_.notify_all();
    }

    void Shutdown() {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // The threads are taken out under the lock but joined outside it, because a worker
            // needs the mutex to finish its last work.
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (auto& w : workers)
            w.join();
        // Whatever arrived after the workers left still runs: queued work may be a save.
        std::deque<std::function<void()>> left;
        {
            std::lock_guard lock(mutex_);
            left.swap(queue_);
            stopping_ = false;
        }
        for (auto& work : left)
            RunGuarded(work);
        idle_.notify_all();
    }

    std::atomic<bool> deterministic{false};

private:
    void Work() {
        onWorker = true;
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                // Stopping overrides a hold, so held work is still run before the workers leave.
                wake_.wait(lock, [this] { return stopping_ || (!held_ && !queue_.empty()); });
                if (queue_.empty())
                    return;  // stopping, and nothing left to run
                work = std::move(queue_.front());
                queue_.pop_front();
                // Counted under the same lock as the pop, so a waiter cannot see an empty queue
                // and nothing running while this work is in between.
                ++running_;
            }
            RunGuarded(work);
            work = nullptr;  // its captures go before the pool counts as idle
            std::lock_guard lock(mutex_);
            if (--running_ == 0 && queue_.empty())
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    int running_ = 0;
    bool held_ = false;
    bool stopping_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void ThreadPool::Submit(std::function<void()> work) {
    // Calling an empty std::function would throw later, away from the caller, so it is dropped
    // here.
    if (!work)
        return;
    Pool& pool = ThePool();
    if (pool.deterministic.load()) {
        // This work never enters the pool's queue, so Hold and WaitUntilIdle do not affect it.
        MainThread::Post([work = std::move(work)]() mutable { RunGuarded(work); });
        return;
    }
    pool.Submit(std::move(work));
}

void ThreadPool::SetDeterministic(bool deterministic) {
    ThePool().deterministic.store(deterministic);
}

bool ThreadPool::IsDeterministic() {
    return ThePool().deterministic.load();
}

void ThreadPool::Hold(bool held) {
    ThePool().Hold(held);
}

void ThreadPool::WaitUntilIdle() {
    ThePool().WaitUntilIdle();
}

void ThreadPool::Shutdown() {
    ThePool().Shutdown();
}

}  // namespace eng
