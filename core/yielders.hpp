#pragma once
// Shared wait objects for routines, so a routine that waits every cycle creates none.

#include "engine/routine/waits.hpp"

namespace vindle::Yielders {

/// The one wait for exactly `seconds` of game (scaled) time: the same object for the same
/// duration for the whole run (0.5 and 0.50001 are two). Created on first use, never freed.
/// Main thread only.
const eng::WaitForSeconds& Get(float seconds);

/// Resumes after the frame has been drawn.
inline constexpr eng::WaitForEndOfFrame endOfFrame{};

}  // namespace vindle::Yielders
