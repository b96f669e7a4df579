#pragma once
// Singleton<T>: base of every manager and screen that exists once per scene.
//
// The first T to wake registers itself; a later one destroys its whole scene object (the rest of
// a derived wake hook still runs). Destroying the registered T clears the registration. Nothing
// is created on demand: singletons are components placed in scenes.
//
// The registration is an engine handle, so Instance() reads as none the moment Destroy is
// called, before the destroy hooks run at the end of the frame.

#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace vindle {

/// The rule behind both singleton bases. `Family` keeps their registrations apart: the game's
/// Singleton<T> and the save layer's tallow::Singleton<T> each hold their own T.
template <class T, class Family>
class BasicSingleton : public eng::Component {
public:
    /// The registered T, or nullptr (none yet, or destroyed).
    static T* Instance() { return instance_.Get(); }
    static bool InstanceExists() { return static_cast<bool>(instance_); }

protected:
    /// Derived hooks call this first.
    void Awake() override {
        T* self = static_cast<T*>(this);
        // Already registered as this very component (found by a look-up before it woke) is
        // not a duplicate: it would otherwise destroy the one live instance.
        if (InstanceExists() && instance_.Get() != self) {
            eng::Destroy(GetSceneObject());
            return;
        }
        instance_ = self;
    }

    /// Derived hooks call this first.
    void OnDestroy() override {
        // By now the handle reads as gone, but it still compares equal to this component.
        if (instance_ == eng::Ref<T>(static_cast<T*>(this)))
            instance_.Reset();
    }

    /// For the look-ups that register an instance found in the scene.
    static void Register(T* component) { instance_ = component; }

private:
    static inline eng::Ref<T> instance_;
};

namespace detail {
struct GameSingletons;
}

template <class T>
using Singleton = BasicSingleton<T, detail::GameSingletons>;

}  // namespace vindle
