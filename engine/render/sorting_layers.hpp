#pragma once
// Sorting layers: named bands of the draw order, drawn in list order (the first at the back).
// Renderers name their layer; within a layer the order number, then the material's render
// queue, then depth decide.
//
// Default list: "Background", "Shadow", "Default", "Selected", "Tutorial". Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace SortingLayers {

inline constexpr std::string_view kDefault = "Default";

/// Replaces the list. Refused with an error when it lacks "Default" or names a layer twice.
void SetLayers(std::vector<std::string> names);
void ResetLayers();
const std::vector<std::string>& Layers();
/// Position in the draw order, or -1 for a name not in the list.
int ValueOf(std::string_view name);
/// Changes whenever the list does, so renderers can cache their layer's value.
unsigned Version();

}  // namespace SortingLayers

}  // namespace eng
