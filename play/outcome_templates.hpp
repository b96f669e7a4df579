#pragma once
// What the attempt's outcomes show, as blueprints: the camera rig with its kill trigger, and the
// celebration rings a win spreads from the hole. Authored values in
// assets/Templates/Player/Camera.json and in the player controller's data ("RingColours").
//
//   Player/Camera (kCamera in play/templates.hpp)
//                   "Camera" (CameraController) -> "Shake" -> "MainCamera" (the orthographic
//                   camera tagged MainCamera, the pulse clip); "KillTrigger" (a Fall hazard
//                   "KillTriggerGap" below the view's bottom edge) and "Lowest" (the bottom
//                   edge) under the rig, so they follow the view but not its shake
//
// A value of the wrong kind in the data throws eng::JsonError naming the member.

#include "engine/core/json.hpp"

namespace eng {
class SceneObject;
}

namespace vindle {
class PlayerController;
}

namespace vindle::PlayTemplates {

void BuildCamera(eng::SceneObject& root, const eng::Json& data);
/// The rings, their mask and the endless run's wipe look under the player controller's object.
void AddLevelCompleteRings(PlayerController& player, eng::SceneObject& root, const eng::Json& data);

}  // namespace vindle::PlayTemplates
