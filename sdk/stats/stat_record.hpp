#pragma once
// A named integer the game submits; the service feeds its leaderboards from stats.

#include <cstdint>
#include <string>

namespace vindle::sdk {

struct StatRecord {
    std::string Name;
    std::int32_t Value = 0;
};

}  // namespace vindle::sdk
