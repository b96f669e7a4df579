/*
 * Stores each player's profile, blobs, stats and achievements on disk and builds the JSON payloads
 * the platform answers with. Nothing is cached: a change loads the whole file with Load, edits the
 * JSON in memory and hands it to Save, and every read starts from the files again. Leaderboards
 * are not stored; Rank gathers them from all player folders, and Page and Entry turn a slice of
 * that ranking into an answer. Both file helpers check paths against root_, which the constructor
 * sets once. Calls must not overlap, since two load-edit-save rounds on one file would lose a
 * change.
 */
#include "sdk/platform/stand_in_store.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/paths.hpp"
#include "sdk/blobstore/base64.hpp"

namespace vindle::sdk {

namespace {

namespace fs = std::filesystem;

// The constructor's clean-up loop lists these same four names, so a new kind of file has to be
// added there too.
constexpr char kProfileFile[] = "profile.json";
constexpr char kBlobsFile[] = "blobs.json";
constexpr char kStatsFile[] = "stats.json";
constexpr char kAchievementsFile[] = "achievements.json";

// Callers return this before they touch the disk, so a refused argument leaves the stored files as
// they were.
StandInFailure Invalid(std::string message) {
    return {StandInErrorCodes::InvalidArgument, std::move(message)};
}

// Renames a stored side's members to those of the payload. A member the side lacks is sent as
// null, so both are present in the answer.
eng::Json ContainerPayload(const eng::Json& side) {
    return eng::Json{{"serverSyncTimestamp", side.value("timestamp", eng::Json())},
                     {"base64String", side.value("base64", eng::Json())}};
}

// A missing member and one of another type both give the fallback, so a profile whose handle is a
// number reads as having none instead of throwing.
std::string TextOr(const eng::Json& object, const char* member, std::string fallback) {
    auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

StandInStore::StandInStore(std::string folder) : folder_(std::move(folder)) {
    const std::string data = eng::Paths::PersistentDataPath();
    // A store inside the persistent data folder may follow links anywhere in that folder; one
    // placed elsewhere is confined to itself. This has to be set before the loop below, which
    // checks paths against it.
    root_ = eng::Paths::IsInside(data, folder_) ? data : folder_;
    std::error_code ec;
    // With an error code, a players folder that does not exist yet simply ends the loop instead of
    // throwing out of the constructor.
    for (fs::directory_iterator it(folder_ + "/players", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_directory(ec))
            continue;
        for (const char* file : {kProfileFile, kBlobsFile, kStatsFile, kAchievementsFile}) {
            const std::string path = (it->path() / file).string();
            // Without this check, a player folder linked to a place outside root_ would have files
            // deleted there.
            if (eng::Paths::StaysInside(root_, path))
                eng::Files::RemoveStaleTemporaries(path);
        }
    }
}

// The id becomes a directory name, so it goes through SafePathSegment first. The folder name may
// therefore differ from the id, and Rank takes ids from profile.json rather than from the path.
std::string StandInStore::PlayerFolder(const std::string& playerId) const {
    return folder_ + "/players/" + eng::Paths::SafePathSegment(playerId);
}

std::string StandInStore::FilePath(const std::string& playerId, const char* file) const {
    return PlayerFolder(playerId) + "/" + file;
}

// Returns an object whatever happens, so callers can use find and operator[] without checking for
// failure. A missing file is the normal first-use case and is not logged; a path outside root_ is
// neither read nor moved.
eng::Json StandInStore::Load(const std::string& path) {
    if (auto inside = eng::Paths::StaysInside(root_, path); !inside) {
        eng::Log::Error("Stand-in platform: {}; read as empty", inside.Error());
        return eng::Json::object();
    }
    if (!eng::Files::Exists(path))
        return eng::Json::object();
    auto text = eng::Files::ReadAllText(path);
    // The preset reason covers text that parses but is not an object, such as an array; a parse
    // error replaces it below, and a failed read brings its own.
    std::string why = text ? "it is not a JSON object" : text.Error();
    if (text) {
        try {
            eng::Json json = eng::ParseJson(*text, path);
            if (json.is_object())
                return json;
        } catch (const eng::JsonError& e) {
            why = e.Reason();
        }
    }
    // Keep what was there for a person to look at; carry on as if it were empty.
    const std::string aside = path + ".corrupt";
    std::error_code ec;
    // Moving the file matters because the caller's next Save writes to this same path and would
    // otherwise replace the unreadable content. An earlier .corrupt file is overwritten, so just
    // the latest one is kept. A failed move is reported in the log line and does not stop the
    // caller.
    fs::rename(path, aside, ec);
    eng::Log::Error("Stand-in platform: '{}' does not read ({}) and was moved to '{}'{}", path, why,
                    aside, ec ? " (the move failed: " + ec.message() + ")" : "");
    return eng::Json::object();
}

// An empty optional means success, so callers write "if (auto failure = Save(...))" and the branch
// is the error path.
std::optional<StandInFailure> StandInStore::Save(const std::string& path, const eng::Json& json) {
    // Checked before the directories are created, so that a link leading outside root_ does not
    // even get an empty folder made behind it.
    if (auto inside = eng::Paths::StaysInside(root_, path); !inside)
        return StandInFailure{StandInErrorCodes::StorageFailed, inside.Error()};
    auto folder = eng::Files::CreateDirectories(fs::path(path).parent_path().string());
    if (!folder)
        return StandInFailure{StandInErrorCodes::StorageFailed, folder.Error()};
    auto written = eng::Files::WriteAllTextAtomic(path, eng::DumpJson(json, 2));
    if (!written)
        return StandInFailure{StandInErrorCodes::StorageFailed, written.Error()};
    return std::nullopt;
}

// Nothing is returned: a failed save is logged and the session goes on with the profile unsaved.
void StandInStore::RememberPlayer(const std::string& playerId, const std::string& handle,
                                  const std::string& firstLanguage) {
    const std::string path = FilePath(playerId, kProfileFile);
    eng::Json profile = Load(path);
    const eng::Json before = profile;
    profile["playerId"] = playerId;
    profile["handle"] = handle;
    // Filled in just when absent, so a language chosen through SetPreferredLanguage survives the
    // next sign-in.
    if (!profile.contains("preferredLanguage"))
        profile["preferredLanguage"] = firstLanguage;
    // An unchanged profile is not rewritten, which spares a disk write on each repeated sign-in.
    if (profile != before) {
        if (auto failure = Save(path, profile))
            eng::Log::Error("Stand-in platform: player {} not kept: {}", playerId,
                            failure->message);
    }
}

// The id comes from the argument, so the answer names the right player even when no profile is
// stored; the other two members are then empty strings.
eng::Json StandInStore::Profile(const std::string& playerId) {
    eng::Json stored = Load(FilePath(playerId, kProfileFile));
    return eng::Json{{"playerId", playerId},
                     {"handle", TextOr(stored, "handle", "")},
                     {"preferredLanguage", TextOr(stored, "preferredLanguage", "")}};
}

StandInAnswer StandInStore::SetPreferredLanguage(const std::string& playerId,
                                                 const std::string& language) {
    if (language.empty())
        return Invalid("The language code is empty");
    const std::string path = FilePath(playerId, kProfileFile);
    eng::Json profile = Load(path);
    // This may be the first write to the profile, and Rank leaves out a profile without an id.
    profile["playerId"] = playerId;
    profile["preferredLanguage"] = language;
    if (auto failure = Save(path, profile))
        return *failure;
    return eng::Json(language);
}

StandInAnswer StandInStore::BlobNames(const std::string& playerId) {
    eng::Json blobs = Load(FilePath(playerId, kBlobsFile));
    eng::Json names = eng::Json::array();
    for (const auto& [name, blob] : blobs.items())
        names.push_back(name);
    return names;
}

StandInAnswer StandInStore::ReadBlob(const std::string& playerId, const std::string& name) {
    eng::Json blobs = Load(FilePath(playerId, kBlobsFile));
    auto it = blobs.find(name);
    // An entry that is not an object has no sides to read and counts as not found.
    if (it == blobs.end() || !it->is_object())
        return StandInFailure{StandInErrorCodes::NotFound, "No blob named '" + name + "'"};
    const eng::Json local = it->value("local", eng::Json::object());
    // The presence of a "remote" member is the whole conflict state: SetRemoteBlob adds it,
    // ResolveConflict erases it, and reads and writes merely test for it.
    if (auto remote = it->find("remote"); remote != it->end())
        return eng::Json{
            {"conflict",
             {{"local", ContainerPayload(local)}, {"remote", ContainerPayload(*remote)}}}};
    return eng::Json{{"blobContainer", ContainerPayload(local)}};
}

StandInAnswer StandInStore::WriteBlob(const std::string& playerId, const std::string& name,
                                      const std::optional<std::string>& base64,
                                      const std::string& now) {
    if (name.empty())
        return Invalid("The blob name is empty");
    // A null text skips the check and is stored as a JSON null, which ContainerPayload passes on
    // as a null base64String.
    if (base64 && !Base64::Decode(*base64))
        return Invalid("The blob text for '" + name + "' is not base64");
    const std::string path = FilePath(playerId, kBlobsFile);
    eng::Json blobs = Load(path);
    eng::Json& blob = blobs[name];
    if (!blob.is_object())
        blob = eng::Json::object();
    const eng::Json bytes = base64 ? eng::Json(*base64) : eng::Json();

    // Stays an empty object when the write meets no conflict; a "conflict" member tells the caller
    // that the remote side still waits.
    eng::Json answer = eng::Json::object();
    if (auto remote = blob.find("remote"); remote != blob.end()) {
        // The conflict stands; what this device now holds is the new local side.
        eng::Json& local = blob["local"];
        local["base64"] = bytes;
        // The timestamp keeps the time of the last sync, because these bytes have not been synced
        // while the conflict stands. A side that never had one gets an explicit null.
        if (!local.contains("timestamp"))
            local["timestamp"] = nullptr;
        answer["conflict"] = {{"local", ContainerPayload(local)},
                              {"remote", ContainerPayload(blob["remote"])}};
    } else {
        blob["local"] = {{"base64", bytes}, {"timestamp", now}};
    }
    if (auto failure = Save(path, blobs))
        return *failure;
    return answer;
}

StandInAnswer StandInStore::ResolveConflict(const std::string& playerId, const std::string& name,
                                            std::int32_t resolution, const std::string& now) {
    if (resolution != 0 && resolution != 1)
        return Invalid("Unknown conflict resolution " + std::to_string(resolution));
    const std::string path = FilePath(playerId, kBlobsFile);
    eng::Json blobs = Load(path);
    auto it = blobs.find(name);
    if (it == blobs.end() || !it->is_object())
        return StandInFailure{StandInErrorCodes::NotFound, "No blob named '" + name + "'"};
    auto remote = it->find("remote");
    // With no conflict to settle the answer is a null payload, the same as after a successful
    // resolution, and nothing is written.
    if (remote == it->end())
        return eng::Json();
    // With local A synced at t1, remote B at t2 and now t3, resolution 0 leaves A at t3 and
    // resolution 1 leaves B at t2.
    if (resolution == 0) {
        (*it)["local"]["timestamp"] = now;
    } else {
        (*it)["local"] = *remote;
    }
    it->erase("remote");
    if (auto failure = Save(path, blobs))
        return *failure;
    return eng::Json();
}

bool StandInStore::SetRemoteBlob(const std::string& playerId, const std::string& name,
                                 const std::string& base64, const std::string& now) {
    const std::string path = FilePath(playerId, kBlobsFile);
    eng::Json blobs = Load(path);
    eng::Json& blob = blobs[name];
    const eng::Json side = {{"base64", base64}, {"timestamp", now}};
    // A second remote write during a conflict replaces the waiting remote side, so there is at
    // most one to resolve. Without a local copy there is nothing to conflict with, and the bytes
    // become the local side directly.
    if (blob.is_object() && blob.contains("local"))
        blob["remote"] = side;
    else
        blob = {{"local", side}};
    if (auto failure = Save(path, blobs)) {
        eng::Log::Error("Stand-in platform: remote blob not kept: {}", failure->message);
        return false;
    }
    return true;
}

bool StandInStore::SubmitStat(const std::string& playerId, const std::string& stat,
                              std::int32_t value) {
    const std::string path = FilePath(playerId, kStatsFile);
    eng::Json stats = Load(path);
    auto it = stats.find(stat);
    // An equal or lower value counts as success without a write. The comparison is done in 64
    // bits, so a stored number beyond the 32-bit range still compares correctly; a stored value
    // that is not an integer is replaced.
    if (it != stats.end() && it->is_number_integer() && it->get<std::int64_t>() >= value)
        return true;
    stats[stat] = value;
    if (auto failure = Save(path, stats)) {
        eng::Log::Error("Stand-in platform: stat {} not kept: {}", stat, failure->message);
        return false;
    }
    return true;
}

// Reads the stats of every player folder on each call, so the cost grows with the number of
// players. Players with no integer value for the stat, or no id in their profile, are left out.
std::vector<StandInStore::Ranked> StandInStore::Rank(const std::string& stat) {
    std::vector<std::string> folders;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ + "/players", ec)) {
        if (entry.is_directory(ec))
            folders.push_back(entry.path().string());
    }
    // Directory iteration has no defined order; sorting the paths gives the stable sort below a
    // repeatable input.
    std::sort(folders.begin(), folders.end());

    std::vector<Ranked> ranked;
    for (const auto& folder : folders) {
        eng::Json stats = Load(folder + "/" + kStatsFile);
        auto value = stats.find(stat);
        if (value == stats.end() || !value->is_number_integer())
            continue;
        eng::Json profile = Load(folder + "/" + kProfileFile);
        std::string id = TextOr(profile, "playerId", "");
        if (id.empty())
            continue;
        ranked.push_back({id, TextOr(profile, "handle", ""), value->get<std::int64_t>()});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.playerId < b.playerId;
    });
    return ranked;
}

// Position is the place in the list, while rank is shared by equal scores: for 90, 80, 80, 70 the
// positions are 1, 2, 3, 4 and the ranks 1, 2, 2, 4. The index must lie within the ranking.
eng::Json StandInStore::Entry(const std::vector<Ranked>& ranked, std::size_t index) {
    std::size_t first = index;
    while (first > 0 && ranked[first - 1].score == ranked[index].score)
        --first;
    return eng::Json{
        {"position", index + 1},
        {"rank", first + 1},
        {"score", ranked[index].score},
        {"profile", {{"playerId", ranked[index].playerId}, {"handle", ranked[index].handle}}}};
}

// Takes the half-open range from begin to end, which must lie within the ranking. Cursors are
// 1-based positions, so the range 7 to 12 gives "8" and "12". An empty range gives empty cursors
// and no neighbouring pages.
eng::Json StandInStore::Page(const std::vector<Ranked>& ranked, std::size_t begin,
                             std::size_t end) {
    eng::Json entries = eng::Json::array();
    for (std::size_t i = begin; i < end; ++i)
        entries.push_back(Entry(ranked, i));
    const bool any = begin < end;
    return eng::Json{{"leaderboardEntries", entries},
                     {"startCursor", any ? std::to_string(begin + 1) : ""},
                     {"endCursor", any ? std::to_string(end) : ""},
                     {"hasPreviousPage", any && begin > 0},
                     {"hasNextPage", any && end < ranked.size()}};
}

StandInAnswer StandInStore::TopEntries(const std::string& stat, std::int32_t maxEntries) {
    if (maxEntries < 1)
        return Invalid("maxEntries must be at least 1");
    auto ranked = Rank(stat);
    return Page(ranked, 0, std::min(ranked.size(), static_cast<std::size_t>(maxEntries)));
}

StandInAnswer StandInStore::EntriesAroundPlayer(const std::string& stat,
                                                const std::string& playerId,
                                                std::int32_t maxEntries) {
    if (maxEntries < 1)
        return Invalid("maxEntries must be at least 1");
    auto ranked = Rank(stat);
    auto it = std::find_if(ranked.begin(), ranked.end(),
                           [&](const Ranked& r) { return r.playerId == playerId; });
    const auto max = static_cast<std::size_t>(maxEntries);
    // A player without a score sees the top of the board instead of an error.
    if (it == ranked.end())
        return Page(ranked, 0, std::min(ranked.size(), max));
    const auto index = static_cast<std::size_t>(it - ranked.begin());
    // Centres the window on the player, then shifts it up when it runs past the end so that the
    // page stays full. With 12 entries, index 10 and a maximum of 5, begin is 8 and end is 12, and
    // begin then moves back to 7. The test against max / 2 keeps the unsigned subtraction from
    // wrapping near the top.
    std::size_t begin = index > max / 2 ? index - max / 2 : 0;
    const std::size_t end = std::min(ranked.size(), begin + max);
    begin = end > max ? std::min(begin, end - max) : 0;
    return Page(ranked, begin, end);
}

StandInAnswer StandInStore::PlayerEntry(const std::string& stat, const std::string& playerId) {
    auto ranked = Rank(stat);
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (ranked[i].playerId == playerId)
            return Entry(ranked, i);
    }
    return NoEntry(playerId);
}

// Applies the same argument check as the real pages, so a bad maxEntries fails alike whether or
// not there are entries to show.
StandInAnswer StandInStore::EmptyPage(std::int32_t maxEntries) {
    if (maxEntries < 1)
        return Invalid("maxEntries must be at least 1");
    return Page({}, 0, 0);
}

// Reading the handle by operator[] relies on Profile filling that member even when no file exists.
StandInAnswer StandInStore::NoEntry(const std::string& playerId) {
    eng::Json profile = Profile(playerId);
    return eng::Json{{"position", 0},
                     {"rank", 0},
                     {"score", 0},
                     {"profile", {{"playerId", playerId}, {"handle", profile["handle"]}}}};
}

StandInAnswer StandInStore::Achievements(const std::string& playerId,
                                         const std::vector<std::string>& known) {
    eng::Json stored = Load(FilePath(playerId, kAchievementsFile));
    std::vector<std::string> unlocked;
    // Names that are not strings are skipped, and a missing or misshapen list means nothing is
    // unlocked.
    if (auto it = stored.find("unlocked"); it != stored.end() && it->is_array()) {
        for (const auto& name : *it) {
            if (name.is_string())
                unlocked.push_back(name.get<std::string>());
        }
    }
    auto isUnlocked = [&](const std::string& name) {
        return std::find(unlocked.begin(), unlocked.end(), name) != unlocked.end();
    };
    eng::Json list = eng::Json::array();
    for (const auto& name : known)
        list.push_back({{"name", name}, {"isLocked", !isUnlocked(name)}});
    // Unlocked names outside the known list follow in the order they were unlocked, so an unlock
    // still shows when the settings do not mention it.
    for (const auto& name : unlocked) {
        if (std::find(known.begin(), known.end(), name) == known.end())
            list.push_back({{"name", name}, {"isLocked", false}});
    }
    return list;
}

StandInAnswer StandInStore::UnlockAchievement(const std::string& playerId,
                                              const std::string& name) {
    if (name.empty())
        return Invalid("The achievement name is empty");
    const std::string path = FilePath(playerId, kAchievementsFile);
    eng::Json stored = Load(path);
    eng::Json& unlocked = stored["unlocked"];
    if (!unlocked.is_array())
        unlocked = eng::Json::array();
    // Unlocking twice is harmless: the second call finds the name, writes nothing and gives the
    // same answer.
    if (std::find(unlocked.begin(), unlocked.end(), eng::Json(name)) == unlocked.end()) {
        unlocked.push_back(name);
        if (auto failure = Save(path, stored))
            return *failure;
    }
    return eng::Json{{"name", name}, {"isLocked", false}};
}

}  // namespace vindle::sdk
