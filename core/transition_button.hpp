#pragma once
// TransitionButton: sits on a navigation button and says how the wipe it starts looks: its
// colour, an optional caption, and where the circle grows from.

#include <string>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class TransitionButton final : public eng::Component {
public:
    eng::Color transitionColour = eng::Color::Black();
    /// Show a caption with the localisation term customString.
    bool useCustomString = false;
    std::string customString;
    /// Show the level caption with the current level's number.
    bool useCurrentLevel = false;
    /// Where the wipe starts; none: the screen's centre.
    eng::Ref<eng::Transform> buttonTransform;
};

}  // namespace vindle
