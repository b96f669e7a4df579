#pragma once
// Builds levels from their files. For now only the template folder of an object name.

#include <string_view>

namespace vindle {

class LevelLoader {
public:
    /// Template folder of a template name, first match wins: a name containing "Hole" is in
    /// "Holes", the item names in "Items", the obstacle names in "Obstacles", any other name
    /// (for example "Thorn" or "Cutter") in none: "". Exact and case-sensitive.
    static std::string_view GetCategoryForObject(std::string_view objectName);
};

}  // namespace vindle
