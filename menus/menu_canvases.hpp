#pragma once
// The menus' canvases, authored as templates (data in assets/Templates/Menus/): each is a tree
// of elements (rectangle, optional image, text, button) read from its file. BuildMenuCanvases
// makes them under the menu manager and wires the manager's table, the wipe and the buttons.

#include <string_view>

#include "engine/anim/animation_curve.hpp"
#include "engine/core/json.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/selectable.hpp"

namespace vindle {

class MenuBall;
class MenuManager;

namespace MenuTemplates {
inline constexpr std::string_view kEventSystem = "Menus/EventSystem";
inline constexpr std::string_view kHub = "Menus/Hub";
inline constexpr std::string_view kGame = "Menus/Game";
inline constexpr std::string_view kLevelComplete = "Menus/LevelComplete";
inline constexpr std::string_view kTransition = "Menus/Transition";
inline constexpr std::string_view kRemasterPopUp = "Menus/RemasterPopUp";
inline constexpr std::string_view kSelectedLevel = "Menus/SelectedLevel";
/// A pack's grid area and one level button in it: elements, not canvases.
inline constexpr std::string_view kLevelPackArea = "Menus/LevelPackArea";
inline constexpr std::string_view kLevelButton = "Menus/LevelButton";
inline constexpr std::string_view kPause = "Menus/Pause";
/// The settings page's switches, built into the hub's settings page.
inline constexpr std::string_view kSettings = "Menus/Settings";
inline constexpr std::string_view kSplash = "Menus/Splash";
inline constexpr std::string_view kLoader = "Menus/Loader";

void Register();

/// The element at a path below `root` ("Panel/CloseButton"); throws naming the menu and the
/// path when there is none.
eng::SceneObject& At(eng::SceneObject& root, std::string_view path);

/// One element and its children from its data: "Name", "AnchorMin"/"AnchorMax" (or
/// "Anchor"), "Pivot", "Position", "Size", "Colour" with "Shape" ("Rect", "RoundedRect"
/// with "Corner", "Circle", "Ring", "Polygon" with "Sides"; none: no image) and "Fill"
/// ("Horizontal", "Vertical"), "Term" (a localisation term) or "Text" (as written) with
/// "FontSize" and "TextColour", "Button", "Children", "Shimmer" (true: a highlight that
/// sweeps across the element when asked, clipped to it), "Active" (false: built inactive).
eng::SceneObject& BuildElement(const eng::Json& data, eng::Transform* parent);

/// The menus' ball on an element with an "Eyes" child (the open eyes, which also look about)
/// and a "Blink" child (the closed ones).
MenuBall& AddMenuBall(eng::SceneObject& element);

/// A curve authored in a template's data as a list of keys; `fallback` when it has none.
eng::AnimationCurve CurveOr(const eng::Json& data, std::string_view name,
                            eng::AnimationCurve fallback);

/// A two-number member ([x, y]); `fallback` when it is missing, an error naming it when it is
/// not two numbers.
eng::Vec2 Vec2MemberOr(const eng::Json& data, std::string_view name, eng::Vec2 fallback);
/// The template made under `parent` (registering the menus' templates first), named after
/// the template's last path segment.
eng::SceneObject& Make(std::string_view path, eng::Transform& parent);
eng::Button& ButtonAt(eng::SceneObject& root, std::string_view path);
}  // namespace MenuTemplates

/// Makes every menu canvas and binds it to `menus`; the game starts on Home.
void BuildMenuCanvases(MenuManager& menus);

}  // namespace vindle
