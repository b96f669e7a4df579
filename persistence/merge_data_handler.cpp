#include "persistence/merge_data_handler.hpp"

#include <stdexcept>

#include "persistence/member_merges.hpp"

namespace vindle {

eng::Task<tallow::ConflictResolutionResult<VindlePlayerData>>
MergeDataHandler::ResolveConflictAsync(std::shared_ptr<VindlePlayerData> localData,
                                       std::shared_ptr<VindlePlayerData> remoteData) {
    using Result = tallow::ConflictResolutionResult<VindlePlayerData>;
    try {
        if (!localData || !remoteData)
            throw std::invalid_argument("a conflict merge needs both records");
        return eng::Task<Result>::FromResult(ResolveConflict(*localData, *remoteData));
    } catch (...) {
        return eng::Task<Result>::FromException(std::current_exception());
    }
}

tallow::ConflictResolutionResult<VindlePlayerData> MergeDataHandler::ResolveConflict(
    const VindlePlayerData& localData, const VindlePlayerData& remoteData) {
    return {tallow::ConflictResolution::Merge,
            Merge(localData, remoteData, tallow::SaveClock::Now(), tallow::SaveClock::Today())};
}

std::shared_ptr<VindlePlayerData> MergeDataHandler::Merge(const VindlePlayerData& local,
                                                          const VindlePlayerData& remote,
                                                          const tallow::DateTimeOffset& now,
                                                          float today) {
    auto merged = std::make_shared<VindlePlayerData>();
    merged->saveTime = now;
    tallow::MergeMembers<tallow::MergeOf::CloudConflict>(
        VindlePlayerData::kMembers, PlayerMergeSides{*merged, local, remote, today});

    const bool remoteLater = local.saveTime < remote.saveTime;
    const VindlePlayerData& later = remoteLater ? remote : local;
    const VindlePlayerData& earlier = remoteLater ? local : remote;
    if (later.extraData || earlier.extraData) {
        eng::Json extras = later.extraData.value_or(eng::Json::object());
        if (earlier.extraData && earlier.extraData->is_object())
            for (const auto& [name, value] : earlier.extraData->items())
                if (!extras.contains(name))
                    extras[name] = value;
        merged->extraData = std::move(extras);
    }
    return merged;
}

}  // namespace vindle
