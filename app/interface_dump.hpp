#pragma once
// What the interface shows, as JSON, so a person or a test can see the screen without a
// picture (--ui-dump):
//
//   {"frame": 300, "screen": {"width": 1080, "height": 1920},
//    "elements": [{"path": "Hub/Home/PlayButton",
//                  "rect": {"x": 260, "y": 590, "width": 560, "height": 220},
//                  "text": "", "interactable": true}, ...]}
//
// Every element shown, in draw order; rectangles in screen pixels from the bottom-left;
// "interactable" when a press would reach the control now (as a "tap ui" line would).

#include <string>

#include "engine/core/json.hpp"
#include "engine/platform/files.hpp"

namespace vindle::app {

/// The running engine's interface at `frame`; no elements without an interface system.
eng::Json DescribeInterface(int frame);

/// Writes `dump` to `path` atomically.
eng::IoStatus WriteInterfaceDump(const std::string& path, const eng::Json& dump);

}  // namespace vindle::app
