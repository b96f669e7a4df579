#pragma once
// The classic game's blueprints, under "Classic/", with their values in
// assets/Templates/Classic/<Name>.json. Every blueprint reads:
//   "Position"    [x, y, z] where the piece is made unless told otherwise (the player ball's y
//                 is its spawn height, the bar's its resting place)
//   "StartScale"  scale when made; 0 for pieces that wait for their group's "Show"
//   "Animator"    the animator's states and transitions (eng::Animator::LoadStates); the clips
//                 in assets/Animations/ call the pieces' operations as animation events
//   "Colour"      [r, g, b, a] of its main pictures (the colour sets rewrite it)
// and its own values (sizes, masses, the trap hole's "size", the peg's "upFor"/"downFor").

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"

namespace vindle::classic::ClassicTemplates {

inline constexpr std::string_view kCamera = "Classic/Camera";
inline constexpr std::string_view kBall = "Classic/Ball";
inline constexpr std::string_view kHomeHole = "Classic/HomeHole";
inline constexpr std::string_view kHexHole = "Classic/HexHole";
inline constexpr std::string_view kPeg = "Classic/Peg";
inline constexpr std::string_view kAntogonistBall = "Classic/AntogonistBall";
inline constexpr std::string_view kSmallBall = "Classic/SmallBall";
inline constexpr std::string_view kSmallSideBall = "Classic/SmallSideBall";
inline constexpr std::string_view kSkullSmall = "Classic/SkullSmall";
inline constexpr std::string_view kBar = "Classic/Bar";
inline constexpr std::string_view kCounter = "Classic/Counter";
inline constexpr std::string_view kVindleLogo = "Classic/VindleLogo";
inline constexpr std::string_view kMadeWithLove = "Classic/MadeWithLove";
inline constexpr std::string_view kTutorialHands = "Classic/TutorialHands";
inline constexpr std::string_view kDestroyer = "Classic/Destroyer";
inline constexpr std::string_view kAnimController = "Classic/AnimController";
inline constexpr std::string_view kButtonHome = "Classic/ButtonHome";
inline constexpr std::string_view kButtonSkip = "Classic/ButtonSkip";
inline constexpr std::string_view kButtonSkipMessage = "Classic/ButtonSkipMessage";

/// What the blueprints' own sources play, and through which group of the mixer.
struct Sounds {
    eng::AudioClipRef peg;
    eng::AudioClipRef click;
    std::shared_ptr<eng::AudioMixerGroup> effects;
};

/// Registers every blueprint. Safe to call again.
void Register(const Sounds& sounds);

}  // namespace vindle::classic::ClassicTemplates
