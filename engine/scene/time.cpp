/*
 * Answers clock queries from the time state held by the engine and lets game code adjust the step,
 * the scale and the target frame rate. Reads and writes both go through a lookup that may find no
 * engine: getters then return a fixed fallback and setters do nothing. Nothing here advances the
 * clocks.
 */
#include "engine/scene/time.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/engine_state.hpp"

namespace eng {

namespace {
const detail::TimeState* Clock() {
    detail::EngineState* state = detail::TryState();
    return state ? &state->time : nullptr;
}
detail::TimeState* MutableClock() {
    detail::EngineState* state = detail::TryState();
    return state ? &state->time : nullptr;
}
}  // namespace

float Time::DeltaTime() {
    const auto* c = Clock();
    // The same call serves both loops: the fixed step while one is running, otherwise the frame's
    // delta.
    return c ? (c->inFixedStep ? c->fixedDeltaTime : c->deltaTime) : 0.0f;
}

float Time::UnscaledDeltaTime() {
    const auto* c = Clock();
    return c ? c->unscaledDeltaTime : 0.0f;
}

float Time::FixedDeltaTime() {
    const auto* c = Clock();
    return c ? c->fixedDeltaTime : 0.0f;
}

void Time::SetFixedDeltaTime(float seconds) {
    auto* c = MutableClock();
    if (!c)
        return;
    // Negated so that NaN, which is not greater than 0, is refused as well; isfinite then stops
    // infinity.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        Log::Error("SetFixedDeltaTime({}) refused: the step must be positive", seconds);
        return;
    }
    c->fixedDeltaTime = seconds;
}

float Time::TimeScale() {
    const auto* c = Clock();
    return c ? c->timeScale : 0.0f;
}

void Time::SetTimeScale(float scale) {
    auto* c = MutableClock();
    if (!c)
        return;
    // Zero is accepted here, unlike for the fixed step.
    if (!(scale >= 0) || !std::isfinite(scale)) {
        Log::Error("SetTimeScale({}) refused: the scale must be 0 or more", scale);
        return;
    }
    c->timeScale = scale;
}

float Time::TimeSinceStart() {
    const auto* c = Clock();
    // Narrowed only on reading: from 131072 s on, neighbouring floats lie 1/64 s apart, too coarse
    // for summing frame deltas.
    return c ? static_cast<float>(c->time) : 0.0f;
}

float Time::UnscaledTime() {
    const auto* c = Clock();
    return c ? static_cast<float>(c->unscaledTime) : 0.0f;
}

float Time::RealtimeSinceStartup() {
    const auto* c = Clock();
    return c ? static_cast<float>(c->realtime) : 0.0f;
}

std::uint64_t Time::FrameCount() {
    const auto* c = Clock();
    return c ? c->frameCount : 0;
}

int Time::TargetFrameRate() {
    const auto* c = Clock();
    return c ? c->targetFrameRate : -1;
}

void Time::SetTargetFrameRate(int framesPerSecond) {
    if (auto* c = MutableClock())
        c->targetFrameRate = framesPerSecond;
}

}  // namespace eng
