#pragma once
// The menus' canvases, authored as templates (data in assets/Templates/Menus/): each is a tree
// of elements (rectangle, optional image, text, button) read from its file. BuildMenuCanvases
// makes them under the menu manager and wires the manager's table, the wipe and the buttons.

#include <string_view>

#include "engine/core/json.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle {

class MenuManager;

namespace MenuTemplates {
inline constexpr std::string_view kEventSystem = "Menus/EventSystem";
inline constexpr std::string_view kHub = "Menus/Hub";
inline constexpr std::string_view kGame = "Menus/Game";
inline constexpr std::string_view kLevelComplete = "Menus/LevelComplete";
inline constexpr std::string_view kTransition = "Menus/Transition";
inline constexpr std::string_view kRemasterPopUp = "Menus/RemasterPopUp";

void Register();

/// One element and its children from its data: "Name", "AnchorMin"/"AnchorMax" (or
/// "Anchor"), "Pivot", "Position", "Size", "Colour" with "Shape" ("Rect", "RoundedRect",
/// "Circle"; none: no image), "Text" with "FontSize" and "TextColour", "Button", "Children".
eng::SceneObject& BuildElement(const eng::Json& data, eng::Transform* parent);
}  // namespace MenuTemplates

/// Makes every menu canvas and binds it to `menus`; the game starts on Home.
void BuildMenuCanvases(MenuManager& menus);

}  // namespace vindle
