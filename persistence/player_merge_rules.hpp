#pragma once
// The merge rules of the player record's members, named in its member table
// (VindlePlayerData::kMembers). In the local copy's merge `local` is the device's copy and
// `other` the live record; in the cloud conflict's merge `other` is the remote version. Where
// the two sides are equal in what a rule weighs, the local side wins.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "persistence/merge_utils.hpp"

namespace vindle {

class VindlePlayerData;
struct LevelProgressData;
struct BoosterCollection;

/// The records a player merge rule sees. In the local copy's merge `out` is the live record
/// itself and `other` the live record as it was before the merge.
struct PlayerMergeSides {
    VindlePlayerData& out;
    const VindlePlayerData& local;
    const VindlePlayerData& other;
    /// The daily clock's day number.
    float today;
};

namespace merge {

/// The larger count.
struct Higher {
    void operator()(int& out, int local, int other, const PlayerMergeSides&) const {
        out = MergeUtils::TakeHigherInt(local, other);
    }
    void operator()(std::int64_t& out, std::int64_t local, std::int64_t other,
                    const PlayerMergeSides&) const {
        out = MergeUtils::TakeHigherLong(local, other);
    }
};

/// Set on either side.
struct Either {
    void operator()(bool& out, bool local, bool other, const PlayerMergeSides&) const {
        out = MergeUtils::TakeHigherBool(local, other);
    }
};

/// Pack by pack the higher; an absent list counts as [0, 0], a missing entry as 0, and the
/// longer list's length is kept.
struct PackProgress {
    void operator()(std::optional<std::vector<int>>& out,
                    const std::optional<std::vector<int>>& local,
                    const std::optional<std::vector<int>>& other, const PlayerMergeSides&) const;
};

/// The side with more balls unlocked bought them with its coins; with as many, the higher.
struct CoinsOfMoreBalls {
    void operator()(int& out, int local, int other, const PlayerMergeSides& sides) const;
};

/// The ball of the later save (TakeLatestInt).
struct LatestBall {
    void operator()(int& out, int local, int other, const PlayerMergeSides& sides) const;
};

/// The ball of the side with more balls unlocked; with as many, of the later save.
struct BallOfMoreBallsOrLatest {
    void operator()(int& out, int local, int other, const PlayerMergeSides& sides) const;
};

/// The daily run's day and high score: a side whose day is today wins, both today take the
/// higher score; with neither today, the local side's.
struct TodaysRunSeed {
    void operator()(float& out, float local, float other, const PlayerMergeSides& sides) const;
};
struct TodaysRunHighscore {
    void operator()(float& out, float local, float other, const PlayerMergeSides& sides) const;
};

/// Every ball of the live record, then those only the local copy has, in its order.
struct AppendLocalOnlyBalls {
    void operator()(std::vector<std::string>& out, const std::vector<std::string>& local,
                    const std::vector<std::string>& other, const PlayerMergeSides&) const;
};

/// The local side's balls, then those only the remote side has, each once.
struct LocalThenRemoteOnlyBalls {
    void operator()(std::vector<std::string>& out, const std::vector<std::string>& local,
                    const std::vector<std::string>& other, const PlayerMergeSides&) const;
};

/// Booster by booster the higher count; absent counts as zeros. The local copy's merge logs
/// "current data null boosters" when the live record has none.
struct HigherBoosters {
    bool noteAbsentLive = false;
    void operator()(std::optional<BoosterCollection>& out,
                    const std::optional<BoosterCollection>& local,
                    const std::optional<BoosterCollection>& other, const PlayerMergeSides&) const;
};

/// The local copy's progress into the live record's lookup table, level by level: a level the
/// live record has combines its medals (complete or complete, all coins or all coins, boosters
/// used and boosters used); a level only this device played goes in as it is. The saved list
/// then follows the table, so the next save keeps them.
struct ProgressIntoLiveTable {
    void operator()(std::vector<LevelProgressData>& out,
                    const std::vector<LevelProgressData>& local,
                    const std::vector<LevelProgressData>& other,
                    const PlayerMergeSides& sides) const;
};

/// A new list: the local entries first, each combined with the remote entry of its level (then
/// unlocked), then the levels only the remote side has. A level named twice on one side is
/// combined, not dropped.
struct ProgressLocalFirst {
    void operator()(std::vector<LevelProgressData>& out,
                    const std::vector<LevelProgressData>& local,
                    const std::vector<LevelProgressData>& other, const PlayerMergeSides&) const;
};

}  // namespace merge
}  // namespace vindle
