#pragma once
// Component: a piece of behaviour attached to a SceneObject, driven by the engine's hooks.
//
// When hooks run:
// - Awake, then OnEnable, run inside the call that first makes the component active (creating
//   it on an active object, activating its object, enabling it). Awake runs once ever; an
//   object created inactive gets no Awake until it is activated.
//   A component destroyed in its own Awake gets no OnEnable and no Start.
// - Start runs once, in the next start phase (early in a frame, so a component added during
//   an update waits for the next frame), before its first FixedUpdate, Update or LateUpdate.
//   Those three only run on started, enabled components of active objects, and only if the
//   class overrides them.
// - OnDisable runs when the component is disabled or its object leaves the active hierarchy;
//   leaving the hierarchy also stops every routine of the component (disabling does not).
// - Destroy is deferred: the component reads as gone at once, and OnDisable then OnDestroy run
//   in the frame's teardown. OnDestroy only runs for components that were awoken.
// Every hook is an error boundary: an exception escaping it is logged and the frame goes on.
//
// The object is not attached yet inside the constructor: do set-up work in Awake.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/object.hpp"

namespace eng {

class SceneObject;
class Transform;
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    ~Component() override;

    /// The object's name.
    const std::string& Name() const override;
    SceneObject& GetSceneObject() const { return *object_; }
    Transform& GetTransform() const;

    bool IsEnabled() const { return enabled_; }
    /// Runs OnEnable or OnDisable at once when this changes the component's state.
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Contacts, delivered by the physics system after each step.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}

    /// Runs the routine to its first suspension and keeps resuming it while this component's
    /// object stays active. On an inactive object it logs an error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    void StopRoutine(const RoutineHandle& handle);
    /// Stops every routine started on this component under `name`.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

protected:
    Component() = default;

private:
    friend struct detail::EngineState;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    std::uint8_t hooks_ = 0;  // which per-frame and contact hooks the class overrides

public:
    /// Which hooks of detail::HookBits its class overrides: systems skip the others, whose
    /// calls would do nothing.
    std::uint8_t HookMask() const { return hooks_; }
};

namespace detail {
/// Logs an exception that escaped a hook: hook, object name, component type and what().
void ReportHookError(const Component& component, std::string_view hookName,
                     const std::exception* error);
}  // namespace detail

/// Runs `call` as a hook of `component`: an exception escaping it is logged and swallowed, so
/// the frame goes on. Systems that deliver hooks of their own (contacts, animation events)
/// call them through this.
template <class F>
void InvokeHook(Component& component, std::string_view hookName, F&& call) {
    try {
        std::forward<F>(call)();
    } catch (const std::exception& e) {
        detail::ReportHookError(component, hookName, &e);
    } catch (...) {
        detail::ReportHookError(component, hookName, nullptr);
    }
}

namespace detail {

enum HookBits : std::uint8_t {
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kHookTriggerEnter = 8,
    kHookTriggerStay = 16,
    kHookTriggerExit = 32,
    kHookCollisionEnter = 64,
    kHookCollisionExit = 128,
};

// Whether T overrides a hook, read from the type of &T::Hook: it names Component's own function
// unless some class between overrides it. When that cannot be read (overloads, private
// overrides) assume it does; a needless entry in an update list costs one call.
template <class T>
constexpr std::uint8_t HookMaskOf() {
    using Frame = void (Component::*)();
    using Trigger = void (Component::*)(Collider2D&);
    using Collision = void (Component::*)(const Collision2D&);
    std::uint8_t mask = 0;
#define ENG_HOOK_BIT(hook, type, bit)                            \
    if constexpr (requires { &T::hook; }) {                      \
        if constexpr (!std::is_same_v<decltype(&T::hook), type>) \
            mask |= bit;                                         \
    } else {                                                     \
        mask |= bit;                                             \
    }
    ENG_HOOK_BIT(FixedUpdate, Frame, kHookFixedUpdate)
    ENG_HOOK_BIT(Update, Frame, kHookUpdate)
    ENG_HOOK_BIT(LateUpdate, Frame, kHookLateUpdate)
    ENG_HOOK_BIT(OnTriggerEnter2D, Trigger, kHookTriggerEnter)
    ENG_HOOK_BIT(OnTriggerStay2D, Trigger, kHookTriggerStay)
    ENG_HOOK_BIT(OnTriggerExit2D, Trigger, kHookTriggerExit)
    ENG_HOOK_BIT(OnCollisionEnter2D, Collision, kHookCollisionEnter)
    ENG_HOOK_BIT(OnCollisionExit2D, Collision, kHookCollisionExit)
#undef ENG_HOOK_BIT
    return mask;
}

}  // namespace detail

}  // namespace eng
