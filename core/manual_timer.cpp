/*
 * Adds the frame's delta per call, so two calls count twice.
 */
#include "core/manual_timer.hpp"

#include "engine/scene/time.hpp"

namespace vindle {

float ManualTimer::UpdateTimer() {
    currentTime_ += eng::Time::DeltaTime();
    return currentTime_;
}

}  // namespace vindle
