#pragma once
// The hub's canvas wired to its controllers: the five pages and the tab bar to HubController,
// the levels page and the selected-level overlay to LevelSelection, every button to its
// handler. The look comes from the templates' data (assets/Templates/Menus/).

#include "engine/scene/scene_object.hpp"

namespace vindle {

class MenuManager;

/// Adds the hub's pages and the overlay to the menu table; throws naming an element the
/// canvases lack.
void BuildHub(MenuManager& menus, eng::SceneObject& hubCanvas);

/// The hub's part of the start-up, once the player record is loaded: the level grids built
/// from it, the play button's level, the new pack pop-up and badge, the home page shown.
void StartHub();

}  // namespace vindle
