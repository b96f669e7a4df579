#pragma once
// Leaderboard records: one entry, a page of entries, and which period of a board to read.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json.hpp"
#include "sdk/profiles/profile.hpp"

namespace vindle::sdk {

/// The board's current period or the one before; sent to the platform as the integer.
enum class LeaderboardOption { Current = 0, Previous = 1 };

struct LeaderboardEntry {
    sdk::Profile Profile;
    std::int32_t Position = 0;
    std::int32_t Rank = 0;
    std::int64_t Score = 0;

    bool operator==(const LeaderboardEntry&) const = default;
};

struct LeaderboardEntryPage {
    std::string EndCursor;
    bool HasMoreAfterEnd = false;
    bool HasMoreBeforeStart = false;
    /// In the platform's order.
    std::vector<LeaderboardEntry> LeaderboardEntries;
    std::string StartCursor;

    bool operator==(const LeaderboardEntryPage&) const = default;
};

}  // namespace vindle::sdk

template <>
struct eng::EnumNames<vindle::sdk::LeaderboardOption> {
    using enum vindle::sdk::LeaderboardOption;
    static constexpr std::string_view typeName = "LeaderboardOption";
    static constexpr eng::EnumEntry<vindle::sdk::LeaderboardOption> entries[] = {
        {Current, "Current"},
        {Previous, "Previous"},
    };
};
