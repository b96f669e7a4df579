/*
 * Forwards the public engine interface to EngineState and keeps track of which engine is current.
 * The current engine and the current scheduler are switched together in MakeCurrent, so hooks that
 * use static access reach the engine whose frame is running.
 */
#include "engine/scene/engine.hpp"

#include "engine/routine/main_thread.hpp"
#include "engine/routine/scheduler.hpp"
#include "engine/scene/engine_state.hpp"
#include "engine/scene/scene_manager.hpp"

namespace eng {

namespace {
Engine* g_current = nullptr;
}  // namespace

namespace detail {
EngineState* StateOf(Engine* engine) {
    return engine->state_.get();
}
}  // namespace detail

Engine::Engine() : state_(std::make_unique<detail::EngineState>()) {
    MakeCurrent();
    MainThread::SetMainThread();
}

Engine::~Engine() {
    // Kept so that destroying one engine while another is current hands control back to that other
    // one.
    Engine* const previous = g_current;
    // Destroy hooks run against this engine.
    MakeCurrent();
    state_->Shutdown();
    // Its listeners were this engine's objects and callbacks.
    SceneManager::sceneLoaded.Clear();
    Scheduler::SetCurrent(nullptr);
    g_current = nullptr;
    // Freed after the current pointers are cleared, so destructors running here cannot reach the
    // half-destroyed state through them.
    state_.reset();
    if (previous && previous != this)
        previous->MakeCurrent();
}

Engine* Engine::Current() {
    return g_current;
}

void Engine::MakeCurrent() {
    g_current = this;
    Scheduler::SetCurrent(&state_->scheduler);
}

void Engine::Frame(float dt) {
    if (g_current != this)
        MakeCurrent();
    state_->Frame(dt);
}

void Engine::RunFrames(int count, float dt) {
    for (int i = 0; i < count; ++i)
        Frame(dt);
}

EngineSystem& Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    // Taken before the move. The system itself stays where it is when the vector of owners grows.
    EngineSystem& added = *system;
    state_->systems.push_back(std::move(system));
    return added;
}

void Engine::SetApplicationFocus(bool hasFocus) {
    if (state_->focused == hasFocus)
        return;
    // Stored before delivery, so a hook that sets the same value again returns early instead of
    // delivering twice.
    state_->focused = hasFocus;
    state_->DeliverFocus(hasFocus, false);
}

void Engine::SetApplicationPause(bool paused) {
    if (state_->paused == paused)
        return;
    state_->paused = paused;
    state_->DeliverFocus(paused, true);
}

Scheduler& Engine::GetScheduler() {
    return state_->scheduler;
}

}  // namespace eng
