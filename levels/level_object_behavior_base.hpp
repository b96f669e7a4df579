#pragma once
// Base of the behaviours level data attaches to a level object or to one end of a paired
// object (movement, teleport). The object's reset puts them back to their start state.

#include "core/serialized_parameters.hpp"
#include "engine/scene/component.hpp"

namespace vindle {

class LevelObjectBehaviorBase : public eng::Component, public ISerializedParameters {
public:
    virtual void ResetBehavior() = 0;
};

}  // namespace vindle
