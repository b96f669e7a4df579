#pragma once
// InputSource: where a frame's raw input comes from (a script in tests and headless runs, SDL
// events in a window). InputSystem asks it once per frame, in the input phase.

#include <vector>

#include "engine/input/input_types.hpp"

namespace eng {

class InputSource {
public:
    virtual ~InputSource() = default;
    /// Appends what happened since the previous poll, in order. `out` arrives empty.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace eng
