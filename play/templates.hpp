#pragma once
// The blueprints of the player's pieces: the board, the ball, and the player controller with
// its movement hint and jet-pack ring. Their authored values live in
// assets/Templates/Player/<Name>.json; the animation clips they play in assets/Animations/.
//
//   Player/Platform          board body and collider tagged "Platform", end bodies 5.55 either
//                            side, a "Model" child with the mesh and the clips, the blocker
//   Player/Ball              ball body and circle collider, a "Model" child with the meshes and
//                            clips, the "CollectArea" trigger, the "Magnets" visual
//   Player/PlayerController  push force, start positions, the tutorial and the ring
//   Player/Camera            the camera rig and its kill trigger (play/outcome_templates.hpp)
//
// A value of the wrong kind in the data throws eng::JsonError naming the member; Instantiate
// then leaves nothing behind.

#include <initializer_list>
#include <string_view>

namespace eng {
class Animation;
class SceneObject;
}  // namespace eng

namespace vindle::PlayTemplates {

inline constexpr std::string_view kPlatform = "Player/Platform";
inline constexpr std::string_view kBall = "Player/Ball";
inline constexpr std::string_view kPlayerController = "Player/PlayerController";
inline constexpr std::string_view kCamera = "Player/Camera";

/// Registers them with the running engine's eng::Templates.
void Register();

/// An animation of these clips that plays only when the game asks (pieces and items alike).
/// Clips are looked up by name in the running engine; a missing clip is logged there.
eng::Animation& AddAnimation(eng::SceneObject& object,
                             std::initializer_list<std::string_view> clips);

}  // namespace vindle::PlayTemplates
