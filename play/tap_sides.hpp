#pragma once
// Which half of the screen a finger is on.

#include <cstdint>

namespace vindle {

enum class TapSides : std::int32_t {
    Left = -1,
    Null = 0,
    Right = 1,
};

}  // namespace vindle
