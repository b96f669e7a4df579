#pragma once
// Who is playing, as the platform reports it: the player before and after a change.

#include <optional>
#include <string>

#include "engine/core/json.hpp"

namespace vindle::sdk {

struct PlayerAccessInfo {
    std::string PlayerId;

    bool operator==(const PlayerAccessInfo&) const = default;
};

enum class PlayerAccessEventType { AccessLost = 0, AccessGained = 1, PlayerSwitched = 2 };

struct PlayerAccessEvent {
    std::optional<PlayerAccessInfo> Previous;
    std::optional<PlayerAccessInfo> Current;

    /// AccessLost without a current player, AccessGained without a previous one, else
    /// PlayerSwitched.
    PlayerAccessEventType EventType() const {
        if (!Current)
            return PlayerAccessEventType::AccessLost;
        if (!Previous)
            return PlayerAccessEventType::AccessGained;
        return PlayerAccessEventType::PlayerSwitched;
    }
};

}  // namespace vindle::sdk

template <>
struct eng::EnumNames<vindle::sdk::PlayerAccessEventType> {
    using enum vindle::sdk::PlayerAccessEventType;
    static constexpr std::string_view typeName = "PlayerAccessEventType";
    static constexpr eng::EnumEntry<vindle::sdk::PlayerAccessEventType> entries[] = {
        {AccessLost, "AccessLost"},
        {AccessGained, "AccessGained"},
        {PlayerSwitched, "PlayerSwitched"},
    };
};
