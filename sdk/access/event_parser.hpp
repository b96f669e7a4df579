#pragma once
// Reading the platform's event texts: {"eventId": ..., "eventMsg": ...}, and the access message
// inside an "onUserStateChange" event: {"current": {"playerId": ...}, "previous": {...}}.
// Members are read by name; a missing or null member leaves its field empty. Text that is not
// JSON, or a member of the wrong kind, throws VelmoraParseError.

#include <optional>
#include <string>
#include <string_view>

#include "sdk/access/player_access_event.hpp"

namespace vindle::sdk::EventParser {

/// One platform event waiting for the main thread.
struct VelmoraEvent {
    std::string eventId;
    std::string eventMsg;
};

/// The parse records of an access message.
struct PlayerAccessInfo {
    std::string playerId;
};
struct PlayerAccessEvent {
    std::optional<PlayerAccessInfo> current;
    std::optional<PlayerAccessInfo> previous;
};

VelmoraEvent ParseVelmoraEvent(std::string_view text);

/// A side whose playerId is empty counts as absent.
void FixEmptyObjects(PlayerAccessEvent& event);

/// The access message as a typed event; logs both player ids.
sdk::PlayerAccessEvent EventFromString(std::string_view text);

}  // namespace vindle::sdk::EventParser
