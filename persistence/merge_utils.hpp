#pragma once
// The rules the two merges of the player record are made of. The first value is always the
// local side, the second the remote (or live) side.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "persistence/date_time_offset.hpp"

namespace vindle {

class VindlePlayerData;

namespace MergeUtils {

int TakeHigherInt(int localValue, int remoteValue);
std::int64_t TakeHigherLong(std::int64_t localValue, std::int64_t remoteValue);
/// The local value when it is at least the remote one (so local wins a tie).
float TakeHigherFloat(float localValue, float remoteValue);
bool TakeHigherBool(bool localValue, bool remoteValue);
bool TakeLowerBool(bool localValue, bool remoteValue);
/// The remote value when the local time is the earlier instant, else the local value.
int TakeLatestInt(const tallow::DateTimeOffset& localTime, const tallow::DateTimeOffset& remoteTime,
                  int localValue, int remoteValue);
/// Whether the record's saved progress list names the level (exact text).
bool ContainsLevelIdentifier(const VindlePlayerData& saveData, std::string_view levelName);

/// Pack progress entry by entry, the higher of the two. An absent list counts as [0, 0], a
/// missing entry as 0, and the longer length is kept.
std::vector<int> MergePackProgress(const std::optional<std::vector<int>>& localList,
                                   const std::optional<std::vector<int>>& remoteList);

}  // namespace MergeUtils

}  // namespace vindle
