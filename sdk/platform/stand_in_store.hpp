#pragma once
// What the stand-in platform keeps, per player, as JSON files under its data folder:
//   players/<player id as a safe file name>/profile.json       id, handle, preferred language
//                                          /blobs.json         named blobs, base64, sync times
//                                          /stats.json         best value per stat
//                                          /achievements.json  unlocked names
// Every change is written atomically before it is answered, so a restart finds what was
// answered. A file that does not parse is moved aside ("<file>.corrupt") and read as empty.
// Symbolic links are followed only while they lead to a place inside the game's data folder
// (inside the store's own folder when that lies elsewhere): a player folder linked to anywhere
// else reads as empty, with an error logged, and takes no writes.
// Not thread-safe: the platform serialises every call.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/json.hpp"

namespace vindle::sdk {

/// The error codes the stand-in platform answers with.
namespace StandInErrorCodes {
inline constexpr std::int32_t InvalidArgument = 3;
inline constexpr std::int32_t NotSignedIn = 4;
inline constexpr std::int32_t NotFound = 5;
inline constexpr std::int32_t StorageFailed = 7;
}  // namespace StandInErrorCodes

struct StandInFailure {
    std::int32_t code = 0;
    std::string message;
};

/// A call's payload, or why it failed.
using StandInAnswer = std::variant<eng::Json, StandInFailure>;

class StandInStore {
public:
    /// Removes what writes killed part-way left in the players' folders (as the preferences
    /// store does), so they never pile up.
    explicit StandInStore(std::string folder);

    const std::string& Folder() const { return folder_; }
    /// The folder holding one player's files.
    std::string PlayerFolder(const std::string& playerId) const;

    /// Records the player's handle (and, the first time, the language to start with).
    void RememberPlayer(const std::string& playerId, const std::string& handle,
                        const std::string& firstLanguage);
    /// {"playerId", "handle", "preferredLanguage"}.
    eng::Json Profile(const std::string& playerId);
    StandInAnswer SetPreferredLanguage(const std::string& playerId, const std::string& language);

    /// The names in the order the blobs were first written.
    StandInAnswer BlobNames(const std::string& playerId);
    /// {"blobContainer": ...} or, while a remote change waits, {"conflict": {local, remote}}.
    StandInAnswer ReadBlob(const std::string& playerId, const std::string& name);
    /// A null text keeps a blob without bytes. While a conflict waits, the bytes become the
    /// local side and the answer is the conflict; otherwise the write goes through.
    StandInAnswer WriteBlob(const std::string& playerId, const std::string& name,
                            const std::optional<std::string>& base64, const std::string& now);
    /// 0 keeps the local side (now synced), 1 the remote one; without a conflict, nothing.
    StandInAnswer ResolveConflict(const std::string& playerId, const std::string& name,
                                  std::int32_t resolution, const std::string& now);
    /// Another device wrote the blob: when this device holds a copy, a conflict now waits;
    /// otherwise the blob simply arrives.
    bool SetRemoteBlob(const std::string& playerId, const std::string& name,
                       const std::string& base64, const std::string& now);

    /// Keeps the best (highest) value.
    bool SubmitStat(const std::string& playerId, const std::string& stat, std::int32_t value);

    /// Every player with a value for `stat`, best first (ties by player id): the page
    /// payloads of the leaderboard calls.
    StandInAnswer TopEntries(const std::string& stat, std::int32_t maxEntries);
    StandInAnswer EntriesAroundPlayer(const std::string& stat, const std::string& playerId,
                                      std::int32_t maxEntries);
    /// The player's entry; NoEntry when the player has no value yet.
    StandInAnswer PlayerEntry(const std::string& stat, const std::string& playerId);
    /// A page without entries (after checking maxEntries as the others do).
    StandInAnswer EmptyPage(std::int32_t maxEntries);
    /// The player's profile at position 0, rank 0, score 0.
    StandInAnswer NoEntry(const std::string& playerId);

    /// The service's achievements (`known`, then any other unlocked name) with their state.
    StandInAnswer Achievements(const std::string& playerId, const std::vector<std::string>& known);
    StandInAnswer UnlockAchievement(const std::string& playerId, const std::string& name);

private:
    struct Ranked {
        std::string playerId;
        std::string handle;
        std::int64_t score;
    };

    std::string FilePath(const std::string& playerId, const char* file) const;
    eng::Json Load(const std::string& path);
    std::optional<StandInFailure> Save(const std::string& path, const eng::Json& json);
    std::vector<Ranked> Rank(const std::string& stat);
    static eng::Json Page(const std::vector<Ranked>& ranked, std::size_t begin, std::size_t end);
    static eng::Json Entry(const std::vector<Ranked>& ranked, std::size_t index);

    std::string folder_;
    std::string root_;  // where links must lead
};

}  // namespace vindle::sdk
