#pragma once
// The hand-over at the end of a level start and of the reset after a death, written once for
// both: the booster bar or the player gets control, then the level is ready and the camera
// follows the ball again.

#include "engine/routine/routine.hpp"

namespace vindle {

enum class HandOverAfter { LevelStart, Reset };

/// When boosters can be used and the scene has a booster bar, waits for the bar (it hands
/// control over when it closes); otherwise the player gets control and the ball its physics.
/// Then the game menu takes touches again, the level start raises OnLevelReady with the level
/// flow's current level, the flow is ready, the ball drops its overrides and its camera target,
/// at follow speed 0.5, becomes the camera's, and the camera takes control back. Everything is
/// looked up after the wait: the bar may have been open for a while.
eng::Routine HandOverControl(HandOverAfter after);

}  // namespace vindle
