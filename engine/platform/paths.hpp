#pragma once
// The folders the game reads and writes, and the safe way to put an outside id into a path.
// Every folder can be set (tests, command-line options); until then it has a default. Folders
// are returned without a trailing '/', so callers append "/Saves/" and the like.

#include <string>
#include <string_view>

#include "engine/platform/io_result.hpp"

namespace eng {

namespace Paths {

/// Root of the read-only resources (levels, templates, data). Default, in order: the explicit
/// root; the data folder + "/Resources" when only the data folder was set; the default root
/// when one was set; "../share/vindle" beside the executable's folder (an installed game);
/// the `assets` folder of the first parent of the executable that has one (a build in the
/// source tree); "./assets".
std::string ResourceRoot();

/// The application data folder; its "/Resources" is where the level editor writes. Default:
/// the folder that holds the resource root. DataPath() + "/Resources" is the resource root
/// only when that root is itself named "Resources"; code that writes resources should write
/// under ResourceRoot().
std::string DataPath();

/// Saves, preferences and other per-user state. Default: $XDG_DATA_HOME/vindle when that is
/// absolute, else ~/.local/share/vindle.
std::string PersistentDataPath();

/// Scratch space that may vanish between runs: <system temp>/vindle.
std::string TemporaryCachePath();

/// An empty text goes back to the default.
void SetResourceRoot(std::string path);
/// The root used when none is set (tests point it at the source tree's assets, wherever the
/// build folder is); empty: found from the executable's place.
void SetDefaultResourceRoot(std::string path);
void SetDataPath(std::string path);
void SetPersistentDataPath(std::string path);

/// Turns an id (a player id, a slot id) into one file-name segment. Ids made only of
/// [A-Za-z0-9._-] pass unchanged, except "." and ".."; every other byte becomes %XX
/// (upper-case hex), so "/" can never split the segment. Different ids give different
/// segments; the empty id gives "%", which no other id gives. Names longer than the file
/// system allows still fail when written.
std::string SafePathSegment(std::string_view id);

/// folder + "/" + relative, normalised, refused unless the result lies strictly inside
/// `folder` (checked on the text; symbolic links are not followed). Refuses an empty or
/// absolute `relative` and one holding a NUL byte.
IoResult<std::string> JoinInside(std::string_view folder, std::string_view relative);

/// True when `path` lies strictly inside `folder`, judged on the text alone (both normalised;
/// a relative one against the current folder).
bool IsInside(std::string_view folder, std::string_view path);

/// Refuses `path` unless, with symbolic links followed as they are on disk now, it lies
/// strictly inside `folder` (resolved the same way, so the folder itself may be a link). The
/// game follows links in its data folder only while they lead to a place inside it.
IoStatus StaysInside(std::string_view folder, std::string_view path);

}  // namespace Paths

}  // namespace eng
