#pragma once
// Builds levels from their files. For now: the template folder of an object name and the
// editor's parameter writer.

#include <string_view>

#include "play/vindle_utils.hpp"

namespace eng {
class Component;
}

namespace vindle {

class LevelLoader {
public:
    /// Template folder of a template name, first match wins: a name containing "Hole" is in
    /// "Holes", the item names in "Items", the obstacle names in "Obstacles", any other name
    /// (for example "Thorn" or "Cutter") in none: "". Exact and case-sensitive.
    static std::string_view GetCategoryForObject(std::string_view objectName);

    /// The level editor's parameter writer (levels/parameter_writer.hpp).
    static void UpdateParametersFromLevelObject(const eng::Component& object,
                                                ParameterTable& table);
};

}  // namespace vindle
