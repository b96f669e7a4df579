#pragma once
// Engine: owns the objects, scenes, templates, routine scheduler, clocks and systems, and runs
// the frame loop. The most recently constructed engine is the current one, which the static
// facades (Time, SceneManager, Templates, CreateObject...) talk to. Tests make one per test.
//
// Frame(dt) runs these phases, in order:
//   1  main-thread queue (MainThread::Drain)
//   2  systems' PollInput
//   3  Start of components that became active and enabled, in creation order
//   4  fixed steps: scaled dt goes into an accumulator; while it holds a step (at most
//      kMaxFixedStepsPerFrame, none at time scale 0): FixedUpdate, systems' FixedStep, then
//      routines waiting for a fixed step
//   5  Update
//   6  routines (frame, seconds, real-time, predicate, handle and task waits)
//   7  systems' Animate
//   8  LateUpdate, then systems' LateUpdate
//   9  teardown: requested destroys, then scene unloads complete
//   10 systems' Render
//   11 routines waiting for the end of the frame
//   12 systems' EndOfFrame
// Main thread only.

#include <memory>
#include <utility>

#include "engine/scene/engine_system.hpp"

namespace eng {

class Engine;
class Scheduler;
namespace detail {
struct EngineState;
EngineState* StateOf(Engine* engine);
}  // namespace detail

class Engine {
public:
    /// Frame times above this are clamped, so one long stall does not fling the game ahead.
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
    static constexpr int kMaxFixedStepsPerFrame = 8;

    Engine();
    /// Destroys every object (running OnDisable and OnDestroy), then the systems.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    void MakeCurrent();

    /// One frame of `dt` real seconds. Calling it from inside a frame is refused.
    void Frame(float dt);
    void RunFrames(int count, float dt = 1.0f / 60.0f);

    /// Systems run in the order added and are destroyed after every object, in reverse order.
    EngineSystem& AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T, class... A>
    T& AddSystem(A&&... args) {
        auto system = std::make_unique<T>(std::forward<A>(args)...);
        T& added = *system;
        AddSystem(std::unique_ptr<EngineSystem>(std::move(system)));
        return added;
    }

    /// Delivers OnApplicationFocus / OnApplicationPause to every active, enabled component
    /// when the state changes. Input backends call these while polling.
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);

    Scheduler& GetScheduler();

private:
    friend detail::EngineState* detail::StateOf(Engine* engine);
    std::unique_ptr<detail::EngineState> state_;
};

}  // namespace eng
