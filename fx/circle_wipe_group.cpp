#include "fx/circle_wipe_group.hpp"

#include "core/yielders.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle {

eng::RoutineHandle CircleWipeGroup::StartSequence() {
    return StartRoutine(CircleWipeSequence(), "CircleWipeSequence");
}

eng::Routine CircleWipeGroup::CircleWipeSequence() {
    for (std::size_t i = 0; i < circles.size(); ++i) {
        // A circle gone since it was authored leaves its slot in the rhythm.
        if (CircleWipe* circle = circles[i].Get()) {
            if (i < colours.size())
                circle->SetColour(colours[i]);
            else
                eng::Log::Error("CircleWipeGroup '{}': no colour for circle {}", Name(), i);
            circle->GetSceneObject().SetActive(true);
        }
        co_await Yielders::Get(delay);
    }
}

}  // namespace vindle
