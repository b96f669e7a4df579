#pragma once
// ISaveDataListener: told when a record model has loaded or saved its record. Before each
// notice it is handed the record (CurrentData), the live object the game changes in place.

#include <memory>
#include <vector>

#include "engine/scene/object.hpp"

namespace vindle::tallow {

template <class T>
class ISaveDataListener {
public:
    virtual ~ISaveDataListener() = default;
    virtual void SetCurrentData(std::shared_ptr<T> currentData) = 0;
    virtual void OnDataSaved() = 0;
    virtual void OnDataLoaded() = 0;
};

/// The model's listener set: each listener once, in the order added. A listener that is an
/// engine object (a component) is skipped, and dropped, once it reads as destroyed, so a
/// listener that forgot to leave is never called on freed memory.
template <class T>
class SaveDataListenerSet {
public:
    /// False when it was already there.
    bool Add(ISaveDataListener<T>* listener) {
        if (!listener || Contains(listener))
            return false;
        const auto* object = dynamic_cast<const eng::Object*>(listener);
        entries_.push_back(
            {listener, object ? object->Handle() : eng::ObjectHandle{}, object != nullptr});
        return true;
    }
    bool Remove(ISaveDataListener<T>* listener) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->listener == listener) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    bool Contains(const ISaveDataListener<T>* listener) const {
        for (const Entry& e : entries_)
            if (e.listener == listener)
                return true;
        return false;
    }
    /// A copy of the listeners still alive, in order (a notice may add or remove some); the
    /// gone ones are dropped.
    std::vector<ISaveDataListener<T>*> Live() {
        std::erase_if(entries_,
                      [](const Entry& e) { return e.isObject && !eng::detail::Resolve(e.owner); });
        std::vector<ISaveDataListener<T>*> live;
        live.reserve(entries_.size());
        for (const Entry& e : entries_)
            live.push_back(e.listener);
        return live;
    }
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        ISaveDataListener<T>* listener;
        eng::ObjectHandle owner;
        bool isObject;
    };
    std::vector<Entry> entries_;
};

/// The two notices over a listener sequence: each listener in turn gets the record, then the
/// call.
namespace PlayerModelExtensions {

template <class T>
void OnDataLoaded(const std::vector<ISaveDataListener<T>*>& listeners,
                  const std::shared_ptr<T>& data) {
    for (ISaveDataListener<T>* listener : listeners) {
        listener->SetCurrentData(data);
        listener->OnDataLoaded();
    }
}

template <class T>
void OnDataSaved(const std::vector<ISaveDataListener<T>*>& listeners,
                 const std::shared_ptr<T>& data) {
    for (ISaveDataListener<T>* listener : listeners) {
        listener->SetCurrentData(data);
        listener->OnDataSaved();
    }
}

}  // namespace PlayerModelExtensions

}  // namespace vindle::tallow
