#pragma once
// CircleWipeGroup: a burst of circle wipes, one after another. StartSequence colours and plays
// each circle in order, `delay` seconds of game time apart; the routine ends `delay` after the
// last one, so three circles with 0.1 s take 0.3 s. The circles are inactive until used.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "fx/circle_wipe.hpp"

namespace vindle {

class CircleWipeGroup final : public eng::Component {
public:
    std::vector<eng::Ref<CircleWipe>> circles;
    /// One per circle, in the same order. A circle without one keeps its colour (logged).
    std::vector<eng::Color> colours;
    /// Seconds between two circles.
    float delay = 0.1f;

    /// Starts the sequence on this group.
    eng::RoutineHandle StartSequence();

private:
    eng::Routine CircleWipeSequence();
};

}  // namespace vindle
