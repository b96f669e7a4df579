#pragma once
// Event<Args...>: a multicast listener list, the kind the game's event hub keeps as statics.
//
// - Listeners run in the order they joined.
// - A raise walks the listeners present when it began: listeners that join during a raise run
//   from the next raise on. A listener removed during a raise before its turn is skipped, so a
//   listener never runs after it left (its owner may be gone by then).
// - A member listener whose owner is an eng::Object is skipped, and dropped, once that object
//   reads as destroyed: static events outlive scenes and singletons never leave them.
//   Owners that are not eng::Objects are plain pointers and must leave before they die.
// - An exception thrown by a listener propagates to the raiser and ends that raise.
// - Raising allocates nothing; joining does.
// Main thread only; SyncEvent (sync_event.hpp) is the locked variant.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/object.hpp"

namespace eng {

namespace detail {

/// What a Subscription needs from the list it came from.
struct ListenerList {
    virtual ~ListenerList() = default;
    virtual void Unsubscribe(std::uint64_t id) = 0;
};

/// Identity of (owner, member function) for Remove: the owner's most-derived address plus the
/// member pointer's bytes and type.
struct MemberKey {
    const void* owner = nullptr;
    const std::type_info* type = nullptr;
    std::array<unsigned char, 16> bytes{};

    template <class T, class M>
    static MemberKey Of(T* owner, M method) {
        static_assert(sizeof(M) <= sizeof(bytes), "unexpected member pointer size");
        MemberKey key;
        if constexpr (std::is_polymorphic_v<T>)
            key.owner = dynamic_cast<const void*>(owner);
        else
            key.owner = static_cast<const void*>(owner);
        key.type = &typeid(M);
        std::memcpy(key.bytes.data(), &method, sizeof(M));
        return key;
    }
    bool operator==(const MemberKey& o) const {
        return owner == o.owner && *type == *o.type && bytes == o.bytes;
    }
};

template <class T>
ObjectHandle OwnerHandle(T* owner) {
    if constexpr (std::is_base_of_v<Object, T>)
        return owner->Handle();
    else
        return {};
}

}  // namespace detail

/// Keeps a function listener joined; leaving happens on destruction or Reset(). Safe to reset
/// or destroy after the event was cleared or destroyed.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerList> list, std::uint64_t id)
        : list_(std::move(list)), id_(id) {}
    Subscription(Subscription&& other) noexcept
        : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            list_ = std::move(other.list_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (id_ != 0) {
            if (auto list = list_.lock())
                list->Unsubscribe(id_);
        }
        list_.reset();
        id_ = 0;
    }
    /// Still holding a listener slot (the event may have been cleared meanwhile).
    explicit operator bool() const { return id_ != 0; }

private:
    std::weak_ptr<detail::ListenerList> list_;
    std::uint64_t id_ = 0;
};

template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Joins `method` on `owner`. The same pair may join more than once.
    template <class T, class U>
    requires std::is_base_of_v<U, T>
    void Add(T* owner, void (U::*method)(Args...)) {
        if (!owner || !method)
            throw std::invalid_argument("Event::Add needs an owner and a method");
        auto entry = std::make_unique<Entry>();
        U* target = owner;
        entry->fn = [target, method](Args... args) {
            (target->*method)(std::forward<Args>(args)...);
        };
        entry->key = detail::MemberKey::Of(target, method);
        entry->ownerHandle = detail::OwnerHandle(owner);
        core_->Append(std::move(entry));
    }

    /// Joins like Add(owner, method) and hands back the join, so leaving costs no search by
    /// owner (many owners joining and leaving once each stays linear).
    template <class T, class U>
    requires std::is_base_of_v<U, T> Subscription Join(T* owner, void (U::*method)(Args...)) {
        Add(owner, method);
        return Subscription(std::weak_ptr<detail::ListenerList>(core_), core_->entries.back()->id);
    }

    /// Removes the most recent join of this (owner, method) pair; nothing when there is none.
    template <class T, class U>
    requires std::is_base_of_v<U, T>
    void Remove(T* owner, void (U::*method)(Args...)) {
        if (!owner || !method)
            return;
        U* target = owner;
        const detail::MemberKey key = detail::MemberKey::Of(target, method);
        auto& entries = core_->entries;
        for (std::size_t i = entries.size(); i-- > 0;) {
            Entry& e = *entries[i];
            if (!e.removed && e.key.type && e.key == key) {
                core_->Drop(i);
                return;
            }
        }
    }

    /// Joins a function; it stays joined while the returned Subscription lives.
    Subscription Add(Function fn) {
        if (!fn)
            throw std::invalid_argument("Event::Add needs a callable");
        auto entry = std::make_unique<Entry>();
        entry->fn = std::move(fn);
        const std::uint64_t id = core_->Append(std::move(entry));
        return Subscription(std::weak_ptr<detail::ListenerList>(core_), id);
    }

    void Clear() {
        if (core_->raising == 0) {
            core_->entries.clear();
            core_->dirty = false;
            core_->dropped = 0;
            return;
        }
        for (const auto& e : core_->entries) {
            e->removed = true;
            core_->dirty = true;
        }
    }

    /// Listeners that would run now (owners that read as destroyed do not count).
    int Count() const {
        int n = 0;
        for (const auto& e : core_->entries)
            if (Core::Live(*e))
                ++n;
        return n;
    }
    bool HasListeners() const {
        for (const auto& e : core_->entries)
            if (Core::Live(*e))
                return true;
        return false;
    }

    void Raise(Args... args) {
        // Holding the core keeps it alive even if a listener destroys the event's owner.
        std::shared_ptr<Core> core = core_;
        const std::size_t n = core->entries.size();
        if (n == 0)
            return;
        RaiseScope scope(*core);
        for (std::size_t i = 0; i < n; ++i) {
            Entry& e = *core->entries[i];
            if (e.removed)
                continue;
            if (!e.ownerHandle.IsNull() && !detail::Resolve(e.ownerHandle)) {
                e.removed = true;
                core->dirty = true;
                continue;
            }
            e.fn(args...);
        }
    }
    void Invoke(Args... args) { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        std::uint64_t id = 0;
        Function fn;
        detail::MemberKey key;
        ObjectHandle ownerHandle{};
        bool removed = false;
    };

    struct Core final : detail::ListenerList {
        // Entries live on the heap so a listener can run while the vector grows under it.
        std::vector<std::unique_ptr<Entry>> entries;
        std::uint64_t nextId = 1;
        int raising = 0;
        bool dirty = false;
        std::size_t dropped = 0;  // marked outside a raise since the last compaction

        static bool Live(const Entry& e) {
            return !e.removed && (e.ownerHandle.IsNull() || detail::Resolve(e.ownerHandle));
        }
        std::uint64_t Append(std::unique_ptr<Entry> entry) {
            entry->id = nextId++;
            const std::uint64_t id = entry->id;
            entries.push_back(std::move(entry));
            return id;
        }
        // Entries are only marked, so indices stay valid during a raise and many owners leaving
        // one by one cost linear time: the list compacts once marks are half of it, or after the
        // raise.
        void Drop(std::size_t index) {
            entries[index]->removed = true;
            dirty = true;
            if (raising == 0 && ++dropped * 2 > entries.size())
                Compact();
        }
        void Compact() {
            std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->removed; });
            dirty = false;
            dropped = 0;
        }
        // Ids grow with each append and removal keeps the order, so entries are sorted by id.
        void Unsubscribe(std::uint64_t id) override {
            auto it = std::lower_bound(
                entries.begin(), entries.end(), id,
                [](const std::unique_ptr<Entry>& e, std::uint64_t v) { return e->id < v; });
            if (it != entries.end() && (*it)->id == id && !(*it)->removed)
                Drop(static_cast<std::size_t>(it - entries.begin()));
        }
    };

    struct RaiseScope {
        explicit RaiseScope(Core& c) : core(c) { ++core.raising; }
        ~RaiseScope() {
            if (--core.raising == 0 && core.dirty)
                core.Compact();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        Core& core;
    };

    std::shared_ptr<Core> core_;
};

}  // namespace eng
