#pragma once
// SyncEvent<Args...>: an Event that platform threads may raise and join.
//
// The listener list is copied under a mutex and the listeners run outside it, so a listener
// may join or leave (even this event) without deadlocking. Listeners run on the raising
// thread, in join order; one removed before its turn is skipped. Owners are plain pointers
// here: their liveness cannot be read off the main thread, so they must leave before dying.
// Raising copies the list, so keep SyncEvents off per-frame paths.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/scene/event.hpp"

namespace eng {

template <class... Args>
class SyncEvent {
public:
    using Function = std::function<void(Args...)>;

    SyncEvent() : core_(std::make_shared<Core>()) {}
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    template <class T, class U>
    requires std::is_base_of_v<U, T>
    void Add(T* owner, void (U::*method)(Args...)) {
        if (!owner || !method)
            throw std::invalid_argument("SyncEvent::Add needs an owner and a method");
        U* target = owner;
        auto entry = std::make_shared<Entry>();
        entry->fn = [target, method](Args... args) {
            (target->*method)(std::forward<Args>(args)...);
        };
        entry->key = detail::MemberKey::Of(target, method);
        core_->Append(std::move(entry));
    }

    /// Removes the most recent join of this pair.
    template <class T, class U>
    requires std::is_base_of_v<U, T>
    void Remove(T* owner, void (U::*method)(Args...)) {
        if (!owner || !method)
            return;
        U* target = owner;
        const detail::MemberKey key = detail::MemberKey::Of(target, method);
        std::lock_guard lock(core_->mutex);
        auto& entries = core_->entries;
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i]->key.type && entries[i]->key == key) {
                entries[i]->removed.store(true);
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    Subscription Add(Function fn) {
        if (!fn)
            throw std::invalid_argument("SyncEvent::Add needs a callable");
        auto entry = std::make_shared<Entry>();
        entry->fn = std::move(fn);
        const std::uint64_t id = core_->Append(std::move(entry));
        return Subscription(std::weak_ptr<detail::ListenerList>(core_), id);
    }

    void Clear() {
        std::lock_guard lock(core_->mutex);
        for (auto& e : core_->entries)
            e->removed.store(true);
        core_->entries.clear();
    }

    int Count() const {
        std::lock_guard lock(core_->mutex);
        return static_cast<int>(core_->entries.size());
    }
    bool HasListeners() const { return Count() > 0; }

    void Raise(Args... args) {
        std::shared_ptr<Core> core = core_;
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(core->mutex);
            snapshot = core->entries;
        }
        for (const auto& e : snapshot) {
            if (!e->removed.load())
                e->fn(args...);
        }
    }
    void Invoke(Args... args) { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        std::uint64_t id = 0;
        Function fn;
        detail::MemberKey key;
        std::atomic<bool> removed{false};
    };

    struct Core final : detail::ListenerList {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t nextId = 1;

        std::uint64_t Append(std::shared_ptr<Entry> entry) {
            std::lock_guard lock(mutex);
            entry->id = nextId++;
            entries.push_back(entry);
            return entry->id;
        }
        void Unsubscribe(std::uint64_t id) override {
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i]->id == id) {
                    entries[i]->removed.store(true);
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                    return;
                }
            }
        }
    };

    std::shared_ptr<Core> core_;
};

}  // namespace eng
