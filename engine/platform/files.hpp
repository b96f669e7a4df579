#pragma once
// Whole-file reads and crash-safe whole-file writes. Paths and text are UTF-8 bytes, passed
// through unchanged (ReadAllText only drops a leading byte-order mark).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/io_result.hpp"

namespace eng {

namespace Files {

/// True when anything (file, folder) exists at the path.
bool Exists(const std::string& path);

/// Creates the folder and any missing parents; fine when it is already a folder.
IoStatus CreateDirectories(const std::string& path);

/// The whole file as text, without a leading UTF-8 byte-order mark.
IoResult<std::string> ReadAllText(const std::string& path);
IoResult<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path);

/// Replaces the file with `text` so that after a crash at any moment it holds either the old
/// or the new text in full: the text goes to a temporary file in the same folder, is synced
/// to disk, then renamed over the target, and the folder is synced. On a failure the old file
/// is left as it was and the temporary is removed. The folder must exist.
IoStatus WriteAllTextAtomic(const std::string& path, std::string_view text);

/// Removes a file; a missing file is fine, a folder is refused.
IoStatus Delete(const std::string& path);

/// Removes the temporaries that WriteAllTextAtomic left beside `path` in a process that was
/// killed mid-write. Temporaries of processes still running are kept.
void RemoveStaleTemporaries(const std::string& path);

}  // namespace Files

}  // namespace eng
