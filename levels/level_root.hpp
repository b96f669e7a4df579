#pragma once
// LevelRoot: marks the root scene object of a level built without the pool (the editor's
// levels); the level's objects are its children and go with it.

#include "engine/scene/component.hpp"

namespace vindle {

class LevelRoot final : public eng::Component {};

}  // namespace vindle
