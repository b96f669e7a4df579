#pragma once
// The pause menu with its countdown, and the settings page: made from their templates in
// assets/Templates/Menus/ and bound to their singletons.

namespace vindle {

class MenuManager;
class Pause;
class Settings;

/// The pause menu and its countdown, bound to `pause`, with the play screen's pause button.
/// Both start hidden.
void BuildPauseCanvas(Pause& pause, MenuManager& menus);
/// The four switches in the hub's settings page (the hub is built first); in a developer build
/// with the developer switches.
void BuildSettingsPage(Settings& settings, MenuManager& menus);

}  // namespace vindle
