#pragma once
// A multicast event that platform threads and the main thread may join, leave and raise at
// once without a lock: the subscriber list is an immutable snapshot swapped by compare-and-swap.
// A raise walks the snapshot it began with, so joins and leaves during a raise count from the
// next one, and raising allocates nothing. A handler's exception reaches the raiser and ends
// that raise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vindle::sdk {

template <class... Args>
class MulticastEvent {
public:
    using Handler = std::function<void(Args...)>;
    /// Names one subscription for Remove; never 0.
    using Token = std::uint64_t;

    MulticastEvent() = default;
    MulticastEvent(const MulticastEvent&) = delete;
    MulticastEvent& operator=(const MulticastEvent&) = delete;

    Token Add(Handler handler) {
        Token token = next_.fetch_add(1, std::memory_order_relaxed);
        auto old = list_.load();
        for (;;) {
            auto list = old ? std::make_shared<List>(*old) : std::make_shared<List>();
            list->push_back({token, std::move(handler)});
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(list)))
                return token;
            handler = std::move(list->back().handler);
        }
    }

    /// False when no subscription has that token.
    bool Remove(Token token) {
        auto old = list_.load();
        for (;;) {
            if (!old)
                return false;
            auto list = std::make_shared<List>();
            list->reserve(old->size());
            for (const auto& entry : *old) {
                if (entry.token != token)
                    list->push_back(entry);
            }
            if (list->size() == old->size())
                return false;
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(list)))
                return true;
        }
    }

    bool HasSubscribers() const {
        auto list = list_.load();
        return list && !list->empty();
    }

    /// Calls every subscriber in join order; with none it does nothing.
    void Raise(Args... args) const {
        auto list = list_.load();
        if (!list)
            return;
        for (const auto& entry : *list)
            entry.handler(args...);
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    using List = std::vector<Entry>;

    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<Token> next_{1};
};

}  // namespace vindle::sdk
