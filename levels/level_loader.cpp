#include "levels/level_loader.hpp"

#include <algorithm>
#include <array>

namespace vindle {
namespace {

// The jet pack's template is spelled "Jetpack"; the sets match template names, not classes.
constexpr std::array<std::string_view, 13> kItems = {
    "Key",       "Lock", "Portal",     "Propeller", "LockedTarget", "Jetpack", "Fan",
    "LevelText", "Coin", "CheckPoint", "Slingshot", "Cannon",       "Bumper",
};
constexpr std::array<std::string_view, 5> kObstacles = {"Peg", "FixedPeg", "Laser", "Missile",
                                                        "Barrier"};

bool Contains(const auto& set, std::string_view name) {
    return std::find(set.begin(), set.end(), name) != set.end();
}

}  // namespace

std::string_view LevelLoader::GetCategoryForObject(std::string_view objectName) {
    if (objectName.find("Hole") != std::string_view::npos)
        return "Holes";
    if (Contains(kItems, objectName))
        return "Items";
    if (Contains(kObstacles, objectName))
        return "Obstacles";
    return "";
}

}  // namespace vindle
