/*
 * Turns the platform's JSON texts into event records in two stages. The outer text yields an id
 * and a message string; for a player change that string is itself JSON, which EventFromString
 * parses again into optional previous and current players. Both stages share the same helpers, so
 * null, absent and wrongly typed members are treated alike.
 */
#include "sdk/access/event_parser.hpp"

#include "engine/core/json.hpp"
#include "sdk/core/android_java_converter.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk::EventParser {

namespace {

eng::Json ParseObject(std::string_view text, std::string_view what) {
    eng::Json json;
    try {
        json = eng::ParseJson(text, what);
    } catch (const eng::JsonError& e) {
        throw VelmoraParseError(std::string(what) + " is not JSON (" + e.Reason() + ")");
    }
    // Text such as [] or 5 is valid JSON and parses without an error, so the kind is checked
    // before members are looked up by name.
    if (!json.is_object())
        throw VelmoraParseError(std::string(what) + " is not a JSON object");
    return json;
}

std::string ReadText(const eng::Json& object, std::string_view member, std::string_view what) {
    auto it = object.find(member);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw VelmoraParseError(std::string(what) + ": " + std::string(member) + " is not a text");
    return it->get<std::string>();
}

std::optional<PlayerAccessInfo> ReadSide(const eng::Json& message, std::string_view member) {
    auto it = message.find(member);
    if (it == message.end() || it->is_null())
        return std::nullopt;
    if (!it->is_object())
        throw VelmoraParseError("access message: " + std::string(member) + " is not an object");
    // A side object without a playerId still gives a present record, with an empty id, which
    // FixEmptyObjects removes later.
    return PlayerAccessInfo{ReadText(*it, "playerId", "access message")};
}

}  // namespace

VelmoraEvent ParseVelmoraEvent(std::string_view text) {
    eng::Json json = ParseObject(text, "event text");
    return VelmoraEvent{ReadText(json, "eventId", "event text"),
                        ReadText(json, "eventMsg", "event text")};
}

void FixEmptyObjects(PlayerAccessEvent& event) {
    if (event.current && event.current->playerId.empty())
        event.current.reset();
    if (event.previous && event.previous->playerId.empty())
        event.previous.reset();
}

sdk::PlayerAccessEvent EventFromString(std::string_view text) {
    eng::Json json = ParseObject(text, "access message");
    PlayerAccessEvent parsed{ReadSide(json, "current"), ReadSide(json, "previous")};
    // This has to come before the sides are copied, because EventType goes by presence alone. With
    // a previous id of "a" and a current id of "", the change would otherwise read as
    // PlayerSwitched instead of AccessLost.
    FixEmptyObjects(parsed);
    VmLog::Log("  currentPlayerId=" + (parsed.current ? parsed.current->playerId : ""));
    VmLog::Log("  previousPlayerId=" + (parsed.previous ? parsed.previous->playerId : ""));

    sdk::PlayerAccessEvent event;
    if (parsed.previous)
        event.Previous = sdk::PlayerAccessInfo{parsed.previous->playerId};
    if (parsed.current)
        event.Current = sdk::PlayerAccessInfo{parsed.current->playerId};
    return event;
}

}  // namespace vindle::sdk::EventParser
