#pragma once
// The results screen's view: binds LevelComplete to the results canvas built from its
// template (assets/Templates/Menus/LevelComplete.json): panel, totals, medals, next ball,
// flying stars, buttons, the daily run's part, the look and the curves.

#include "engine/scene/scene_object.hpp"

namespace vindle {

class LevelComplete;

/// Throws naming the element when the canvas lacks one the screen needs.
void BindResultsScreen(LevelComplete& results, eng::SceneObject& canvas);

}  // namespace vindle
