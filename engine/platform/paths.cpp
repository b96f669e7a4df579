/*
 * Works out which folders the game uses and decides whether a path stays within one of them.
 * Folders set by the caller sit in one mutex-guarded Settings; where none is set, the getters fall
 * back on the environment, the user database or the place of the executable. The containment
 * checks share StrictlyInside: JoinInside and IsInside feed it normalised text, while StaysInside
 * feeds it the real locations that Resolve finds on disk. Nothing here creates a folder.
 */
#include "engine/platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

// An empty string means not set. The mutex guards all four strings.
struct Settings {
    std::mutex mutex;
    std::string resourceRoot;
    std::string defaultResourceRoot;
    std::string dataPath;
    std::string persistentDataPath;
};

Settings& State() {
    static Settings s;
    return s;
}

std::string WithoutTrailingSlash(std::string path) {
    // Stops at one character, so "/" stays the root instead of becoming empty, which would read as
    // not set.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FindAssetsFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Installed: <prefix>/bin/vindle beside <prefix>/share/vindle.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "vindle";
        if (fs::is_directory(installed / "Levels", ec))
            return installed.string();
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            fs::path candidate = dir / "assets";
            if (fs::is_directory(candidate, ec))
                return candidate.string();
            // The parent of "/" is "/" itself, so without this stop the climb would not end.
            if (dir == dir.parent_path())
                break;
        }
    }
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("assets") : (cwd / "assets").string();
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // No HOME (a service, a bare container): ask the user database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 when it knows no limit, hence the 16384 fallback. The strings in entry
    // point into this buffer, so the folder is copied into the returned string before the buffer
    // goes.
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return ".";
}

// The caller must hold s.mutex. This function cannot take it itself, since DataPath calls it with
// the lock held and std::mutex is not recursive.
std::string ResourceRootLocked(Settings& s) {
    if (!s.resourceRoot.empty())
        return s.resourceRoot;
    if (!s.dataPath.empty())
        return s.dataPath + "/Resources";
    if (!s.defaultResourceRoot.empty())
        return s.defaultResourceRoot;
    // The search runs once per process, so a later change of the current folder does not move the
    // result.
    static const std::string found = FindAssetsFolder();
    return found;
}

// '%' is not in the set, so an id holding one is encoded as %25 and cannot pass for the encoding
// of another id.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Element by element, so "/saves-other" is not inside "/saves".
bool StrictlyInside(const fs::path& base, const fs::path& path) {
    // Both iterators advance together through base: "/data" against "/data/saves/a" leaves p at
    // "saves", so it is inside. Equal paths leave p at the end and count as outside.
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b) {
        if (b->empty())
            break;  // the trailing "" of a folder given with a final '/'
        if (p == path.end() || *b != *p)
            return false;
        ++p;
    }
    // Normalised paths hold ".." only in front, so one here climbs out of the folder.
    return p != path.end() && !p->empty() && *p != "." && *p != "..";
}

fs::path Absolute(std::string_view path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(std::string(path)), ec);
    return ec ? fs::path(std::string(path)) : absolute;
}

// Where `path` leads on disk now: every link followed as the system would, a link whose target
// is missing too (a write would create that target). Parts past the last one there cannot be
// links. None when it cannot be told (a loop, no permission).
std::optional<fs::path> Resolve(const fs::path& path, int hops = 0) {
    std::error_code ec;
    fs::path there = path;
    fs::path rest;
    // Climbs to the deepest part that exists and collects the rest. With only /data present,
    // "/data/new/x.json" ends with there at "/data" and rest at "new/x.json".
    while (!fs::exists(fs::symlink_status(there, ec))) {  // a link counts, even a dangling one
        if (!there.has_relative_path())
            break;
        rest = rest.empty() ? there.filename() : there.filename() / rest;
        there = there.parent_path();
    }
    // canonical fails on a dangling link, so such a link is followed one hop by hand and the
    // search starts again from its target with the rest put back. The hop count ends a loop.
    fs::path real = fs::canonical(there, ec);
    if (ec) {
        constexpr int kMaxHops = 40;  // as the system gives up on a chain of links
        if (!fs::is_symlink(fs::symlink_status(there, ec)) || hops >= kMaxHops)
            return std::nullopt;
        fs::path target = fs::read_symlink(there, ec);
        if (ec)
            return std::nullopt;
        if (target.is_relative())
            target = there.parent_path() / target;
        return Resolve(rest.empty() ? target : target / rest, hops + 1);
    }
    return (rest.empty() ? real : real / rest).lexically_normal();
}

}  // namespace

std::string Paths::ResourceRoot() {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    return ResourceRootLocked(s);
}

std::string Paths::DataPath() {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.dataPath.empty())
        return s.dataPath;
    fs::path root(ResourceRootLocked(s));
    fs::path parent = root.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string Paths::PersistentDataPath() {
    Settings& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.persistentDataPath.empty())
            return s.persistentDataPath;
    }
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return WithoutTrailingSlash(xdg) + "/vindle";
    return WithoutTrailingSlash(HomeFolder()) + "/.local/share/vindle";
}

std::string Paths::TemporaryCachePath() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    return WithoutTrailingSlash(tmp.string()) + "/vindle";
}

void Paths::SetResourceRoot(std::string path) {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    s.resourceRoot = WithoutTrailingSlash(std::move(path));
}

void Paths::SetDefaultResourceRoot(std::string path) {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    s.defaultResourceRoot = WithoutTrailingSlash(std::move(path));
}

void Paths::SetDataPath(std::string path) {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    s.dataPath = WithoutTrailingSlash(std::move(path));
}

void Paths::SetPersistentDataPath(std::string path) {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    s.persistentDataPath = WithoutTrailingSlash(std::move(path));
}

std::string Paths::SafePathSegment(std::string_view id) {
    // No encoded id is a lone "%", since every "%" of an encoding starts a triple.
    if (id.empty())
        return "%";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // These two ids hold only permitted characters but name folders, so their dots are encoded as
    // well: ".." becomes "%2E%2E".
    const bool dotsOnly = id == "." || id == "..";
    std::string out;
    out.reserve(id.size());
    for (char ch : id) {
        // As unsigned, bytes from 0x80 up cannot become negative indexes. "/" is 0x2F, so its
        // halves 2 and 15 pick "2F", and "a/b" becomes "a%2Fb".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) && !dotsOnly) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

IoResult<std::string> Paths::JoinInside(std::string_view folder, std::string_view relative) {
    if (relative.empty())
        return IoError{"Refused an empty path inside '" + std::string(folder) + "'"};
    // System calls stop reading at a NUL, so the path opened could differ from the one checked.
    if (relative.find('\0') != std::string_view::npos)
        return IoError{"Refused a path holding a NUL byte inside '" + std::string(folder) + "'"};
    // Joining an absolute path onto the folder would drop the folder altogether.
    if (relative.front() == '/')
        return IoError{"Refused the absolute path '" + std::string(relative) + "'"};

    fs::path base = fs::path(std::string(folder)).lexically_normal();
    // Normalising "./x" gives "x", which no longer starts with ".", so the current folder is
    // compared as an empty base.
    if (base == ".")
        base.clear();
    fs::path joined = (base / fs::path(std::string(relative))).lexically_normal();
    const std::string refusal =
        "Refused '" + std::string(relative) + "': it is not inside '" + std::string(folder) + "'";

    // Checked after normalising: in "/data", "a/../b" becomes "/data/b" and passes, while
    // "../other" becomes "/other" and is refused.
    if (!StrictlyInside(base, joined))
        return IoError{refusal};
    std::string result = joined.string();
    return WithoutTrailingSlash(std::move(result));
}

bool Paths::IsInside(std::string_view folder, std::string_view path) {
    return StrictlyInside(Absolute(folder).lexically_normal(), Absolute(path).lexically_normal());
}

IoStatus Paths::StaysInside(std::string_view folder, std::string_view path) {
    // Both sides have to be resolved: if /data links to /mnt/d, "/data/a" becomes "/mnt/d/a",
    // which would not match an unresolved "/data".
    const std::optional<fs::path> realFolder = Resolve(Absolute(folder));
    if (!realFolder)
        return IoError{"Refused '" + std::string(path) + "': cannot tell where '" +
                       std::string(folder) + "' leads"};
    const std::optional<fs::path> realPath = Resolve(Absolute(path));
    if (!realPath)
        return IoError{"Refused '" + std::string(path) + "': cannot tell where it leads"};
    if (!StrictlyInside(*realFolder, *realPath))
        return IoError{"Refused '" + std::string(path) +
                       "': through a symbolic link it leads to '" + realPath->string() +
                       "', outside '" + std::string(folder) + "'"};
    return {};
}

}  // namespace eng
