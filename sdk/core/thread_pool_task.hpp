#pragma once
// Runs a stand-alone answer as a thread-pool work item and hands back its task, as the no-op
// twins answer.

#include <exception>
#include <type_traits>
#include <utility>

#include "engine/routine/task.hpp"
#include "engine/routine/thread_pool.hpp"

namespace vindle::sdk {

template <class F>
auto RunOnThreadPool(F work) -> eng::Task<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    eng::TaskCompletionSource<T> source;
    auto task = source.GetTask();
    eng::ThreadPool::Submit([source, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                source.TrySetResult();
            } else {
                source.TrySetResult(work());
            }
        } catch (...) {
            source.TrySetException(std::current_exception());
        }
    });
    return task;
}

}  // namespace vindle::sdk
