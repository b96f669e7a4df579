#pragma once
// The levels' colour schemes, authored in assets/Data/ColourSchemes.json, scheme 0 first (the
// first level of each pack always uses it):
//
//   { "ColourSchemes": [ { "Name": "Night",
//                          "Background": "Textures/Background_0",  (resource names of PNGs)
//                          "Flag": "Textures/Flag_0",
//                          "HoleBorderColour": [r, g, b, a],       (channels 0 to 1; a optional)
//                          "PauseButtonColour": [...], "CheckpointTextColour": [...],
//                          "BackgroundRingColour": [...],
//                          "HoleColours": [[...], ...], "CheckpointColours": [[...], ...] },
//                        ... ] }
//
// Every member is required, so a scheme cannot lose a colour unnoticed.

#include <string_view>
#include <vector>

#include "levels/level_manager.hpp"

namespace vindle::app {

inline constexpr std::string_view kColourSchemesResource = "Data/ColourSchemes";

/// Reads the schemes from JSON text. Throws eng::JsonError naming `source` and the member for
/// malformed text, a missing member, a colour that is not 3 or 4 channels from 0 to 1, or a
/// file without schemes. A picture that cannot be loaded is logged and left out: the level
/// still plays, without that background or flag.
std::vector<ColourScheme> ReadColourSchemes(std::string_view json, std::string_view source);

/// The authored schemes from the resources; eng::JsonError as above, or when the file is missing.
std::vector<ColourScheme> LoadColourSchemes();

}  // namespace vindle::app
