#pragma once
// What the stand-in platform reports and where it keeps its files. Every value has a safe
// default; a settings file can change any of them.

#include <functional>
#include <string>
#include <vector>

namespace vindle::sdk {

/// A leaderboard of the service and the stat that feeds it.
struct StandInLeaderboard {
    std::string name;
    std::string stat;
};

struct StandInPlatformSettings {
    /// Off: the game runs the stand-alone root and no platform at all.
    bool enabled = true;
    /// The signed-in local player. Never empty: an empty id falls back to the default.
    std::string playerId = "local_player";
    std::string handle = "Player";
    /// The player's language until the game sets another one.
    std::string preferredLanguage = "en";
    /// Empty: <persistent data folder>/OrvanePlatform. A settings file names it relative to the
    /// persistent data folder and can only put it below that folder.
    std::string dataFolder;

    std::string sdkVersion = "orvane-stand-in-1.0";
    std::string symbolicationId = "orvane-stand-in";

    // The crash-reporter configuration; the device values default to this machine's.
    std::string crashProjectId = "vindle";
    std::string applicationId = "com.vindle.game";
    std::string applicationVersion = "1.0";
    std::string applicationBuildVersion = "1";
    std::string deviceModel;
    std::string deviceOSVersion;

    /// The game's boards on the service.
    std::vector<StandInLeaderboard> leaderboards = {{"Daily", "Daily_Score"}};
    /// The game's achievements on the service, locked until unlocked. Names the game unlocks
    /// that are not listed are taken too.
    std::vector<std::string> achievements;

    /// The server's time as text; empty: the system clock, ISO 8601 in UTC.
    std::function<std::string()> clock;

    /// The defaults with the members of a JSON settings file over them. A missing file gives
    /// the defaults; a file that does not parse, or a member of the wrong kind, is logged and
    /// leaves the defaults in place.
    static StandInPlatformSettings Load(const std::string& path);
};

}  // namespace vindle::sdk
