#pragma once
// MergeDataHandler: the game's resolver of cloud conflicts over the player record. It answers
// Merge with a new record built rule by rule from both sides, so neither device's progress is
// lost.

#include <memory>

#include "persistence/conflict_resolver.hpp"
#include "persistence/date_time_offset.hpp"
#include "persistence/vindle_player_data.hpp"

namespace vindle {

class MergeDataHandler : public tallow::IConflictResolver<VindlePlayerData> {
public:
    /// Already complete with ResolveConflict's answer; an error while merging fails it.
    eng::Task<tallow::ConflictResolutionResult<VindlePlayerData>> ResolveConflictAsync(
        std::shared_ptr<VindlePlayerData> localData,
        std::shared_ptr<VindlePlayerData> remoteData) override;
    /// Merge, with the record of Merge() stamped SaveClock::Now() on SaveClock::Today().
    virtual tallow::ConflictResolutionResult<VindlePlayerData> ResolveConflict(
        const VindlePlayerData& localData, const VindlePlayerData& remoteData);

    /// The merged record. The members a newer version wrote come from the side saved later
    /// (local on a tie), with those only the other side has added.
    static std::shared_ptr<VindlePlayerData> Merge(const VindlePlayerData& local,
                                                   const VindlePlayerData& remote,
                                                   const tallow::DateTimeOffset& now, float today);
};

}  // namespace vindle
