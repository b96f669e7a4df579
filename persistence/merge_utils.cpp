/*
 * Small stateless choices between two copies of one value, which the player merge rules build on.
 * The scalar functions hand back one of their two values, while MergePackProgress builds a new
 * list and uses TakeHigherInt for its entries. The records passed in are only read.
 */
#include "persistence/merge_utils.hpp"

#include <algorithm>

#include "persistence/vindle_player_data.hpp"

namespace vindle {

int MergeUtils::TakeHigherInt(int localValue, int remoteValue) {
    return std::max(localValue, remoteValue);
}

std::int64_t MergeUtils::TakeHigherLong(std::int64_t localValue, std::int64_t remoteValue) {
    return std::max(localValue, remoteValue);
}

float MergeUtils::TakeHigherFloat(float localValue, float remoteValue) {
    // A NaN on either side makes the comparison false, so the remote value is returned then.
    return localValue >= remoteValue ? localValue : remoteValue;
}

bool MergeUtils::TakeHigherBool(bool localValue, bool remoteValue) {
    return localValue || remoteValue;
}

bool MergeUtils::TakeLowerBool(bool localValue, bool remoteValue) {
    return localValue && remoteValue;
}

int MergeUtils::TakeLatestInt(const tallow::DateTimeOffset& localTime,
                              const tallow::DateTimeOffset& remoteTime, int localValue,
                              int remoteValue) {
    // Instants are compared, not clock readings: local 10:00+02:00 is earlier than remote
    // 09:00+00:00, so the remote value is taken.
    return localTime < remoteTime ? remoteValue : localValue;
}

bool MergeUtils::ContainsLevelIdentifier(const VindlePlayerData& saveData,
                                         std::string_view levelName) {
    return std::any_of(saveData.levelProgressDatas.begin(), saveData.levelProgressDatas.end(),
                       [&](const LevelProgressData& e) { return e.levelName == levelName; });
}

std::vector<int> MergeUtils::MergePackProgress(const std::optional<std::vector<int>>& localList,
                                               const std::optional<std::vector<int>>& remoteList) {
    // Standing in for an absent list, this keeps the result at two entries or more: absent against
    // [3] gives [3, 0], while an empty but present list against [3] gives [3].
    static const std::vector<int> kAbsent = {0, 0};
    const std::vector<int>& local = localList ? *localList : kAbsent;
    const std::vector<int>& remote = remoteList ? *remoteList : kAbsent;
    std::vector<int> merged(std::max(local.size(), remote.size()), 0);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        // The index checks let the shorter list run out early: [2, 5] against [4, 1, 3] gives [4,
        // 5, 3].
        const int l = i < local.size() ? local[i] : 0;
        const int r = i < remote.size() ? remote[i] : 0;
        merged[i] = TakeHigherInt(l, r);
    }
    return merged;
}

}  // namespace vindle
