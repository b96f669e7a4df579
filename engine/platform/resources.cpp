/*
 * Turns names without an extension into files below the resource root and reads them whole, or
 * lists the names a folder offers. LoadText, LoadBytes and Exists all go through Locate, which
 * checks the spelling of the name and then tries the endings in turn. List applies the same check
 * to its folder, then reads the directory itself. Nothing is remembered between calls, so each one
 * looks at the disk again.
 */
#include "engine/platform/resources.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/paths.hpp"

namespace eng {

namespace {

// The order decides which file wins: with both a.json and a.txt present, "a" reads a.json. The
// empty ending lets a name that carries its own ending, such as "a.csv", be found as it stands.
constexpr std::array<std::string_view, 3> kEndings = {".json", ".txt", ""};

/// Resource names come from data files; only plain relative names below the root are read.
bool IsAcceptable(std::string_view name, bool allowEmpty) {
    if (name.empty())
        return allowEmpty;
    if (name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. A trailing
    // slash leaves start equal to the size, which substr accepts as an empty last part.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

/// Full path of the first existing regular file for the name, or "" (an error is logged
/// for a refused name).
std::string Locate(std::string_view name) {
    if (!IsAcceptable(name, false)) {
        Log::Error("Refused the resource name '{}'", name);
        return {};
    }
    const std::string root = Paths::ResourceRoot();
    for (std::string_view ending : kEndings) {
        auto path = Paths::JoinInside(root, std::string(name) + std::string(ending));
        if (!path) {
            Log::Error("Refused the resource name '{}': {}", name, path.Error());
            return {};
        }
        struct stat info {};
        // A folder with the wanted name is passed over, so "Levels" does not resolve to the folder
        // Levels.
        if (::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return *path;
    }
    return {};
}

}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view pathWithoutExtension) {
    std::string path = Locate(pathWithoutExtension);
    if (path.empty())
        return std::nullopt;
    auto text = Files::ReadAllText(path);
    if (!text) {
        // A missing file gives none silently; one that was found but cannot be read is logged as
        // well.
        Log::Error("Could not load the resource '{}': {}", pathWithoutExtension, text.Error());
        return std::nullopt;
    }
    return std::move(text).Value();
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(
    std::string_view pathWithoutExtension) {
    std::string path = Locate(pathWithoutExtension);
    if (path.empty())
        return std::nullopt;
    auto bytes = Files::ReadAllBytes(path);
    if (!bytes) {
        Log::Error("Could not load the resource '{}': {}", pathWithoutExtension, bytes.Error());
        return std::nullopt;
    }
    return std::move(bytes).Value();
}

bool Resources::Exists(std::string_view pathWithoutExtension) {
    // Tests only that a file is found, so true does not promise that LoadText can read it.
    return !Locate(pathWithoutExtension).empty();
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> names;
    if (!IsAcceptable(folder, true)) {
        Log::Error("Refused the resource folder '{}'", folder);
        return names;
    }
    const std::string root = Paths::ResourceRoot();
    std::string path = root;
    if (!folder.empty()) {
        auto joined = Paths::JoinInside(root, folder);
        if (!joined) {
            Log::Error("Refused the resource folder '{}': {}", folder, joined.Error());
            return names;
        }
        path = *joined;
    }
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view file(entry->d_name);
        // Dot files: ".gitkeep", and temporaries of a write in progress.
        if (file.empty() || file.front() == '.')
            continue;
        struct stat info {};
        if (::stat((path + "/" + std::string(file)).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Only the endings the lookup adds are taken off, so every listed name loads.
        for (std::string_view ending : kEndings) {
            if (!ending.empty() && file.size() > ending.size() && file.ends_with(ending)) {
                file.remove_suffix(ending.size());
                // Only one ending may go: without the break, "a.txt.json" would be listed as "a"
                // instead of "a.txt", and Locate would not find it under that name.
                break;
            }
        }
        names.emplace_back(file);
    }
    ::closedir(dir);
    // readdir gives no fixed order, and unique drops only neighbours, so sorting must come first.
    // a.json and a.txt both become "a" and are listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace eng
