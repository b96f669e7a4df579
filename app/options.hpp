#pragma once
// Options: what one run of the game was asked to do on the command line.
//
//   --headless / --windowed       how to run; neither: a window when a display exists, else
//                                 headless with a message
//   --level PACK:INDEX | NAME     where to start: pack and index in its level order, both
//                                 counted from 0 as the game stores them ("0:2" is the third
//                                 level of pack 0), or a level file's name ("Level_3")
//   --data DIR                    saves, preferences and the stand-in platform's files
//   --resources DIR               levels, templates, tuning data, sounds
//   --script FILE                 a touch script played from the first frame
//   --frames N                    stop after N frames
//   --report FILE                 write a JSON report of the run there
//   --screenshot-frame N --screenshot FILE   a PNG of frame N (both or neither)
//   --no-platform                 no stand-in games service platform (no-op SDK)
//   --classic                     the classic game instead; --level N is then its level's
//                                 number, from 0
//   --ui-dump FILE                write what the interface shows (paths, screen rects, texts,
//                                 whether a press reaches them) as JSON at the end of the run
//   --ui-dump-frame N             ... at frame N instead
//   --endless                     play the day's endless run instead of a level
//   --time-server HOST[:PORT]     the daily clock's time server (port 123 unless given)
//   --verbose | --log-level L     what the console shows: warnings and errors unless asked
//                                 (--verbose is --log-level info; L is debug, info, warning
//                                 or error)

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/net/sntp_client.hpp"

#include "engine/core/log.hpp"

namespace vindle::app {

enum class RunMode : std::uint8_t { Auto, Windowed, Headless };

/// The level a run starts at: by pack and index, or by name (then pack and index are unused).
struct LevelChoice {
    int pack = 0;
    int index = 0;
    std::string name;

    bool ByName() const { return !name.empty(); }
    bool operator==(const LevelChoice&) const = default;
};

struct Options {
    RunMode mode = RunMode::Auto;
    /// Unset: the game's own start.
    std::optional<LevelChoice> level;
    /// "" keeps the default folder.
    std::string data;
    std::string resources;
    /// Path of the touch script; "" for none.
    std::string script;
    /// Unset: a window runs until closed; a headless run picks its own bound.
    std::optional<int> frames;
    /// Path of the JSON report; "" for none.
    std::string report;
    /// Frame to capture (from 1) and where; both set or both unset.
    std::optional<int> screenshotFrame;
    std::string screenshot;
    /// Path of the interface dump; "" for none. Unset frame: at the end of the run.
    std::string uiDump;
    std::optional<int> uiDumpFrame;
    bool noPlatform = false;
    /// The classic game, from `classicLevel` of its list.
    bool classic = false;
    int classicLevel = 0;
    bool endless = false;
    /// "" keeps the default server.
    std::string timeServerHost;
    std::optional<std::uint16_t> timeServerPort;
    /// The lowest level the console shows.
    eng::LogLevel logLevel = eng::LogLevel::Warning;
};

/// What parsing decided. When `exit` is set the run stops at once with that code: help was
/// asked for (0), or the line was wrong (non-zero) and the error was already written.
struct ParsedOptions {
    Options options;
    std::optional<int> exit;
};

/// Parses argv[1..argc). Help goes to `out`, errors to `err`.
ParsedOptions ParseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

/// "PACK:INDEX" (non-negative integers) or a level name usable as one file name. Nullopt for
/// anything else.
std::optional<LevelChoice> ParseLevelChoice(std::string_view text);

/// "HOST" or "HOST:PORT" (a port from 1 to 65535); the port is unset without one. Nullopt for
/// an empty host, a bad port or a character a host name cannot hold.
std::optional<std::pair<std::string, std::optional<std::uint16_t>>> ParseTimeServer(
    std::string_view text);

/// The default time server with the host and port the options name.
eng::SntpSettings TimeServerSettings(const Options& options);

/// Windowed or Headless: Auto becomes Windowed when a display exists.
RunMode ResolveRunMode(RunMode asked, bool displayAvailable);

}  // namespace vindle::app
