#pragma once
// A FIFO that any thread may push to and pop from; platform callbacks queue events here and the
// main thread takes them off in its tick.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace eng {

template <class T>
class ConcurrentQueue {
public:
    void Push(T value) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
    }

    /// The oldest item, or nothing when the queue is empty.
    std::optional<T> TryPop() {
        std::lock_guard lock(mutex_);
        if (items_.empty())
            return std::nullopt;
        std::optional<T> front(std::move(items_.front()));
        items_.pop_front();
        return front;
    }

    bool TryPop(T& out) {
        std::lock_guard lock(mutex_);
        if (items_.empty())
            return false;
        out = std::move(items_.front());
        items_.pop_front();
        return true;
    }

    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    bool Empty() const { return Size() == 0; }

    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
};

}  // namespace eng
