#include "sdk/platform/stand_in_platform_settings.hpp"

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/paths.hpp"

namespace vindle::sdk {

namespace {

// Changes `out` only when the member holds an acceptable text, so the caller passes the field with
// its default already in it. A missing or null member keeps that default silently; a wrong type is
// logged.
void ReadText(const eng::Json& json, const char* member, std::string& out, bool allowEmpty) {
    auto it = json.find(member);
    if (it == json.end() || it->is_null())
        return;
    // The type test must come first, since get_ref throws on a value that is not a string. With
    // allowEmpty false, "" is refused like a number would be.
    if (!it->is_string() || (!allowEmpty && it->get_ref<const std::string&>().empty())) {
        eng::Log::Warning("Stand-in platform settings: '{}' must be a {}text; keeping '{}'", member,
                          allowEmpty ? "" : "non-empty ", out);
        return;
    }
    out = it->get<std::string>();
}

}  // namespace

StandInPlatformSettings StandInPlatformSettings::Load(const std::string& path) {
    StandInPlatformSettings settings;
    // Having no file is a normal case and logs nothing, unlike a file that exists but can't be
    // read.
    if (!eng::Files::Exists(path))
        return settings;
    auto text = eng::Files::ReadAllText(path);
    if (!text) {
        eng::Log::Error("Stand-in platform settings not read: {}", text.Error());
        return settings;
    }
    eng::Json json;
    try {
        json = eng::ParseJson(*text, path);
    } catch (const eng::JsonError& e) {
        eng::Log::Error("Stand-in platform settings {}; using defaults", e.what());
        return settings;
    }
    if (!json.is_object()) {
        eng::Log::Error("Stand-in platform settings '{}' are not a JSON object; using defaults",
                        path);
        return settings;
    }
    if (auto it = json.find("enabled"); it != json.end()) {
        if (it->is_boolean())
            settings.enabled = it->get<bool>();
        else
            eng::Log::Warning("Stand-in platform settings: 'enabled' must be true or false");
    }
    ReadText(json, "playerId", settings.playerId, false);
    ReadText(json, "handle", settings.handle, true);
    ReadText(json, "preferredLanguage", settings.preferredLanguage, false);
    // Read into a local first, so the raw text never reaches settings.dataFolder before the path
    // check. It stays empty when the member is missing, null, "" or not a text, and the default
    // folder is then kept.
    std::string dataFolder;
    ReadText(json, "dataFolder", dataFolder, true);
    if (!dataFolder.empty()) {
        // Only a place below the game's own data folder: a settings file must not send the
        // platform's writes anywhere else on the machine.
        auto inside = eng::Paths::JoinInside(eng::Paths::PersistentDataPath(), dataFolder);
        if (inside)
            settings.dataFolder = *inside;
        else
            eng::Log::Warning(
                "Stand-in platform settings: 'dataFolder' must be a relative path below the data "
                "folder ({}); keeping the default",
                inside.Error());
    }
    ReadText(json, "sdkVersion", settings.sdkVersion, true);
    ReadText(json, "symbolicationId", settings.symbolicationId, true);
    ReadText(json, "crashProjectId", settings.crashProjectId, true);
    ReadText(json, "applicationId", settings.applicationId, true);
    ReadText(json, "applicationVersion", settings.applicationVersion, true);
    ReadText(json, "applicationBuildVersion", settings.applicationBuildVersion, true);
    ReadText(json, "deviceModel", settings.deviceModel, true);
    ReadText(json, "deviceOSVersion", settings.deviceOSVersion, true);

    if (auto it = json.find("leaderboards"); it != json.end()) {
        std::vector<StandInLeaderboard> boards;
        bool ok = it->is_array();
        // Anything but an array is swapped for an empty one, so the loop is skipped and the
        // warning below is reached.
        for (const auto& board : ok ? *it : eng::Json::array()) {
            // is_object goes first because value() throws on other types. A missing key yields
            // null, which fails is_string.
            if (!board.is_object() || !board.value("name", eng::Json()).is_string() ||
                !board.value("stat", eng::Json()).is_string()) {
                ok = false;
                break;
            }
            boards.push_back({board["name"].get<std::string>(), board["stat"].get<std::string>()});
        }
        // All or nothing: one bad entry among three drops all three. An empty list is valid and
        // leaves no leaderboards.
        if (ok)
            settings.leaderboards = std::move(boards);
        else
            eng::Log::Warning(
                "Stand-in platform settings: 'leaderboards' must be a list of "
                "{{\"name\", \"stat\"}}; keeping the defaults");
    }
    // Same scheme as the leaderboards: ["a", 5] keeps the defaults, [] clears them, and repeated
    // or empty names pass unchanged.
    if (auto it = json.find("achievements"); it != json.end()) {
        std::vector<std::string> names;
        bool ok = it->is_array();
        for (const auto& name : ok ? *it : eng::Json::array()) {
            if (!name.is_string()) {
                ok = false;
                break;
            }
            names.push_back(name.get<std::string>());
        }
        if (ok)
            settings.achievements = std::move(names);
        else
            eng::Log::Warning(
                "Stand-in platform settings: 'achievements' must be a list of "
                "texts; keeping the defaults");
    }
    return settings;
}

}  // namespace vindle::sdk
