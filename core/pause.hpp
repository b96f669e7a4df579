#pragma once
// Pause: the pause menu and its resume countdown. So far only the flag the ball reads.

#include "core/singleton.hpp"

namespace vindle {

class Pause final : public Singleton<Pause> {
public:
    /// Set while the pause menu or the resume countdown is up.
    bool isPaused = false;
};

}  // namespace vindle
