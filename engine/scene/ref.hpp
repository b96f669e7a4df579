#pragma once
// Ref<T>: the way to keep hold of an engine object across frames.
//
// A Ref is a handle; it reads as gone (null, false, == nullptr) as soon as Destroy is called on
// the object, even though the object's destroy hooks run only at the end of the frame.
// Dereferencing a gone Ref throws, so a stale reference inside a hook is logged instead of
// crashing the game. Main thread only.

#include <cstddef>
#include <stdexcept>
#include <type_traits>

#include "engine/scene/object.hpp"

namespace eng {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit by design, like a pointer
    Ref(T* object) : handle_(object ? object->Handle() : ObjectHandle{}) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : handle_(other.Handle()) {}  // NOLINT: upcast

    /// The object, or nullptr once destruction has been requested.
    T* Get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from eng::Object");
        return static_cast<T*>(detail::Resolve(handle_));
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* object = Get();
        if (!object)
            throw std::logic_error("Ref used after its object was destroyed");
        return *object;
    }

    void Reset() { handle_ = {}; }
    ObjectHandle Handle() const { return handle_; }

    /// Same object (or both never set); a gone Ref still equals another Ref to that object.
    friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectHandle handle_{};
};

/// Checked downcast: a Ref<U> to the same object when it is a live U, else a null Ref.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace eng
