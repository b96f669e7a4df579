#pragma once
// Runs a function when it goes out of scope, including when a stopped routine's frame is
// destroyed: `auto restore = eng::Finally([] { EnableInput(); });` restores however the routine
// ends. An error thrown by the function is logged, never let out of the destructor.

#include <exception>
#include <type_traits>
#include <utility>

#include "engine/core/log.hpp"

namespace eng {

template <class F>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(F fn) noexcept(std::is_nothrow_move_constructible_v<F>)
        : fn_(std::move(fn)) {}
    ScopeGuard(ScopeGuard&& other) noexcept(std::is_nothrow_move_constructible_v<F>)
        : fn_(std::move(other.fn_)), active_(std::exchange(other.active_, false)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ScopeGuard& operator=(ScopeGuard&&) = delete;

    ~ScopeGuard() {
        if (!active_)
            return;
        try {
            fn_();
        } catch (const std::exception& e) {
            Log::Error("Cleanup failed: {}", e.what());
        } catch (...) {
            Log::Error("Cleanup failed: unknown error");
        }
    }

    /// The function will not run.
    void Dismiss() noexcept { active_ = false; }

private:
    F fn_;
    bool active_ = true;
};

template <class F>
[[nodiscard]] ScopeGuard<std::decay_t<F>> Finally(F&& fn) {
    return ScopeGuard<std::decay_t<F>>(std::forward<F>(fn));
}

}  // namespace eng
