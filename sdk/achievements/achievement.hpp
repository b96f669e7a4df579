#pragma once
// One of the game's achievements on the games service.

#include <string>

namespace vindle::sdk {

struct Achievement {
    /// The achievement's name on the service.
    std::string Name;
    bool IsLocked = false;

    bool operator==(const Achievement&) const = default;
};

}  // namespace vindle::sdk
