#pragma once
// InplaceFunction: a move-only callable kept inside the object, never on the heap.
//
// Tweens are pooled and started by the hundred, so their callbacks must not allocate. A callable
// whose captures do not fit is refused at compile time: capture a pointer to larger state.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

inline constexpr std::size_t kInplaceFunctionCapacity = 48;

template <class Signature, std::size_t Capacity = kInplaceFunctionCapacity>
class InplaceFunction;

template <class R, class... A, std::size_t Capacity>
class InplaceFunction<R(A...), Capacity> {
public:
    InplaceFunction() noexcept = default;
    InplaceFunction(std::nullptr_t) noexcept {}  // NOLINT: like std::function

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InplaceFunction> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&, A...>)
        InplaceFunction(F&& f) {  // NOLINT: implicit, so lambdas pass straight in
        using D = std::remove_cvref_t<F>;
        static_assert(sizeof(D) <= Capacity,
                      "callable too large for InplaceFunction: capture a pointer instead");
        static_assert(alignof(D) <= alignof(std::max_align_t), "over-aligned callable");
        static_assert(std::is_nothrow_move_constructible_v<D>,
                      "InplaceFunction needs a callable that moves without throwing");
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        invoke_ = [](void* self, A&&... args) -> R {
            return std::invoke(*static_cast<D*>(self), std::forward<A>(args)...);
        };
        manage_ = [](void* self, void* from) noexcept {
            if (from) {
                ::new (self) D(std::move(*static_cast<D*>(from)));
                static_cast<D*>(from)->~D();
            } else {
                static_cast<D*>(self)->~D();
            }
        };
    }

    InplaceFunction(InplaceFunction&& other) noexcept { MoveFrom(other); }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const noexcept { return invoke_ != nullptr; }

    /// Calling an empty function throws std::bad_function_call.
    R operator()(A... args) {
        if (!invoke_)
            throw std::bad_function_call();
        return invoke_(storage_, std::forward<A>(args)...);
    }

    void Reset() noexcept {
        if (manage_)
            manage_(storage_, nullptr);
        invoke_ = nullptr;
        manage_ = nullptr;
    }

private:
    void MoveFrom(InplaceFunction& other) noexcept {
        if (!other.invoke_)
            return;
        other.manage_(storage_, other.storage_);
        invoke_ = std::exchange(other.invoke_, nullptr);
        manage_ = std::exchange(other.manage_, nullptr);
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    R (*invoke_)(void*, A&&...) = nullptr;
    // Moves `from` into `self` and ends `from`; with `from` null, ends `self`.
    void (*manage_)(void* self, void* from) noexcept = nullptr;
};

}  // namespace eng
