#pragma once
// Read-only game content under Paths::ResourceRoot(). Names are given without extension and
// with '/' between folders ("Levels/Level_1"); the first of <name>.json, <name>.txt, <name>
// that exists is used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace Resources {

/// Text of the resource, or none when it is missing, unreadable or the name is refused
/// (absolute, "..", backslash, empty). A refused name also logs an error.
std::optional<std::string> LoadText(std::string_view pathWithoutExtension);

/// Same lookup as LoadText, raw bytes.
std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view pathWithoutExtension);

/// True when LoadText would find a file.
bool Exists(std::string_view pathWithoutExtension);

/// Regular files directly inside `folder` (relative to the resource root, "" for the root
/// itself), as names without extension, sorted by byte order and without duplicates.
/// Empty when the folder is missing or refused.
std::vector<std::string> List(std::string_view folder);

}  // namespace Resources

}  // namespace eng
